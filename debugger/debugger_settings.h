#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "debugger/breakpoint.h"

// Where a display of the trace window stands.
struct SDisplayPlacement {
  int32_t m_nX = 0;
  int32_t m_nY = 0;
  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;
  bool operator==(const SDisplayPlacement&) const = default;
};

// What a debugger keeps across runs besides the breakpoints: its options,
// the selected view and where its two displays stand.
struct SDebuggerSettings {
  bool m_bErr = false;      // break on errors
  bool m_bSoftErr = false;  // break on warnings
  bool m_bEnd = false;      // break before debug mode ends
  bool m_bFlt = false;      // the output floats in a window of its own
  bool m_bRun = false;      // trace output shows while the macro runs
  int32_t m_nView = 0;      // 0 .. kViewCount - 1
  SDisplayPlacement m_main;
  SDisplayPlacement m_floating;
  bool operator==(const SDebuggerSettings&) const = default;
};

inline constexpr int32_t kViewCount = 8;

// The settings file's bytes (little-endian): the magic BD 01 01 DB, four
// option words, the view, both placements, then per breakpoint a record
// (length L = 4 + 2 x the name's UTF-16 units, flag word, name in UTF-16LE)
// and a length of 0 at the end. A name too long for a record (see
// kMaxRecordLength) is left out, as no reader would take it.
std::string FormatDebuggerSettings(const SDebuggerSettings& settings, const std::vector<SBreakpoint>& breakpoints);

// Reads such bytes. False, with both outputs untouched, when the magic or
// the fixed part is not there whole. Otherwise the settings are replaced
// and the breakpoints become the records read up to a length of 0, the
// end of the input, or the first damaged record (a length that is odd,
// below 4 or above kMaxRecordLength, or a record cut short): what came
// before the damage stays. A view out of range reads as 0; two records on
// one line of one file merge.
bool ParseDebuggerSettings(std::istream& in, SDebuggerSettings& settings, std::vector<SBreakpoint>& breakpoints);

// The longest record: a name of 4096 UTF-16 units, more than a path holds.
inline constexpr uint32_t kMaxRecordLength = 4 + 2 * 4096;
