#pragma once

#include <cstdint>

class CShell;

// Who holds a shared item's lock: a shell, or an SPU acting for its shell.
// An id to compare, never an object to call; kNone is no one.
enum class LockOwner : uintptr_t { kNone = 0 };

// The id of a holder, from its identity; each kind of holder names its own
// through an overload of LockOwnerOf.
template <class Holder>
LockOwner MakeLockOwner(const Holder* holder) {
  return static_cast<LockOwner>(reinterpret_cast<uintptr_t>(holder));
}

inline LockOwner LockOwnerOf(const CShell* shell) { return MakeLockOwner(shell); }  // no shell: kNone
inline LockOwner LockOwnerOf(const CShell& shell) { return MakeLockOwner(&shell); }
