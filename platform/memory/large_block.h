#pragma once

#include <cstddef>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace platform {

// Memory for large numeric arrays. A block of several megabytes is aligned
// to and asked to be backed by huge pages, so that writing it the first time
// takes one page fault per 2 MiB instead of one per 4 KiB; smaller blocks
// come from the heap. Null when memory is short; freed with FreeLargeBlock.
void* AllocateLargeBlock(size_t bytes);
void FreeLargeBlock(void* block);

// The allocator of vectors that may hold a whole recording. A resize leaves
// the new numbers unset (as new double[n] would), for arrays written whole
// next, so that their memory is not written twice.
template <class T>
struct LargeBlockAllocator {
  using value_type = T;
  LargeBlockAllocator() = default;
  template <class U>
  LargeBlockAllocator(const LargeBlockAllocator<U>&) {}
  T* allocate(size_t n) {
    void* block = n <= std::numeric_limits<size_t>::max() / sizeof(T) ? AllocateLargeBlock(n * sizeof(T)) : nullptr;
    if (!block) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* p, size_t) { FreeLargeBlock(p); }
  template <class U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  friend bool operator==(const LargeBlockAllocator&, const LargeBlockAllocator&) { return true; }
};
template <class T>
using LargeVector = std::vector<T, LargeBlockAllocator<T>>;

}  // namespace platform
