#pragma once

namespace platform {

// Places that take what other threads send, outside any statement, where a
// refused allocation would end the program unless caught there. Much of
// what they allocate comes from malloc (Qt's texts), which a test cannot
// refuse by capping operator new: a test has the next allocations at a
// place refused instead.
enum class EAllocationSite { kWindowRequest, kShellMessage, kCount };

// Makes the next `nCount` probes at `site` throw std::bad_alloc.
void RefuseAllocations(EAllocationSite site, int nCount);
// Throws std::bad_alloc where a test has refused the allocation; else nothing.
void ProbeAllocation(EAllocationSite site);

}  // namespace platform
