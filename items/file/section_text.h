#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One line of an INI-like section file as the FILE item keeps it: the
// cleaned text of an ordinary line, or a header's name (with one blank and
// its value when it has one).
struct SSectionLine {
  std::wstring m_strKey;
  uint32_t m_nFlags = 0;  // 0 ordinary line; -1 header without value; else the name's length
};

// Splits a decoded section file into lines: blanks and tabs collapse to one
// blank, "//" comments run to the end of the line, "/* */" comments count
// as a blank (or end the line when they span a line break), trailing blanks
// go and empty lines are dropped; "[name value]" lines become headers.
std::vector<SSectionLine> ParseSectionText(std::wstring_view text);

// "[", name, optional blank and value, "]" (text behind it ignored): true
// with the trimmed name and value; false for other lines and an empty name.
bool ParseSectionHeader(std::wstring_view line, std::wstring& name, std::wstring& value);

// The lines as a file text, a header as "[key]", each line ended by CR LF.
std::wstring FormatSectionText(const std::vector<SSectionLine>& lines);
