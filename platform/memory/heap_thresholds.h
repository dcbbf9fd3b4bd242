#pragma once

namespace platform {

// Fixes the heap's thresholds for a program that runs for long: a block of
// 4 MiB or more is mapped apart and goes back to the system once freed, and
// a heap gives back the free memory above its last block beyond 4 MiB.
// Left alone, glibc raises both after each large block freed, so that a
// thread that once built a large text (a big table saved) keeps that
// memory for good on top of what it uses, a mark that each larger text
// raises. It also keeps to two heaps: each further one reserves 64 MiB of
// address space, which threads that mostly wait (Qt's drawing pool, kept
// from the start) would hold for nothing, and which a program under an
// address-space limit needs for its threads' stacks. Call it once at start,
// before threads allocate.
void FixHeapThresholds() noexcept;

}  // namespace platform
