// Breakpoints on every line of a macro source, placed over its lines: each
// ends on a line that can hold a statement (or the last line), no two share
// a line, and placing them again changes nothing.
#include <cstdlib>
#include <set>

#include "debugger/breakpoint.h"
#include "debugger/breakpoint_placement.h"
#include "debugger/statement_lines.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const std::vector<std::wstring> lines = FuzzLines(FuzzText(pData, nSize));
  const std::vector<bool> statementLines = FindStatementLines({lines.begin(), lines.end()});
  if (statementLines.size() != lines.size()) std::abort();
  std::vector<uint32_t> breakpoints;
  constexpr auto kLastLine = static_cast<size_t>(breakpoint_flags::kLastLine);
  for (size_t nLine = 0; nLine < lines.size() && nLine <= kLastLine; ++nLine)
    breakpoints.push_back(breakpoint_flags::Make(static_cast<int32_t>(nLine), nLine % 2 == 0));
  PlaceBreakpoints(breakpoints, statementLines);
  std::set<int32_t> used;
  for (uint32_t nFlags : breakpoints) {
    const auto nLine = static_cast<size_t>(breakpoint_flags::LineOf(nFlags));
    if (!used.insert(breakpoint_flags::LineOf(nFlags)).second) std::abort();
    if (!statementLines[nLine] && nLine + 1 != lines.size() && nLine != kLastLine) std::abort();
  }
  if (PlaceBreakpoints(breakpoints, statementLines)) std::abort();
  return 0;
}
