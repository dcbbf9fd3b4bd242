#pragma once

#include <cstdint>

// The one line a run that lost log lines for want of memory ends with, on
// the descriptor given (standard error): "zeq: 3 log lines could not be
// written for lack of memory". Made on the stack and written at once, it
// needs no memory of the heap, which may still be short when the run ends;
// false where the descriptor did not take it whole.
bool TellLostLogLines(int fd, int64_t nLines) noexcept;
