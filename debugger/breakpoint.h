#pragma once

#include <cstdint>
#include <string>

// A breakpoint's flag word, as the breakpoint list, each loaded source
// line and the settings file keep it: the line index (from 0) in bits 0-15,
// bit 16 always set, bit 17 while the breakpoint is enabled.
namespace breakpoint_flags {

inline constexpr uint32_t kLineMask = 0xFFFF;
inline constexpr uint32_t kPresent = 0x10000;
inline constexpr uint32_t kEnabled = 0x20000;
// The bits a source line's flag word mirrors, and that merging adds up.
inline constexpr uint32_t kStateBits = kPresent | kEnabled;
inline constexpr int32_t kLastLine = 0xFFFF;

constexpr uint32_t Make(int32_t nLine, bool bEnabled) {
  return (static_cast<uint32_t>(nLine) & kLineMask) | kPresent | (bEnabled ? kEnabled : 0);
}
constexpr int32_t LineOf(uint32_t nFlags) { return static_cast<int32_t>(nFlags & kLineMask); }
constexpr bool IsEnabled(uint32_t nFlags) { return (nFlags & kEnabled) != 0; }
constexpr uint32_t WithLine(uint32_t nFlags, int32_t nLine) {
  return (nFlags & ~kLineMask) | (static_cast<uint32_t>(nLine) & kLineMask);
}
constexpr bool IsValidLine(int32_t nLine) { return nLine >= 0 && nLine <= kLastLine; }

}  // namespace breakpoint_flags

// One breakpoint: the source file's name, compared exactly (file names are
// case-sensitive), and its flag word.
struct SBreakpoint {
  std::wstring m_strFile;
  uint32_t m_nFlags = 0;

  int32_t GetLine() const { return breakpoint_flags::LineOf(m_nFlags); }
  bool IsEnabled() const { return breakpoint_flags::IsEnabled(m_nFlags); }
  bool operator==(const SBreakpoint&) const = default;
};
