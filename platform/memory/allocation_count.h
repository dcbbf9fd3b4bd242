#pragma once

// Heap allocations made by the calling thread, counted by the replacement
// operator new of counting_new.h when a test program includes that once.

#include <atomic>
#include <cstddef>
#include <cstdint>

inline thread_local int64_t g_nThreadAllocations = 0;
// Set by counting_new.h: without it nothing is counted.
inline bool g_bAllocationsCounted = false;
// The largest block counting_new.h's operator new hands out: a test that
// lowers it makes larger requests fail as a full memory would. The size of
// the last request so refused goes to g_nRefusedAllocation.
inline std::atomic<std::size_t> g_nLargestAllocation{SIZE_MAX};
inline std::atomic<std::size_t> g_nRefusedAllocation{0};
// A test that sets it to n has counting_new.h refuse the calling thread's
// allocation after the next n, once, wherever it is made (in Qt as well);
// -1 refuses none. A sweep over n finds what a refusal leaves half made.
// Large blocks (platform/memory/large_block.h) count against it too.
inline thread_local int64_t g_nAllocationsBeforeRefusal = -1;
// Set, the refusal lasts: every allocation of the thread from the refused
// one on is refused as well, a shortage that does not pass, until the test
// sets the countdown to -1 again.
inline thread_local bool g_bRefusalLasts = false;
// Allocations of the thread refused by the countdown.
inline thread_local int64_t g_nCountdownRefusals = 0;
// Bytes in the heap's live blocks of every thread (malloc_usable_size of
// each), counted by counting_new.h: a test compares it before and after a
// statement to find what a refusal left behind. Without the sanitizers
// counting_new.h replaces malloc, so that Qt's buffers and the large blocks
// count too; with them only what operator new hands out counts.
inline std::atomic<int64_t> g_nLiveBytes{0};
// The live bytes counting_new.h lets the program reach: a request beyond
// them is refused, as a full memory refuses it, in every thread, until
// blocks are freed. A test lowers it to make memory full for a while.
inline std::atomic<int64_t> g_nLiveBytesLimit{INT64_MAX};
// Set by counting_new.h where it replaces malloc: the countdown then
// reaches every malloc of the thread, so large_block.cpp leaves it to malloc.
inline bool g_bCountdownAtMalloc = false;

// Called only while the countdown runs (g_nAllocationsBeforeRefusal >= 0):
// whether the countdown refuses this allocation.
inline bool TakeAllocationCountdown() {
  if (g_nAllocationsBeforeRefusal > 0) {
    --g_nAllocationsBeforeRefusal;
    return false;
  }
  if (!g_bRefusalLasts) g_nAllocationsBeforeRefusal = -1;
  ++g_nCountdownRefusals;
  return true;
}
