#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

class CRecordingWindow : public platform::Window {
 public:
  intptr_t OnMessage(uint32_t message, uintptr_t, intptr_t) override {
    m_messages.push_back(message);
    if (m_onMessage) m_onMessage(message);
    return 0;
  }
  std::vector<uint32_t> m_messages;
  std::function<void(uint32_t)> m_onMessage;
};

// Runs the event loop until `done` or some seconds have passed.
void RunEventLoopUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done() && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
}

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

// A flood from another thread arrives whole and in order.
TEST(WindowMessages, MessagesFromAnotherThreadArriveInOrder) {
  platform::InitWindowMessages();
  CRecordingWindow window;
  constexpr uint32_t kCount = 10000;
  std::thread poster([&] {
    for (uint32_t i = 0; i < kCount; ++i) platform::PostMessage(window.GetHandle(), i, 0, 0);
  });
  RunEventLoopUntil([&] { return window.m_messages.size() >= kCount; });
  poster.join();
  ASSERT_EQ(window.m_messages.size(), kCount);
  for (uint32_t i = 0; i < kCount; ++i) ASSERT_EQ(window.m_messages[i], i);
}

// A handler that runs an event loop of its own (a modal box) takes the
// messages behind its own there, each once and in order.
TEST(WindowMessages, NestedEventLoopTakesTheMessagesBehindInOrder) {
  platform::InitWindowMessages();
  CRecordingWindow window;
  std::vector<uint32_t> seenInNestedLoop;
  window.m_onMessage = [&](uint32_t message) {
    if (message != 1) return;
    RunEventLoopUntil([&] { return window.m_messages.size() >= 3; });
    seenInNestedLoop = window.m_messages;
  };
  for (uint32_t message : {1u, 2u, 3u}) platform::PostMessage(window.GetHandle(), message, 0, 0);
  RunEventLoopUntil([&] { return window.m_messages.size() >= 3; });
  platform::DeliverPostedMessages();
  EXPECT_EQ(seenInNestedLoop, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(window.m_messages, (std::vector<uint32_t>{1, 2, 3}));
}

}  // namespace
