/*
 * Exercises the four locking classes with real threads, mostly by contention on plain variables or
 * by timed waits expected to fail. Counters that a test's lock guards are deliberately not atomic,
 * so a failure of exclusion can show in the totals. Each test joins its threads before the final
 * checks, which makes their plain results readable.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/sync/critical_section.h"
#include "platform/sync/event.h"
#include "platform/sync/item_lock.h"
#include "platform/sync/mutex.h"

namespace platform {
namespace {

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
  CriticalSection cs;
  int counter = 0;
  auto work = [&] {
    for (int i = 0; i < 10000; ++i) {
      CriticalSectionLock outer(cs);
      CriticalSectionLock inner(cs);  // the owner may enter again
      // Four threads add 10000 each; an increment lost to overlap would leave the sum below 40000.
      ++counter;
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(work);
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counter, 40000);
}

TEST(Event, ManualResetReleasesEveryWaiterAndStaysSet) {
  Event event(Event::Reset::kManual);
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int t = 0; t < 3; ++t) waiters.emplace_back([&] { event.Wait(); ++released; });
  // Some waiters may not have reached Wait yet; the event stays set, so late ones pass too.
  event.Set();
  for (auto& thread : waiters) thread.join();
  EXPECT_EQ(released, 3);
  EXPECT_TRUE(event.IsSet());
  event.ResetEvent();
  EXPECT_FALSE(event.WaitFor(10));
}

TEST(Event, AutoResetReleasesOneWaiterPerSet) {
  Event event(Event::Reset::kAuto);
  event.Set();
  EXPECT_TRUE(event.WaitFor(0));
  EXPECT_FALSE(event.WaitFor(10));  // the first wait consumed it
  // Two waiters: each Set lets exactly one through.
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int t = 0; t < 2; ++t) waiters.emplace_back([&] { event.Wait(); ++released; });
  event.Set();
  while (released == 0) std::this_thread::yield();
  // The set was consumed: the event is clear, so the other waiter stays.
  EXPECT_FALSE(event.WaitFor(0));
  // The second waiter is still blocked in Wait and needs the next Set, or the join below would
  // hang.
  EXPECT_EQ(released, 1);
  event.Set();
  for (auto& thread : waiters) thread.join();
  EXPECT_EQ(released, 2);
}

TEST(Mutex, TimedLockFailsWhileAnotherThreadOwnsIt) {
  Mutex mutex;
  mutex.Lock();
  mutex.Lock();  // recursive
  bool taken = true;
  // Tried from another thread, because the owning thread would simply enter again. The join orders
  // the write of taken before the check.
  std::thread([&] { taken = mutex.LockFor(20); }).join();
  EXPECT_FALSE(taken);
  mutex.Unlock();
  mutex.Unlock();
  // Both levels are released by now. The helper thread unlocks what it took, since this mutex
  // belongs to the thread.
  std::thread([&] { taken = mutex.TryLock(); if (taken) mutex.Unlock(); }).join();
  EXPECT_TRUE(taken);
}

TEST(ItemLock, BelongsToTheOwnerNotTheThread) {
  ItemLock lock;
  const ItemLock::Owner shellA = 1, shellB = 2;
  lock.Lock(shellA);
  EXPECT_TRUE(lock.TryLock(shellA));  // recursive per owner
  EXPECT_FALSE(lock.TryLock(shellB));
  EXPECT_FALSE(lock.Unlock(shellB));  // only the owner releases
  // Another thread acting for the same owner may release it.
  std::thread([&] { EXPECT_TRUE(lock.Unlock(shellA)); }).join();
  // Two levels taken and one released leaves 1, so shellB still times out below.
  EXPECT_EQ(lock.GetDepth(), 1u);
  EXPECT_FALSE(lock.LockFor(shellB, 20));
  EXPECT_TRUE(lock.Unlock(shellA));
  EXPECT_TRUE(lock.TryLock(shellB));
  EXPECT_EQ(lock.Release(shellB), 1u);
  EXPECT_EQ(lock.GetOwner(), 0u);
}

TEST(ItemLock, WaitersTakeTurnsUnderContention) {
  ItemLock lock;
  int inside = 0, maxInside = 0, total = 0;
  std::vector<std::thread> threads;
  for (ItemLock::Owner token = 1; token <= 4; ++token) {
    threads.emplace_back([&, token] {
      for (int i = 0; i < 2000; ++i) {
        lock.Lock(token);
        // Should two owners overlap, ++inside could yield 2 and maxInside would keep it after both
        // had left.
        maxInside = std::max(maxInside, ++inside);
        ++total;
        --inside;
        lock.Unlock(token);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(maxInside, 1);
  EXPECT_EQ(total, 8000);
}

TEST(ItemLock, TimedLockSucceedsWhenReleasedInTime) {
  ItemLock lock;
  const ItemLock::Owner a = 1, b = 2;
  lock.Lock(a);
  Event waiting;
  bool taken = false;
  std::thread waiter([&] {
    // Set comes just before LockFor, so the unlock may fall before or during the wait; both orders
    // must succeed. The 5000 ms is only an upper bound.
    waiting.Set();
    taken = lock.LockFor(b, 5000);
  });
  waiting.Wait();
  lock.Unlock(a);
  waiter.join();
  EXPECT_TRUE(taken);
  EXPECT_EQ(lock.GetOwner(), b);
}

}  // namespace
}  // namespace platform
