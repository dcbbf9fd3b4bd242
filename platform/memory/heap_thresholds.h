#pragma once

namespace platform {

// Fixes the heap's thresholds for a program that runs for long: a block
// below 32 MiB comes from the heap and is used again there, a larger one is
// mapped apart and goes back to the system once freed; a heap keeps at most
// 64 MiB free at its top while the program works. Left alone, glibc raises
// the marks after each large block freed, and keeps them. It also keeps to
// two heaps, and to one under an address-space limit: each further one
// reserves 64 MiB of address space, which threads that mostly wait (Qt's
// drawing pool, kept from the start) would hold for nothing, and which a
// program under an address-space limit needs for its threads' stacks. Call
// it once at start, before threads allocate.
void FixHeapThresholds() noexcept;

// Gives the system back the pages the heaps hold free: those among their
// blocks, and the free top of the main heap and of the calling thread's.
// Costs a walk over the free blocks, and pages faulted in again where they
// are used next: for a program at rest, not after every statement.
void GiveBackFreeHeap() noexcept;

}  // namespace platform
