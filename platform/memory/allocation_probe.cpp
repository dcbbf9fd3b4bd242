#include "platform/memory/allocation_probe.h"

#include <atomic>
#include <new>

namespace platform {
namespace {

std::atomic<int> g_refusals[static_cast<int>(EAllocationSite::kCount)];

}  // namespace

void RefuseAllocations(EAllocationSite site, int nCount) { g_refusals[static_cast<int>(site)] = nCount; }

void ProbeAllocation(EAllocationSite site) {
  std::atomic<int>& refusals = g_refusals[static_cast<int>(site)];
  int nLeft = refusals.load(std::memory_order_relaxed);
  while (nLeft > 0)
    if (refusals.compare_exchange_weak(nLeft, nLeft - 1)) throw std::bad_alloc();
}

}  // namespace platform
