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

// A second, smaller block, apart from the one above, for the lines that say
// why a run does not go as written while memory stays short (a loop that
// goes on though its step failed): held from the start, given up only for
// such a line and taken again after it.
class CLineReserve {
 public:
  // Taken at the program's start, beside the reserve above.
  static void Hold() noexcept;
  // Gives the block up while the line is made.
  CLineReserve() noexcept;
  ~CLineReserve();
  CLineReserve(const CLineReserve&) = delete;
  CLineReserve& operator=(const CLineReserve&) = delete;
};

}  // namespace platform
