#pragma once

#include <cstddef>

namespace platform {

// Places outside any statement where a refused allocation would end the
// program unless caught there: those that take what other threads send (a
// window request, a shell's message), and those of the GUI thread that make
// what a refusal must not leave half made (a timer, the event that wakes
// the windows for posted requests). Much of what they allocate comes from
// malloc (Qt's texts), which a test cannot refuse by capping operator new:
// a test has the next allocations at a place refused instead.
// An IP item's room for a long message, the rows of a large received
// message and the join of a message's blocks are refused by tests that
// cannot cap memory at the moment chosen.
enum class EAllocationSite {
  kWindowRequest,
  kShellMessage,
  kTimer,
  kPostedEvent,
  kIpMessageRoom,
  kIpRows,
  kIpJoin,
  kCount
};

// Makes the next `nCount` probes at `site` throw std::bad_alloc.
void RefuseAllocations(EAllocationSite site, int nCount);
// Makes every probe at `site` of more than `bytes` throw std::bad_alloc
// until called again (SIZE_MAX: none).
void RefuseAllocationsOver(EAllocationSite site, size_t bytes);
// Throws std::bad_alloc where a test has refused the allocation (of
// `bytes`); else nothing.
void ProbeAllocation(EAllocationSite site, size_t bytes = 0);

}  // namespace platform
