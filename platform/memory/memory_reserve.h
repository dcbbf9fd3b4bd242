#pragma once

namespace platform {

// A small block of memory the program keeps aside while memory lasts: a
// statement refused for memory gives it back, so that the statements after
// it have room to run, above all the DELETE that frees what filled memory.
// Once a DELETE has freed memory the program takes the reserve again.
// Both are cheap when there is nothing to do, and safe from any thread.
void HoldMemoryReserve() noexcept;
void ReleaseMemoryReserve() noexcept;
// Whether the reserve is held (for tests).
bool HoldsMemoryReserve() noexcept;

}  // namespace platform
