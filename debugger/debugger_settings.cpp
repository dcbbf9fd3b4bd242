/*
 * Turns a debugger's settings and breakpoints into the bytes of the settings file and back.
 * Formatting appends little-endian words to one string; parsing takes the same words from a stream
 * in the same order, so both sides have to change together. The fixed part is read into a local
 * value that reaches the caller once it is whole, while the records after it are taken one by one
 * until one fails.
 */
#include "debugger/debugger_settings.h"

#include <array>
#include <map>
#include <utility>

#include "platform/text/utf16.h"

namespace bf = breakpoint_flags;

namespace {

constexpr uint32_t kMagic = 0xDB0101BD;

void PutWord(std::string& bytes, uint32_t nValue) {
  for (int nShift = 0; nShift < 32; nShift += 8) bytes += static_cast<char>((nValue >> nShift) & 0xFF);
}

void PutPlacement(std::string& bytes, const SDisplayPlacement& placement) {
  for (int32_t nValue : {placement.m_nX, placement.m_nY, placement.m_nWidth, placement.m_nHeight})
    PutWord(bytes, static_cast<uint32_t>(nValue));
}

bool GetWord(std::istream& in, uint32_t& nValue) {
  std::array<unsigned char, 4> bytes{};
  if (!in.read(reinterpret_cast<char*>(bytes.data()), bytes.size())) return false;
  // The top byte is widened to unsigned before its shift, because as a promoted int a byte of 0x80
  // or more would land on the sign bit.
  nValue = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
  return true;
}

bool GetPlacement(std::istream& in, SDisplayPlacement& placement) {
  for (int32_t* pValue : {&placement.m_nX, &placement.m_nY, &placement.m_nWidth, &placement.m_nHeight}) {
    uint32_t nValue = 0;
    if (!GetWord(in, nValue)) return false;
    *pValue = static_cast<int32_t>(nValue);
  }
  return true;
}

bool GetSettings(std::istream& in, SDebuggerSettings& settings) {
  std::array<uint32_t, 5> words{};
  for (uint32_t& nWord : words)
    if (!GetWord(in, nWord)) return false;
  settings.m_bErr = (words[0] & 1) != 0;
  settings.m_bSoftErr = (words[0] & 2) != 0;
  settings.m_bEnd = words[1] == 1;
  settings.m_bFlt = words[2] == 1;
  settings.m_bRun = words[3] == 1;
  // Read as signed, so 0xFFFFFFFF is -1 and falls back to view 0 just as 8 does.
  const auto nView = static_cast<int32_t>(words[4]);
  settings.m_nView = nView >= 0 && nView < kViewCount ? nView : 0;
  return GetPlacement(in, settings.m_main) && GetPlacement(in, settings.m_floating);
}

// The next record; false at the end mark or at damage.
bool GetRecord(std::istream& in, SBreakpoint& breakpoint) {
  uint32_t nLength = 0;
  uint32_t nFlags = 0;
  // The length counts the flag word but not itself. It is checked before the name's buffer is
  // made, so a damaged length cannot ask for gigabytes. The end mark 0 stops here too, being below
  // 4.
  if (!GetWord(in, nLength) || nLength < 4 || nLength > kMaxRecordLength || nLength % 2 != 0) return false;
  if (!GetWord(in, nFlags)) return false;
  // A length of 4 leaves an empty name; the record still succeeds and the caller skips it, so
  // reading goes on behind it.
  std::string name(nLength - 4, '\0');
  if (!in.read(name.data(), static_cast<std::streamsize>(name.size()))) return false;
  breakpoint.m_strFile = platform::FromUtf16(name, false);
  // Only the line and the enabled bit mean anything; a breakpoint is present.
  breakpoint.m_nFlags = (nFlags & (bf::kLineMask | bf::kEnabled)) | bf::kPresent;
  return true;
}

}  // namespace

std::string FormatDebuggerSettings(const SDebuggerSettings& settings, const std::vector<SBreakpoint>& breakpoints) {
  std::string bytes;
  PutWord(bytes, kMagic);
  PutWord(bytes, (settings.m_bErr ? 1u : 0u) | (settings.m_bSoftErr ? 2u : 0u));
  for (bool bOption : {settings.m_bEnd, settings.m_bFlt, settings.m_bRun}) PutWord(bytes, bOption ? 1 : 0);
  PutWord(bytes, static_cast<uint32_t>(settings.m_nView));
  PutPlacement(bytes, settings.m_main);
  PutPlacement(bytes, settings.m_floating);
  for (const SBreakpoint& breakpoint : breakpoints) {
    const std::string name = platform::ToUtf16Le(breakpoint.m_strFile);
    // A name of 4096 units gives 8192 + 4 = 8196 bytes, the longest that still goes in.
    if (name.empty() || name.size() + 4 > kMaxRecordLength) continue;
    PutWord(bytes, static_cast<uint32_t>(name.size() + 4));
    PutWord(bytes, breakpoint.m_nFlags);
    bytes += name;
  }
  PutWord(bytes, 0);
  return bytes;
}

bool ParseDebuggerSettings(std::istream& in, SDebuggerSettings& settings, std::vector<SBreakpoint>& breakpoints) {
  uint32_t nMagic = 0;
  SDebuggerSettings read;
  if (!GetWord(in, nMagic) || nMagic != kMagic || !GetSettings(in, read)) return false;
  // From here on the result is true, whatever the records hold.
  settings = read;
  breakpoints.clear();
  std::map<std::pair<std::wstring, int32_t>, size_t> byPlace;  // file and line -> index
  SBreakpoint breakpoint;
  while (GetRecord(in, breakpoint)) {
    if (breakpoint.m_strFile.empty()) continue;
    // The index stored is the one the breakpoint gets if its place is new. If the place is taken,
    // the older entry stays and receives the state bits: 0x10003 followed by 0x30003 on one line
    // becomes 0x30003.
    auto [it, bNew] = byPlace.emplace(std::pair(breakpoint.m_strFile, breakpoint.GetLine()), breakpoints.size());
    if (bNew)
      breakpoints.push_back(breakpoint);
    else
      breakpoints[it->second].m_nFlags |= breakpoint.m_nFlags & bf::kStateBits;
  }
  return true;
}
