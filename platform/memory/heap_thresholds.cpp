#include "platform/memory/heap_thresholds.h"

#include <malloc.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdlib>

namespace platform {

namespace {

// The highest mark glibc's own rule would raise the mapping threshold to:
// blocks below it (a vector of a million values, Smooth's scratch arrays)
// are used again in the heap, not mapped and faulted in afresh each time.
constexpr int kMappedFromBytes = 32 << 20;

// The free memory a heap keeps at its top while the program works, so that
// a loop that builds and drops blocks below the mapping threshold finds
// their pages there again. Fixed: glibc's own rule raises it after each
// large block freed, to twice that block, for good. What it keeps goes back
// once the program rests (GiveBackFreeHeap).
constexpr int kTrimAboveBytes = 2 * kMappedFromBytes;

// The main heap and one that every other thread shares: a thread's small
// blocks come from its own cache first, so they seldom meet.
constexpr int kHeaps = 2;

// A block past glibc's consolidation size (64 KiB): its free checks the top
// of its heap against the trim threshold.
constexpr size_t kTopCheckBytes = 256 << 10;

std::atomic<bool> g_bFixed{false};

// Under an address-space limit all threads share the main heap: a further
// heap reserves 64 MiB at once, and where the limit refuses that, glibc
// tries again at each allocation of the thread that its cache misses and
// maps that block apart, two refused and one granted mapping a block.
int HeapsAllowed() {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return 1;
  return kHeaps;
}

}  // namespace

void FixHeapThresholds() noexcept {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, kMappedFromBytes);
  mallopt(M_TRIM_THRESHOLD, kTrimAboveBytes);
  mallopt(M_ARENA_MAX, HeapsAllowed());
  g_bFixed = true;
#endif
}

void GiveBackFreeHeap() noexcept {
#ifdef __GLIBC__
  // Free pages among the blocks of every heap, and the main heap's top.
  malloc_trim(0);
  // malloc_trim leaves the top of a thread's heap, which only a free trims:
  // one with the threshold lowered for the moment, in the heap the calling
  // thread shares with every thread but the first. Left as glibc has it
  // where the thresholds were not fixed: setting one stops its own rule.
  if (!g_bFixed) return;
  mallopt(M_TRIM_THRESHOLD, 0);
  // Volatile: the compiler would drop a block freed unused.
  void* volatile probe = std::malloc(kTopCheckBytes);
  std::free(probe);
  mallopt(M_TRIM_THRESHOLD, kTrimAboveBytes);
#endif
}

}  // namespace platform
