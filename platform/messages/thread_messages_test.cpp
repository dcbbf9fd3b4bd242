#include "platform/messages/thread_messages.h"

#include <gtest/gtest.h>

#include "platform/memory/allocation_count.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

TEST(ThreadMessages, QueueMadeBeforeTheThreadRunsKeepsOrderFromManySenders) {
  ThreadId id = CreateMessageQueue();
  std::vector<std::thread> senders;
  for (uintptr_t s = 0; s < 4; ++s)
    senders.emplace_back([=] {
      for (intptr_t i = 0; i < 500; ++i) PostThreadMessage(id, WM_USER + 1, s, i);
    });
  for (auto& thread : senders) thread.join();
  PostThreadMessage(id, WM_QUIT, 0, 0);

  std::vector<intptr_t> last(4, -1);
  int received = 0;
  std::thread receiver([&] {
    BindMessageQueue(id);
    ThreadMessage msg;
    while (GetMessage(msg)) {
      EXPECT_EQ(msg.lParam, last[msg.wParam] + 1);  // each sender's order is kept
      last[msg.wParam] = msg.lParam;
      ++received;
    }
    ReleaseMessageQueue();
  });
  receiver.join();
  EXPECT_EQ(received, 2000);
  EXPECT_FALSE(PostThreadMessage(id, WM_USER, 0, 0));  // the queue has gone
}

TEST(ThreadMessages, PeekTakesOnlyWhenAsked) {
  std::thread([] {
    ThreadMessage msg;
    EXPECT_FALSE(PeekMessage(msg, true));
    PostThreadMessage(CurrentThreadId(), WM_USER, 7, 8);
    EXPECT_TRUE(PeekMessage(msg, false));
    EXPECT_TRUE(PeekMessage(msg, true));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(PeekMessage(msg, true));
    // A queue holding only a timer still shows it once due, and not once killed.
    uint32_t timer = SetTimer(0, 1);
    ASSERT_TRUE(WaitMessage(5000));  // until the timer is due
    ASSERT_TRUE(PeekMessage(msg, true));
    EXPECT_EQ(msg.message, WM_TIMER);
    ASSERT_TRUE(WaitMessage(5000));  // due again
    KillTimer(timer);
    EXPECT_FALSE(PeekMessage(msg, true));
    ReleaseMessageQueue();
  }).join();
}

// Counts the payloads alive, to show that none is left behind.
struct SCounted {
  explicit SCounted(std::string text) : m_text(std::move(text)) { ++s_alive; }
  SCounted(SCounted&& other) noexcept : m_text(std::move(other.m_text)) { ++s_alive; }
  ~SCounted() { --s_alive; }
  std::string m_text;
  static inline std::atomic<int> s_alive{0};
};

std::unique_ptr<MessagePayload> Counted(const char* text) {
  return std::make_unique<TypedPayload<SCounted>>(SCounted(text));
}

TEST(ThreadMessages, PayloadsTravelWithTheirMessageAndGoWithIt) {
  ThreadId id = CreateMessageQueue();
  ASSERT_TRUE(PostThreadMessage(id, WM_USER, 1, 0, Counted("first")));
  ASSERT_TRUE(PostThreadMessage(id, WM_USER, 2, 0, Counted("second")));
  ASSERT_TRUE(PostThreadMessage(id, WM_USER, 3, 0, Counted("left in the queue")));
  EXPECT_FALSE(PostThreadMessage(id + 1000, WM_USER, 4, 0, Counted("no queue")));
  EXPECT_EQ(SCounted::s_alive, 3);
  std::thread([id] {
    BindMessageQueue(id);
    ThreadMessage msg;
    ASSERT_TRUE(PeekMessage(msg, false));
    EXPECT_EQ(msg.payload, nullptr);  // a peek lends no payload
    ASSERT_TRUE(GetMessage(msg));
    ASSERT_NE(msg.PayloadAs<SCounted>(), nullptr);
    EXPECT_EQ(msg.PayloadAs<SCounted>()->m_text, "first");
    EXPECT_EQ(msg.PayloadAs<int>(), nullptr);  // another type: none
    ASSERT_TRUE(GetMessage(msg));  // the next message frees the last one's payload
    EXPECT_EQ(msg.PayloadAs<SCounted>()->m_text, "second");
    EXPECT_EQ(SCounted::s_alive, 2);
    ReleaseMessageQueue();  // with the third still queued
  }).join();
  EXPECT_EQ(SCounted::s_alive, 0);
}

TEST(ThreadMessages, TimersRepeatYieldToPostedMessagesAndStopWhenKilled) {
  std::thread([] {
    uint32_t timer = SetTimer(0, 5);
    ThreadMessage msg;
    ASSERT_TRUE(GetMessage(msg));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, timer);
    ASSERT_TRUE(WaitMessage(5000));  // the timer is due again
    PostThreadMessage(CurrentThreadId(), WM_USER, 0, 0);
    ASSERT_TRUE(GetMessage(msg));
    EXPECT_EQ(msg.message, WM_USER);  // posted messages come before a due timer
    ASSERT_TRUE(GetMessage(msg));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_TRUE(KillTimer(timer));
    EXPECT_FALSE(KillTimer(timer));
    EXPECT_FALSE(WaitMessage(30));
    EXPECT_NE(SetTimer(0, 1000), SetTimer(0, 1000));
    ReleaseMessageQueue();
  }).join();
}

TEST(ThreadMessages, WaitMessageWakesOnPost) {
  ThreadId id = CreateMessageQueue();
  std::thread receiver([id] {
    BindMessageQueue(id);
    EXPECT_TRUE(WaitMessage(5000));
    ReleaseMessageQueue();
  });
  PostThreadMessage(id, WM_USER, 0, 0);
  receiver.join();
}

// A thread that waits for messages is ended by WM_QUIT also where memory
// refuses every allocation of the sender: it first takes what was queued
// before, then the end. Without that the end of an idle shell would wait
// for ever.
TEST(ThreadMessages, QuitThatMemoryRefusesStillEndsTheWait) {
  ThreadId id = CreateMessageQueue();
  auto taken = std::async(std::launch::async, [id] {
    BindMessageQueue(id);
    std::vector<uint32_t> messages;
    ThreadMessage msg;
    while (GetMessage(msg)) messages.push_back(msg.message);
    ReleaseMessageQueue();
    return messages;
  });
  ASSERT_TRUE(PostThreadMessage(id, WM_USER, 0, 0));
  g_bRefusalLasts = true;
  g_nAllocationsBeforeRefusal = 0;
  // Posts until the queue needs memory for the next one: the WM_QUIT needs
  // it too.
  int nQueued = 0;
  while (nQueued < 100000 && PostThreadMessage(id, WM_USER + 1, 0, 0)) ++nQueued;
  const bool bQuitTold = PostThreadMessage(id, WM_QUIT, 0, 0);
  g_nAllocationsBeforeRefusal = -1;
  g_bRefusalLasts = false;
  ASSERT_LT(nQueued, 100000) << "memory refused no post";
  EXPECT_TRUE(bQuitTold);
  if (taken.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "the thread still waits 20 s after its WM_QUIT";
    PostThreadMessage(id, WM_QUIT, 0, 0);
  }
  std::vector<uint32_t> expected(1, WM_USER);
  expected.resize(1 + nQueued, WM_USER + 1);
  EXPECT_EQ(taken.get(), expected);
}

}  // namespace
}  // namespace platform
