#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "platform/memory/allocation_count.h"
#include "platform/memory/allocation_probe.h"
#include "platform/messages/window_requests.h"
#include "platform/ui/event_loop_test_support.h"

namespace {

using platform::RunEventLoopUntil;

// A request with its argument and answer; counts the copies alive, so that
// a test sees none is leaked.
struct SSquare {
  static inline std::atomic<int> s_nAlive{0};
  explicit SSquare(int n) : m_nNumber(n) { ++s_nAlive; }
  SSquare(const SSquare& other) : m_nNumber(other.m_nNumber), m_nAnswer(other.m_nAnswer) { ++s_nAlive; }
  ~SSquare() { --s_nAlive; }
  int m_nNumber;
  int m_nAnswer = 0;
};
using SquareRequest = platform::TypedRequest<SSquare>;

// A request that only asks to be noted, by its number.
struct SWindowNote {
  uint32_t m_nNumber;
};

bool PostWindowNote(platform::WindowHandle hWnd, uint32_t number) {
  return platform::PostRequest(hWnd, SWindowNote{number});
}

class CRecordingWindow : public platform::Window {
 public:
  // Notes the numbers of notes; answers squares and notes each as 0 so that
  // the order shows.
  void OnRequest(platform::WindowRequest& request) override {
    if (const SWindowNote* note = platform::TypedRequest<SWindowNote>::From(request)) {
      m_messages.push_back(note->m_nNumber);
      if (m_onMessage) m_onMessage(note->m_nNumber);
    } else if (SSquare* square = SquareRequest::From(request)) {
      square->m_nAnswer = square->m_nNumber * square->m_nNumber;
      m_messages.push_back(0);
    }
  }
  std::vector<uint32_t> m_messages;
  std::function<void(uint32_t)> m_onMessage;
};

// Posted requests wait for the event loop, or for DeliverPostedMessages,
// which hands them over at once and in the order they were posted.
TEST(WindowMessages, DeliverPostedMessagesHandsOverWhatWaits) {
  platform::InitWindowMessages();
  CRecordingWindow window;
  ASSERT_TRUE(PostWindowNote(window.GetHandle(), 0x1001));
  ASSERT_TRUE(PostWindowNote(window.GetHandle(), 0x1002));
  EXPECT_TRUE(window.m_messages.empty());
  platform::DeliverPostedMessages();
  EXPECT_EQ(window.m_messages, (std::vector<uint32_t>{0x1001, 0x1002}));
  platform::DeliverPostedMessages();
  EXPECT_EQ(window.m_messages.size(), 2u);
}

// A flood from another thread arrives whole and in order.
TEST(WindowMessages, RequestsFromAnotherThreadArriveInOrder) {
  platform::InitWindowMessages();
  CRecordingWindow window;
  constexpr uint32_t kCount = 10000;
  std::thread poster([&] {
    for (uint32_t i = 0; i < kCount; ++i) PostWindowNote(window.GetHandle(), i);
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
  for (uint32_t message : {1u, 2u, 3u}) PostWindowNote(window.GetHandle(), message);
  RunEventLoopUntil([&] { return window.m_messages.size() >= 3; });
  platform::DeliverPostedMessages();
  EXPECT_EQ(seenInNestedLoop, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(window.m_messages, (std::vector<uint32_t>{1, 2, 3}));
}

// A post that memory refuses anywhere, in Qt too, fails whole (it throws
// and nothing of it stays queued) or holds whole, and leaves the wake-up
// of the next post to come: no request waits for an event never posted.
TEST(WindowMessages, APostMemoryRefusesFailsWholeAndTheNextIsDelivered) {
  platform::InitWindowMessages();
  for (int64_t n = 0;; ++n) {
    SCOPED_TRACE(n);
    CRecordingWindow window;
    bool bPosted = false;
    g_nAllocationsBeforeRefusal = n;
    try {
      bPosted = PostWindowNote(window.GetHandle(), 1);
    } catch (const std::bad_alloc&) {
    }
    const bool bRefused = g_nAllocationsBeforeRefusal < 0;
    g_nAllocationsBeforeRefusal = -1;
    ASSERT_NE(bPosted, bRefused);
    ASSERT_TRUE(PostWindowNote(window.GetHandle(), 2));
    ASSERT_TRUE(RunEventLoopUntil([&] { return !window.m_messages.empty() && window.m_messages.back() == 2; }));
    EXPECT_EQ(window.m_messages, (bPosted ? std::vector<uint32_t>{1, 2} : std::vector<uint32_t>{2}));
    if (!bRefused) break;
  }
  CRecordingWindow window;
  platform::RefuseAllocations(platform::EAllocationSite::kPostedEvent, 1);
  EXPECT_THROW(PostWindowNote(window.GetHandle(), 1), std::bad_alloc);
  ASSERT_TRUE(PostWindowNote(window.GetHandle(), 2));
  ASSERT_TRUE(RunEventLoopUntil([&] { return !window.m_messages.empty(); }));
  EXPECT_EQ(window.m_messages, std::vector<uint32_t>{2});

  // Delivery goes on where the wake-up for the requests behind is refused.
  ASSERT_TRUE(PostWindowNote(window.GetHandle(), 3));
  ASSERT_TRUE(PostWindowNote(window.GetHandle(), 4));
  platform::RefuseAllocations(platform::EAllocationSite::kPostedEvent, 1);
  platform::DeliverPostedMessages();
  EXPECT_EQ(window.m_messages, (std::vector<uint32_t>{2, 3, 4}));
}

// A request from another thread is answered in the GUI thread, after what
// was posted to the window before it.
TEST(WindowRequests, SendRequestAnswersAfterWhatWasPostedBefore) {
  platform::InitWindowMessages();
  CRecordingWindow window;
  SquareRequest request(SSquare(7));
  bool bAnswered = false;
  platform::RunInServedThread([&] {
    PostWindowNote(window.GetHandle(), 5);
    platform::PostRequest(window.GetHandle(), SSquare(3));
    bAnswered = platform::SendRequest(window.GetHandle(), request);
  });
  EXPECT_TRUE(bAnswered);
  EXPECT_EQ(request.m_payload.m_nAnswer, 49);
  EXPECT_EQ(window.m_messages, (std::vector<uint32_t>{5, 0, 0}));

  bool bAskedHere = platform::SendRequest(window.GetHandle(), request);  // in the GUI thread: at once
  EXPECT_TRUE(bAskedHere);
  EXPECT_EQ(window.m_messages.size(), 4u);
}

// A window that is gone, or goes before its requests are handled, fails
// them at once and frees them.
TEST(WindowRequests, RequestsToAGoneWindowFailAndAreFreed) {
  platform::InitWindowMessages();
  const int nAliveBefore = SSquare::s_nAlive;
  platform::WindowHandle hGone = 0;
  {
    CRecordingWindow window;
    hGone = window.GetHandle();
    ASSERT_TRUE(platform::PostRequest(hGone, SSquare(2)));  // still queued when the window goes
  }
  EXPECT_FALSE(platform::PostRequest(hGone, SSquare(4)));
  SquareRequest request(SSquare(5));
  bool bAnswered = true;
  const auto start = std::chrono::steady_clock::now();
  std::thread asker([&] { bAnswered = platform::SendRequest(hGone, request); });
  asker.join();  // no event loop runs: the refusal must not wait for one
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_FALSE(bAnswered);
  EXPECT_EQ(request.m_payload.m_nAnswer, 0);
  platform::DeliverPostedMessages();
  EXPECT_EQ(SSquare::s_nAlive, nAliveBefore + 1);  // only the one on the stack here
}

// While the GUI thread is busy the asker waits no longer than its time-out,
// and a request given up is never handled later.
TEST(WindowRequests, BusyGuiThreadTimesTheAskerOut) {
  platform::InitWindowMessages();
  CRecordingWindow window;
  constexpr auto kTimeout = std::chrono::milliseconds(100);
  std::atomic<bool> bDone{false};
  bool bAnswered = true;
  std::chrono::steady_clock::duration waited{};
  std::thread asker([&] {
    SquareRequest request(SSquare(6));
    const auto start = std::chrono::steady_clock::now();
    bAnswered = platform::SendRequest(window.GetHandle(), request, kTimeout);
    waited = std::chrono::steady_clock::now() - start;
    bDone = true;
  });
  while (!bDone) std::this_thread::sleep_for(std::chrono::milliseconds(10));  // busy: no events handled
  asker.join();
  EXPECT_FALSE(bAnswered);
  EXPECT_GE(waited, kTimeout);
  EXPECT_LT(waited, kTimeout + std::chrono::seconds(2));
  RunEventLoopUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_TRUE(window.m_messages.empty());
}

}  // namespace
