#pragma once

#include <string>

// Numbers in texts made for macros: the shortest text that reads back to the
// same double, laid out as "%g" lays it out: 0.6 gives "0.6", 1e-7 gives
// "1e-07", 1e21 gives "1e+21", an integer below 10^17 all its digits. The
// whole program formats numbers for macros through these two functions.
std::wstring FormatNumber(double value);
// The same form appended to text, which keeps its memory.
void AppendNumber(double value, std::wstring& text);

// Numbers kept as data: table cells, the files written from them and the
// messages to peers hold 17 significant digits ("%.17g": 0.1 gives
// "0.10000000000000001"), the form their readers have always had.
std::wstring FormatStoredNumber(double value);
