#include "platform/memory/large_block.h"

#include <sys/mman.h>

#include <cstdlib>

#include "platform/memory/allocation_count.h"

namespace platform {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kHugeFrom = 4 * kHugePage;

}  // namespace

void* AllocateLargeBlock(size_t bytes) {
  // The countdown of a test that refuses the thread's allocations in turn
  // (allocation_count.h), unless it reaches malloc itself; one load of a
  // thread-local word otherwise.
  if (g_nAllocationsBeforeRefusal >= 0 && !g_bCountdownAtMalloc && TakeAllocationCountdown()) [[unlikely]]
    return nullptr;
  if (bytes < kHugeFrom) return std::malloc(bytes ? bytes : 1);
  const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* block = std::aligned_alloc(kHugePage, rounded);
  // Only advice: without huge pages the block works as well, only slower.
  if (block) madvise(block, rounded, MADV_HUGEPAGE);
  return block;
}

void FreeLargeBlock(void* block) { std::free(block); }

}  // namespace platform
