#pragma once

#include <string>

// Numbers in texts made for macros: the round-trip form with at most 17
// significant digits ("%.17g"): 0.1 gives "0.10000000000000001", 3 gives "3",
// 1e300 gives "1.0000000000000001e+300". The whole program formats numbers
// for macros through these two functions.
std::wstring FormatNumber(double value);
// The same form appended to text, which keeps its memory.
void AppendNumber(double value, std::wstring& text);
