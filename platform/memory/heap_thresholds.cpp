#include "platform/memory/heap_thresholds.h"

#include <malloc.h>

namespace platform {

namespace {

// Well above what a message, a row's text or a table's chunk of cells takes,
// so that the blocks of an ordinary statement are used again in the heap,
// not mapped and faulted in anew each time.
constexpr int kLargeBlockBytes = 4 << 20;

// The main heap and one that every other thread shares: a thread's small
// blocks come from its own cache first, so they seldom meet.
constexpr int kHeaps = 2;

}  // namespace

void FixHeapThresholds() noexcept {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
  mallopt(M_TRIM_THRESHOLD, kLargeBlockBytes);
  mallopt(M_ARENA_MAX, kHeaps);
#endif
}

}  // namespace platform
