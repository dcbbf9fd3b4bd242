#pragma once

#include <memory>
#include <new>

// State a thread keeps for itself (scratch vectors, caches, buffers), made at
// its first use and freed when the thread ends.
//
// Not a thread_local of a class type: the C library registers such a
// variable's destructor at its first use, which allocates, and ends the
// program where memory refuses that registration, inside whichever
// statement came first. Here the thread holds a plain pointer, and the
// state is freed at the thread's end through one pthread key, whose slot a
// thread has without allocating. Making the state throws std::bad_alloc as
// any allocation does, and the statement answers it.
//
//   thread_local SScratch* t_pScratch = nullptr;
//   SScratch& scratch = platform::ThreadOwned(t_pScratch);
namespace platform {
namespace detail {

struct SThreadOwnedNode {
  SThreadOwnedNode* pNext = nullptr;
  void (*destroy)(SThreadOwnedNode*) = nullptr;
};

template <typename T>
struct SThreadOwned : SThreadOwnedNode {
  T value{};
  T** ppSlot = nullptr;
};

// Links the node into the calling thread's list, whose nodes go at the
// thread's end, the last made first. Throws std::bad_alloc where the key's
// slot cannot be had.
void AdoptThreadOwned(SThreadOwnedNode* pNode);

template <typename T>
[[gnu::noinline]] T& MakeThreadOwned(T*& slot) {
  auto pOwned = std::make_unique<SThreadOwned<T>>();
  pOwned->ppSlot = &slot;
  pOwned->destroy = [](SThreadOwnedNode* pNode) {
    auto* pThis = static_cast<SThreadOwned<T>*>(pNode);
    *pThis->ppSlot = nullptr;
    delete pThis;
  };
  AdoptThreadOwned(pOwned.get());
  slot = &pOwned.release()->value;
  return *slot;
}

}  // namespace detail

// The calling thread's state that `slot` (a thread_local pointer, null at
// first) points to, made on first use.
template <typename T>
inline T& ThreadOwned(T*& slot) {
  if (slot) [[likely]]
    return *slot;
  return detail::MakeThreadOwned(slot);
}

}  // namespace platform
