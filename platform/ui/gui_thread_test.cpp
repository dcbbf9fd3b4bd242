#include "platform/ui/gui_thread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <memory>
#include <new>
#include <thread>

#include "platform/ui/event_loop_test_support.h"

namespace {

TEST(RunInGuiThread, RunsTheWorkThereWhileTheCallerWaits) {
  const std::thread::id gui = std::this_thread::get_id();
  std::thread::id ranIn;
  bool ranBeforeReturn = false;
  bool accepted = false;
  platform::RunInServedThread([&] {
    accepted = platform::RunInGuiThread([&] { ranIn = std::this_thread::get_id(); });
    ranBeforeReturn = ranIn == gui;
  });
  EXPECT_TRUE(accepted);
  EXPECT_TRUE(ranBeforeReturn);

  bool ranAtOnce = false;  // called in the GUI thread itself
  EXPECT_TRUE(platform::RunInGuiThread([&] { ranAtOnce = true; }));
  EXPECT_TRUE(ranAtOnce);
}

// A GUI thread that takes no work (busy, or its loop ended) costs the
// caller its time-out, and the work dropped then never runs.
TEST(RunInGuiThread, GivesUpAfterTheTimeOutAndDropsTheWork) {
  constexpr auto kTimeout = std::chrono::milliseconds(100);
  std::atomic<bool> bRan{false};
  bool accepted = true;
  std::chrono::steady_clock::duration waited{};
  std::thread worker([&] {
    const auto start = std::chrono::steady_clock::now();
    accepted = platform::RunInGuiThread([&] { bRan = true; }, kTimeout);
    waited = std::chrono::steady_clock::now() - start;
  });
  worker.join();  // the GUI thread handles no events meanwhile
  EXPECT_FALSE(accepted);
  EXPECT_GE(waited, kTimeout);
  EXPECT_LT(waited, kTimeout + std::chrono::seconds(2));
  QCoreApplication::processEvents();
  EXPECT_FALSE(bRan);
}

// A queued call that goes without running (its event dropped before the
// work began, as memory refused in Qt's delivery does, or removed) ends the
// caller's wait at once, not at its time-out.
TEST(RunInGuiThread, ACallWhoseEventIsDroppedEndsTheWaitAtOnce) {
  constexpr auto kTimeout = std::chrono::seconds(5);
  std::atomic<bool> bReturned{false};
  bool accepted = true;
  std::chrono::steady_clock::duration waited{};
  std::thread worker([&] {
    const auto start = std::chrono::steady_clock::now();
    accepted = platform::RunInGuiThread([] {}, kTimeout);
    waited = std::chrono::steady_clock::now() - start;
    bReturned = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  while (!bReturned && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  worker.join();
  EXPECT_FALSE(accepted);
  EXPECT_LT(waited, kTimeout / 2);
}

// Work that memory refuses in the GUI thread ends there (the program's
// notify drops the refusal): its caller stops waiting, told it was dropped.
TEST(RunInGuiThread, WorkThatMemoryRefusesIsDroppedAndTheCallerGoesOn) {
  struct SCall {
    std::atomic<bool> bReturned{false};
    bool bAccepted = true;
  };
  auto call = std::make_shared<SCall>();
  std::thread worker([call] {
    call->bAccepted = platform::RunInGuiThread([] { throw std::bad_alloc(); });
    call->bReturned = true;
  });
  bool bRefused = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!call->bReturned && std::chrono::steady_clock::now() < deadline) {
    try {
      QCoreApplication::sendPostedEvents();
    } catch (const std::bad_alloc&) {
      bRefused = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(bRefused);
  if (!call->bReturned) {
    worker.detach();  // it would wait without end: the process's end takes it
    FAIL() << "the caller still waits for work that was dropped";
  }
  worker.join();
  EXPECT_FALSE(call->bAccepted);
}

}  // namespace
