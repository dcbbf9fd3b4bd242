#pragma once

// The global operator new of a test program, counting each allocation in
// allocation_count.h. Include it in exactly one source of the program.

#include <cstdlib>
#include <new>

#include "spu/allocation_count.h"

namespace counting_new {
inline const bool kInstalled = (g_bAllocationsCounted = true);
}

void* operator new(std::size_t nSize) {
  ++g_nThreadAllocations;
  if (nSize > g_nLargestAllocation.load(std::memory_order_relaxed)) throw std::bad_alloc();
  if (void* p = std::malloc(nSize ? nSize : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t nSize) { return operator new(nSize); }
void* operator new(std::size_t nSize, const std::nothrow_t&) noexcept {
  ++g_nThreadAllocations;
  return nSize > g_nLargestAllocation.load(std::memory_order_relaxed) ? nullptr : std::malloc(nSize ? nSize : 1);
}
void* operator new[](std::size_t nSize, const std::nothrow_t& tag) noexcept { return operator new(nSize, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
