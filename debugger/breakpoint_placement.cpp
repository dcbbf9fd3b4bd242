#include "debugger/breakpoint_placement.h"

#include <map>

#include "debugger/breakpoint.h"

namespace bf = breakpoint_flags;

bool PlaceBreakpoints(std::vector<uint32_t>& breakpoints, const std::vector<bool>& statementLines) {
  bool bChanged = false;
  std::vector<bool> merged(breakpoints.size(), false);
  // Merging adds a breakpoint's state bits to the survivor and drops it.
  auto mergeInto = [&](size_t nSurvivor, size_t nGone) {
    breakpoints[nSurvivor] |= breakpoints[nGone] & bf::kStateBits;
    merged[nGone] = true;
    bChanged = true;
  };
  std::map<int32_t, size_t> byLine;  // line -> the breakpoint on it
  for (size_t k = 0; k < breakpoints.size(); ++k) {
    auto [it, bInserted] = byLine.emplace(bf::LineOf(breakpoints[k]), k);
    if (!bInserted) mergeInto(it->second, k);
  }
  // Lines only move down, one at a time, so one ascending walk sees each
  // breakpoint on every line it reaches.
  const auto nLines = static_cast<int32_t>(statementLines.size());
  for (auto it = byLine.begin(); it != byLine.end();) {
    const int32_t nLine = it->first;
    const bool bStays = nLine >= nLines || statementLines[static_cast<size_t>(nLine)] || nLine + 1 >= nLines ||
                        !bf::IsValidLine(nLine + 1);
    if (bStays) {
      ++it;
      continue;
    }
    const size_t k = it->second;
    byLine.erase(it);
    auto [next, bInserted] = byLine.emplace(nLine + 1, k);
    if (bInserted)
      breakpoints[k] = bf::WithLine(breakpoints[k], nLine + 1);
    else
      mergeInto(next->second, k);
    bChanged = true;
    it = next;
  }
  size_t nKept = 0;
  for (size_t k = 0; k < breakpoints.size(); ++k)
    if (!merged[k]) breakpoints[nKept++] = breakpoints[k];
  breakpoints.resize(nKept);
  return bChanged;
}
