/*
 * Exercises the lock and the share count of the base class directly, with made-up owner ids, since
 * owners are only compared. Most items live on the stack and so never give back their last
 * reference; the deletion test uses a heap item that counts its destructor calls.
 */
#include "shell/items/shell_item.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/sync/event.h"

namespace shell_item_test {

CShell* const kShellA = nullptr;  // items here need no shell
constexpr LockOwner kOwnerA = static_cast<LockOwner>(0x10);
constexpr LockOwner kOwnerB = static_cast<LockOwner>(0x20);

struct CountedItem : CShellItem {
  CountedItem(int* deletions) : CShellItem(kShellA), m_pDeletions(deletions) {}
  ~CountedItem() override { ++*m_pDeletions; }
  int* m_pDeletions;
};

TEST(ShellItem, OwnerRelocksWithoutBlockingAndStillHeldKeepsTheLock) {
  CShellItem item(kShellA);
  EXPECT_FALSE(item.Lock(kOwnerA, false));
  EXPECT_TRUE(item.Lock(kOwnerA, false));
  item.Unlock(true);
  EXPECT_EQ(item.GetLockOwner(), kOwnerA);
  // Starts as true so that the false below proves TryLock resets it.
  bool already = true;
  EXPECT_FALSE(item.TryLock(kOwnerB, &already, 1000, false));  // no wait on another owner
  EXPECT_FALSE(already);
  EXPECT_FALSE(item.LockTimed(kOwnerA, 10, false));  // even for the owner itself
  // A zero time-out is enough, because ownership is recognised before any wait.
  EXPECT_TRUE(item.TryLock(kOwnerA, &already, 0, false));
  EXPECT_TRUE(already);
  item.Unlock(false);
  EXPECT_EQ(item.GetLockOwner(), LockOwner::kNone);
  EXPECT_TRUE(item.LockTimed(kOwnerB, 10, false));
  item.Unlock(false);
}

TEST(ShellItem, LockWaitsUntilTheOtherShellUnlocksFromAnyThread) {
  CShellItem item(kShellA);
  item.Lock(kOwnerA, false);
  std::atomic<bool> acquired{false};
  platform::Event trying;
  std::thread waiter([&] {
    trying.Set();
    item.Lock(kOwnerB, false);
    acquired = true;
  });
  trying.Wait();
  // The event shows only that the thread has started, not that it is already waiting. The check
  // holds either way, as owner A still has the lock.
  EXPECT_FALSE(acquired);
  std::thread([&] { item.Unlock(false); }).join();  // shell A acting from another thread
  waiter.join();
  EXPECT_TRUE(acquired);
  EXPECT_EQ(item.GetLockOwner(), kOwnerB);
  item.Unlock(false);
}

TEST(ShellItem, LastReleaseDeletesOnce) {
  int deletions = 0;
  auto* item = new CountedItem(&deletions);
  item->AddRef();
  EXPECT_EQ(item->GetShareCount(), 2);
  EXPECT_FALSE(item->Release());
  EXPECT_EQ(deletions, 0);
  // The last reference goes while the lock is held, so Release has to free the lock before
  // deleting.
  item->Lock(kOwnerB, false);
  EXPECT_TRUE(item->Release());
  EXPECT_EQ(deletions, 1);
}

TEST(ShellItem, ClearUsageOnlyForTheSoleHolder) {
  CShellItem item(kShellA);
  item.AddRef();
  EXPECT_FALSE(item.ClearUsage());
  EXPECT_EQ(item.GetShareCount(), 2);
  // Brings the count from 2 to 1, the one value from which ClearUsage succeeds.
  EXPECT_FALSE(item.Release());
  EXPECT_TRUE(item.ClearUsage());
  EXPECT_EQ(item.GetShareCount(), 0);
}

TEST(ShellItem, BaseDescriptionNamesAddressAndUsage) {
  CShellItem item(kShellA);
  // The address differs from run to run, so only the text around it is compared.
  EXPECT_EQ(item.GetDescription().rfind(L"unknown item at ", 0), 0u);
  EXPECT_NE(item.GetDescription().find(L", usage count 1"), std::wstring::npos);
  item.DetachShell(kShellA);
  EXPECT_EQ(item.GetShell(), nullptr);
}

}  // namespace
