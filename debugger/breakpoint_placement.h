#pragma once

#include <cstdint>
#include <vector>

// Moves the breakpoints of one source file (their flag words, in list
// order) off the lines that cannot hold a statement. The lines are walked
// from the first: a breakpoint on such a line goes one line down, unless
// that is past the file's end; when a breakpoint is already there, the two
// merge into the one below (its state bits gain the other's). A moved
// breakpoint is examined again on its new line. Two breakpoints on one line
// merge into the first. The survivors keep their order. True when any
// breakpoint moved or merged.
bool PlaceBreakpoints(std::vector<uint32_t>& breakpoints, const std::vector<bool>& statementLines);
