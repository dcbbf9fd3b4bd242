/*
 * Checks the section parser against small texts, first by the cleaned lines it gives, then by the
 * header flags and the text written back from them.
 */
#include "items/file/section_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lines as "key" for ordinary lines and "[key]" for headers.
std::vector<std::wstring> Lines(std::wstring_view text) {
  std::vector<std::wstring> lines;
  // The ordinary line "[]" and a header with an empty key would print alike here, so the flags get
  // a test of their own.
  for (const SSectionLine& line : ParseSectionText(text))
    lines.push_back(line.m_nFlags ? L"[" + line.m_strKey + L"]" : line.m_strKey);
  return lines;
}

TEST(SectionText, CleansLinesAndFindsHeaders) {
  struct Case {
    const wchar_t* text;
    std::vector<std::wstring> lines;
  };
  // Unclosed or nameless brackets stay ordinary lines, and a block comment splits a line only when
  // it spans a break.
  const Case cases[] = {
      {L"  key =  value  // note", {L"key = value"}},
      {L"a\tb\t\t c", {L"a b c"}},
      {L"[ Name  extra ]", {L"[Name extra]"}},
      {L"[Name]after", {L"[Name]"}},
      {L"[]\r\n[ ]\r\n[x", {L"[]", L"[ ]", L"[x"}},
      {L"a = 1 /* x\r\ny */ b", {L"a = 1", L"b"}},
      {L"a /* x */ = 1", {L"a = 1"}},
      {L"/* lead */ key", {L"key"}},
      {L"a = 1 /* never closed\r\nb", {L"a = 1"}},
      {L"a/b // c", {L"a/b"}},
      // A line comment ends at a line feed as well as at a carriage return.
      {L"a // c\nb\n// d\nc", {L"a", L"b", L"c"}},
      {L"a /* x\ny */ b", {L"a", L"b"}},
      {L"a\r\rb\n\nc\r\n", {L"a", L"b", L"c"}},
      {L"\r\n  \t\r\n", {}},
      {L"pre\r\n[s]\r\nk=v", {L"pre", L"[s]", L"k=v"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.text), c.lines) << testing::PrintToString(std::wstring(c.text));
}

TEST(SectionText, HeaderFlagsTellNameLength) {
  std::vector<SSectionLine> lines = ParseSectionText(L"[plain]\n[Name extra]\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].m_nFlags, static_cast<uint32_t>(-1));
  // The length of "Name"; the key itself holds "Name extra".
  EXPECT_EQ(lines[1].m_nFlags, 4u);
  EXPECT_EQ(FormatSectionText(lines), L"[plain]\r\n[Name extra]\r\n");
}

}  // namespace
