/*
 * Makes allocations at a chosen site fail on request, through a count of refusals and a size limit
 * kept for each site.
 */
#include "platform/memory/allocation_probe.h"

#include <atomic>
#include <cstdint>
#include <new>

namespace platform {
namespace {

std::atomic<int> g_refusals[static_cast<int>(EAllocationSite::kCount)];
// The size above which probes are refused, plus one; 0: none.
std::atomic<size_t> g_refusedOver[static_cast<int>(EAllocationSite::kCount)];

}  // namespace

void RefuseAllocations(EAllocationSite site, int nCount) { g_refusals[static_cast<int>(site)] = nCount; }

void RefuseAllocationsOver(EAllocationSite site, size_t bytes) {
  // A limit of 100 is stored as 101, so 100 bytes pass and 101 are refused.
  g_refusedOver[static_cast<int>(site)] = bytes == SIZE_MAX ? 0 : bytes + 1;
}

void ProbeAllocation(EAllocationSite site, size_t bytes) {
  if (const size_t over = g_refusedOver[static_cast<int>(site)]; over != 0 && bytes >= over) throw std::bad_alloc();
  std::atomic<int>& refusals = g_refusals[static_cast<int>(site)];
  int nLeft = refusals.load(std::memory_order_relaxed);
  // A failed exchange reloads nLeft, so threads never share one refusal.
  while (nLeft > 0)
    if (refusals.compare_exchange_weak(nLeft, nLeft - 1)) throw std::bad_alloc();
}

}  // namespace platform
