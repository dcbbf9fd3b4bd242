#pragma once

// The global operator new of a test program, counting each allocation in
// allocation_count.h. Include it in exactly one source of the program.

#include <cstdlib>
#include <new>

#include "platform/memory/allocation_count.h"

namespace counting_new {
inline const bool kInstalled = (g_bAllocationsCounted = true);

// Counts the request; null when the cap or the countdown refuses it, or
// malloc has no memory.
inline void* Allocate(std::size_t nSize) {
  ++g_nThreadAllocations;
  if (g_nAllocationsBeforeRefusal >= 0 && TakeAllocationCountdown()) return nullptr;
  if (nSize > g_nLargestAllocation.load(std::memory_order_relaxed)) {
    g_nRefusedAllocation = nSize;
    return nullptr;
  }
  return std::malloc(nSize ? nSize : 1);
}
}  // namespace counting_new

void* operator new(std::size_t nSize) {
  if (void* p = counting_new::Allocate(nSize)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t nSize) { return operator new(nSize); }
void* operator new(std::size_t nSize, const std::nothrow_t&) noexcept { return counting_new::Allocate(nSize); }
void* operator new[](std::size_t nSize, const std::nothrow_t& tag) noexcept { return operator new(nSize, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
