#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CRecordingWindow : public platform::Window {
 public:
  intptr_t OnMessage(uint32_t message, uintptr_t, intptr_t) override {
    m_messages.push_back(message);
    return 0;
  }
  std::vector<uint32_t> m_messages;
};

// Posted messages wait for the event loop, or for DeliverPostedMessages,
// which hands them over at once and in the order they were posted.
TEST(WindowMessages, DeliverPostedMessagesHandsOverWhatWaits) {
  platform::InitWindowMessages();
  CRecordingWindow window;
  ASSERT_TRUE(platform::PostMessage(window.GetHandle(), 0x1001, 0, 0));
  ASSERT_TRUE(platform::PostMessage(window.GetHandle(), 0x1002, 0, 0));
  EXPECT_TRUE(window.m_messages.empty());
  platform::DeliverPostedMessages();
  EXPECT_EQ(window.m_messages, (std::vector<uint32_t>{0x1001, 0x1002}));
  platform::DeliverPostedMessages();
  EXPECT_EQ(window.m_messages.size(), 2u);
}

}  // namespace
