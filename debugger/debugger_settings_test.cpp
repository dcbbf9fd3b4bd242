#include "debugger/debugger_settings.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

std::string Word(uint32_t nValue) {
  std::string bytes;
  for (int nShift = 0; nShift < 32; nShift += 8) bytes += static_cast<char>((nValue >> nShift) & 0xFF);
  return bytes;
}

std::string Utf16(const char* pszAscii) {
  std::string bytes;
  for (const char* p = pszAscii; *p; ++p) bytes += std::string{*p, '\0'};
  return bytes;
}

SDebuggerSettings SomeSettings() {
  SDebuggerSettings settings;
  settings.m_bSoftErr = true;
  settings.m_bFlt = true;
  settings.m_nView = 5;
  settings.m_main = {10, 20, 640, -480};
  settings.m_floating = {-1, 2, 300, 200};
  return settings;
}

// The options, view and placements of SomeSettings as bytes.
std::string SomeSettingsBytes() {
  std::string bytes = "\xBD\x01\x01\xDB" + Word(2) + Word(0) + Word(1) + Word(0) + Word(5);
  for (uint32_t nValue : {10u, 20u, 640u, uint32_t(-480), uint32_t(-1), 2u, 300u, 200u}) bytes += Word(nValue);
  return bytes;
}

// An enabled breakpoint on the first line and a disabled one on the third.
const std::vector<SBreakpoint> kTwoBreakpoints = {{L"a.mac", 0x30000}, {L"a.mac", 0x10002}};
const std::string kTwoRecords =
    Word(14) + Word(0x00030000) + Utf16("a.mac") + Word(14) + Word(0x00010002) + Utf16("a.mac");

bool Parse(const std::string& bytes, SDebuggerSettings& settings, std::vector<SBreakpoint>& breakpoints) {
  std::istringstream in(bytes);
  return ParseDebuggerSettings(in, settings, breakpoints);
}

TEST(DebuggerSettings, GoldenBytesAndBack) {
  const std::string expected = SomeSettingsBytes() + kTwoRecords + Word(0);
  ASSERT_EQ(FormatDebuggerSettings(SomeSettings(), kTwoBreakpoints), expected);

  SDebuggerSettings settings;
  std::vector<SBreakpoint> breakpoints = {{L"old", 0x30000}};
  ASSERT_TRUE(Parse(expected, settings, breakpoints));
  EXPECT_EQ(settings, SomeSettings());
  EXPECT_EQ(breakpoints, kTwoBreakpoints);

  // Names beyond the basic plane count two units each.
  const std::vector<SBreakpoint> wide = {{L"\U0001F600", 0x30001}};
  const std::string surrogates("\x3D\xD8\x00\xDE", 4);
  EXPECT_EQ(FormatDebuggerSettings({}, wide).substr(56), Word(8) + Word(0x30001) + surrogates + Word(0));
  ASSERT_TRUE(Parse(FormatDebuggerSettings({}, wide), settings, breakpoints));
  EXPECT_EQ(breakpoints, wide);
}

TEST(DebuggerSettings, OptionWordsAreReadAsTheyWereWritten) {
  // Word 0 gives two options by bits; the others count only as exactly 1;
  // a view out of range is the first.
  std::string bytes = "\xBD\x01\x01\xDB" + Word(0xFFFFFFFD) + Word(2) + Word(1) + Word(0x101) + Word(8);
  bytes += std::string(32, '\0') + Word(0);
  SDebuggerSettings settings = SomeSettings();
  std::vector<SBreakpoint> breakpoints;
  ASSERT_TRUE(Parse(bytes, settings, breakpoints));
  EXPECT_TRUE(settings.m_bErr);
  EXPECT_FALSE(settings.m_bSoftErr);
  EXPECT_FALSE(settings.m_bEnd);
  EXPECT_TRUE(settings.m_bFlt);
  EXPECT_FALSE(settings.m_bRun);
  EXPECT_EQ(settings.m_nView, 0);
  EXPECT_EQ(settings.m_main, SDisplayPlacement{});
}

