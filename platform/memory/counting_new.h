#pragma once

// The global operator new of a test program, counting each allocation in
// allocation_count.h, and the live bytes of the heap. Without the
// sanitizers (which bring their own malloc) it replaces malloc and its kin
// as well, on glibc's own allocator, so that the countdown of a thread
// reaches what Qt and the C library allocate. Include it in exactly one
// source of the program; never in the program users run.

#include <malloc.h>

#include <cerrno>
#include <cstdlib>
#include <new>

#include "platform/memory/allocation_count.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZEQ_COUNTING_NEW_REPLACES_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ZEQ_COUNTING_NEW_REPLACES_MALLOC 0
#endif
#endif
#ifndef ZEQ_COUNTING_NEW_REPLACES_MALLOC
#define ZEQ_COUNTING_NEW_REPLACES_MALLOC 1
#endif

#if ZEQ_COUNTING_NEW_REPLACES_MALLOC
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void* __libc_valloc(std::size_t);
void* __libc_pvalloc(std::size_t);
void __libc_free(void*);
}
#endif

namespace counting_new {
// Whether the countdown reaches malloc and the live bytes count Qt's
// buffers and the large blocks.
inline constexpr bool kReplacesMalloc = ZEQ_COUNTING_NEW_REPLACES_MALLOC;
inline const bool kInstalled = (g_bAllocationsCounted = true, g_bCountdownAtMalloc = kReplacesMalloc, true);

inline void* Counted(void* p) {
  if (p) g_nLiveBytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  return p;
}
inline void Uncount(void* p) {
  if (p) g_nLiveBytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
}
// Whether the thread's countdown or the limit of live bytes refuses a
// request of that size.
inline bool Refuses(std::size_t nSize) {
  if (g_nAllocationsBeforeRefusal >= 0 && TakeAllocationCountdown()) return true;
  const int64_t nLimit = g_nLiveBytesLimit.load(std::memory_order_relaxed);
  return nLimit != INT64_MAX && static_cast<int64_t>(nSize) > nLimit - g_nLiveBytes.load(std::memory_order_relaxed);
}

inline void* RawMalloc(std::size_t nSize) {
#if ZEQ_COUNTING_NEW_REPLACES_MALLOC
  return __libc_malloc(nSize);
#else
  return std::malloc(nSize);
#endif
}
inline void Release(void* p) {
  Uncount(p);
#if ZEQ_COUNTING_NEW_REPLACES_MALLOC
  __libc_free(p);
#else
  std::free(p);
#endif
}

// Counts the request; null when the cap or the countdown refuses it, or
// malloc has no memory.
inline void* Allocate(std::size_t nSize) {
  ++g_nThreadAllocations;
  if (Refuses(nSize)) return nullptr;
  if (nSize > g_nLargestAllocation.load(std::memory_order_relaxed)) {
    g_nRefusedAllocation = nSize;
    return nullptr;
  }
  return Counted(RawMalloc(nSize ? nSize : 1));
}
}  // namespace counting_new

void* operator new(std::size_t nSize) {
  if (void* p = counting_new::Allocate(nSize)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t nSize) { return operator new(nSize); }
void* operator new(std::size_t nSize, const std::nothrow_t&) noexcept { return counting_new::Allocate(nSize); }
void* operator new[](std::size_t nSize, const std::nothrow_t& tag) noexcept { return operator new(nSize, tag); }
void operator delete(void* p) noexcept { counting_new::Release(p); }
void operator delete[](void* p) noexcept { counting_new::Release(p); }
void operator delete(void* p, std::size_t) noexcept { counting_new::Release(p); }
void operator delete[](void* p, std::size_t) noexcept { counting_new::Release(p); }

#if ZEQ_COUNTING_NEW_REPLACES_MALLOC
// malloc and its kin on glibc's allocator: the countdown refuses them as it
// refuses operator new (null and ENOMEM), and their blocks count as live.
namespace counting_new {
inline void* Refusal() {
  errno = ENOMEM;
  return nullptr;
}
}  // namespace counting_new

extern "C" {
void* malloc(std::size_t nSize) noexcept {
  if (counting_new::Refuses(nSize)) return counting_new::Refusal();
  return counting_new::Counted(__libc_malloc(nSize));
}
void* calloc(std::size_t nCount, std::size_t nSize) noexcept {
  if (counting_new::Refuses(nCount * nSize)) return counting_new::Refusal();
  return counting_new::Counted(__libc_calloc(nCount, nSize));
}
void* realloc(void* p, std::size_t nSize) noexcept {
  if (!p) return malloc(nSize);
  if (nSize > 0 && counting_new::Refuses(nSize)) return counting_new::Refusal();
  const auto nOld = static_cast<int64_t>(malloc_usable_size(p));
  void* q = __libc_realloc(p, nSize);
  // Null with a size: the old block stands; without one it is freed.
  if (q || nSize == 0) g_nLiveBytes.fetch_sub(nOld, std::memory_order_relaxed);
  return counting_new::Counted(q);
}
void free(void* p) noexcept { counting_new::Release(p); }
void* memalign(std::size_t nAlignment, std::size_t nSize) noexcept {
  if (counting_new::Refuses(nSize)) return counting_new::Refusal();
  return counting_new::Counted(__libc_memalign(nAlignment, nSize));
}
void* aligned_alloc(std::size_t nAlignment, std::size_t nSize) noexcept { return memalign(nAlignment, nSize); }
int posix_memalign(void** pp, std::size_t nAlignment, std::size_t nSize) noexcept {
  if (nAlignment % sizeof(void*) != 0 || (nAlignment & (nAlignment - 1)) != 0) return EINVAL;
  void* p = memalign(nAlignment, nSize);
  if (!p) return ENOMEM;
  *pp = p;
  return 0;
}
void* valloc(std::size_t nSize) noexcept {
  if (counting_new::Refuses(nSize)) return counting_new::Refusal();
  return counting_new::Counted(__libc_valloc(nSize));
}
void* pvalloc(std::size_t nSize) noexcept {
  if (counting_new::Refuses(nSize)) return counting_new::Refusal();
  return counting_new::Counted(__libc_pvalloc(nSize));
}
}
#endif
