#pragma once

#include <cstddef>
#include <limits>
#include <new>
#include <vector>

namespace platform {

// Memory for large numeric arrays. A block of several megabytes is aligned
// to and asked to be backed by huge pages, so that writing it the first time
// takes one page fault per 2 MiB instead of one per 4 KiB; smaller blocks
// come from the heap. Null when memory is short; freed with FreeLargeBlock.
void* AllocateLargeBlock(size_t bytes);
void FreeLargeBlock(void* block);

// The allocator of vectors that may hold a whole recording.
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
  friend bool operator==(const LargeBlockAllocator&, const LargeBlockAllocator&) { return true; }
};
template <class T>
using LargeVector = std::vector<T, LargeBlockAllocator<T>>;

}  // namespace platform