// A damaged file keeps what was read before the damage; a file that is not
// ours, or whose fixed part is cut, changes nothing.
TEST(DebuggerSettings, DamageKeepsWhatCameBefore) {
  const std::string head = SomeSettingsBytes() + kTwoRecords;
  const std::string name = Utf16("b.mac");
  struct SCase {
    const char* m_pszWhat;
    std::string m_bytes;
    bool m_bLoaded;
    size_t m_nKept;  // of kTwoBreakpoints; old breakpoint kept when not loaded
  };
  const SCase cases[] = {
      {"no end mark", head, true, 2},
      {"cut in a length", head + Word(14).substr(0, 3), true, 2},
      {"cut in the flags", head + Word(14) + Word(0x30000).substr(0, 2), true, 2},
      {"cut in the name", head + Word(14) + Word(0x30000) + name.substr(0, 9), true, 2},
      {"cut inside the first record", SomeSettingsBytes() + kTwoRecords.substr(0, 12), true, 0},
      {"length lies about a long name", head + Word(0x7FFFFFF0) + Word(0x30000) + name + Word(0), true, 2},
      {"length beyond the bound", head + Word(kMaxRecordLength + 2) + Word(0x30000) + name + Word(0), true, 2},
      {"length odd", head + Word(13) + Word(0x30000) + name + Word(0), true, 2},
      {"length below a flag word", head + Word(2) + Word(0x30000) + Word(0), true, 2},
      {"length 0xFFFFFFFF", head + Word(0xFFFFFFFF) + Word(0), true, 2},
      {"wrong magic", "\xBD\x01\x01\xDC" + head.substr(4) + Word(0), false, 0},
      {"empty file", "", false, 0},
      {"cut in the placements", SomeSettingsBytes().substr(0, 50), false, 0},
  };
  for (const SCase& c : cases) {
    SDebuggerSettings settings;
    settings.m_bRun = true;
    const std::vector<SBreakpoint> old = {{L"old.mac", 0x30007}};
    std::vector<SBreakpoint> breakpoints = old;
    EXPECT_EQ(Parse(c.m_bytes, settings, breakpoints), c.m_bLoaded) << c.m_pszWhat;
    if (c.m_bLoaded) {
      EXPECT_EQ(settings, SomeSettings()) << c.m_pszWhat;
      EXPECT_EQ(breakpoints, std::vector<SBreakpoint>(kTwoBreakpoints.begin(), kTwoBreakpoints.begin() + c.m_nKept))
          << c.m_pszWhat;
    } else {
      EXPECT_TRUE(settings.m_bRun) << c.m_pszWhat;
      EXPECT_EQ(breakpoints, old) << c.m_pszWhat;
    }
  }
}

TEST(DebuggerSettings, RecordsAreCleanedAsTheyAreRead) {
  // Stray flag bits go and the present bit is set; an empty name is
  // skipped; a second record for one line of one file merges into the
  // first, but names differing in case are different files.
  const std::string bytes = SomeSettingsBytes() + Word(14) + Word(0xFFF00003) + Utf16("a.mac") + Word(4) +
                            Word(0x30000) + Word(14) + Word(0x00000003) + Utf16("A.mac") + Word(14) +
                            Word(0x00020003) + Utf16("A.mac") + Word(0);
  SDebuggerSettings settings;
  std::vector<SBreakpoint> breakpoints;
  ASSERT_TRUE(Parse(bytes, settings, breakpoints));
  EXPECT_EQ(breakpoints, (std::vector<SBreakpoint>{{L"a.mac", 0x10003}, {L"A.mac", 0x30003}}));
}

TEST(DebuggerSettings, NamesNoReaderWouldTakeAreLeftOut) {
  const std::vector<SBreakpoint> breakpoints = {
      {std::wstring(4097, L'x'), 0x30000}, {L"", 0x30000}, {L"a.mac", 0x30000}};
  EXPECT_EQ(FormatDebuggerSettings(SomeSettings(), breakpoints),
            SomeSettingsBytes() + Word(14) + Word(0x30000) + Utf16("a.mac") + Word(0));
}

}  // namespace
