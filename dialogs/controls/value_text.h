#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dialogs {

// Up to values.size() numbers separated by blanks, read from the start of
// the text as "%lg" reads them; stops at the first that does not read.
// The count read; the fields not read keep their values.
size_t ScanNumbers(std::wstring_view text, std::span<double> values);
// A variable's text as a number or an integer of the shell's number
// rules; none when it does not parse.
std::optional<double> ParseValue(std::wstring_view text);
std::optional<int> ParseIndex(std::wstring_view text);

// A port value shown through a format: the format when it holds exactly
// one number conversion (and nothing that takes another argument), else
// the value as every number for macros is written (FormatNumber).
std::wstring FormatPortValue(std::wstring_view format, double value);

}  // namespace dialogs
