#pragma once

#include <string>
#include <string_view>

// The text of a number: the shortest text that reads back to the same
// double, laid out as "%g" lays it out: 0.6 gives "0.6", 1e-7 gives "1e-07",
// 1e21 gives "1e+21", an integer below 10^17 all its digits. The whole
// program writes numbers through these two functions: the texts macros
// read, table cells, the files written from them, XML and the messages to
// peers, so that one number has one text. Texts with more digits (17, or
// "%.20lg") read back to the same double. Every NaN is "nan", whatever
// its sign bit.
std::wstring FormatNumber(double value);
// The same form appended to text, which keeps its memory.
void AppendNumber(double value, std::wstring& text);
// The texts printf gives a number that is not finite ("inf", "-nan",
// "INF", "nan(0x8)"), and so those of these functions, which the readers
// of written numbers (row text, XML) take back; the number parser of
// commands takes none of them. false for any other text.
bool ReadNonFiniteNumber(std::wstring_view text, double& value);
