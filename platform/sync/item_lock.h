#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

// The lock that shells, SPU threads and controls share on an item. It belongs
// to an owner token (the shell, the SPU, the control), not to an operating
// system thread, so any thread acting for the owner may release it. Recursive
// per owner: every Lock needs its Unlock.
class ItemLock {
 public:
  using Owner = uintptr_t;  // nonzero; who it stands for is the caller's business

  void Lock(Owner owner);
  bool TryLock(Owner owner);
  // Waits at most `milliseconds` (monotonic clock); true when taken.
  bool LockFor(Owner owner, uint32_t milliseconds);
  // False when `owner` does not hold the lock.
  bool Unlock(Owner owner);
  // Releases every level `owner` holds; returns how many there were.
  uint32_t Release(Owner owner);

  Owner GetOwner() const;
  uint32_t GetDepth() const;

 private:
  bool TakeLocked(Owner owner);

  mutable std::mutex m_mutex;
  std::condition_variable m_cond;
  Owner m_owner = 0;
  uint32_t m_nDepth = 0;
};

}  // namespace platform
