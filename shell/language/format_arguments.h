#pragma once

#include <span>
#include <string>

#include "shell/language/command_words.h"

// The printf-like formatter of FORMAT, NUM, WRITE and of table and display
// formats. Conversions: %s text; %f %g numbers; %d %x %X integers (truncated);
// %h a duration in seconds as h:mm:ss; %% %n %T %t a percent sign, newline,
// tab and eight blanks. Flags: "-", a width, "." and a precision, "l".
// Numeric results use cDecimal for their point. Each conversion takes the
// next argument; in single-value mode there is exactly one, dValue. The
// format is interpreted by this code, never handed to printf, and widths and
// precisions are capped; a number is printed as the conversion asks, every
// digit that its precision asks for included ("%.20lg" of 0.1 gives
// 0.10000000000000000555).
//
// False with the return code: 116 no format; 117 format ends inside a
// conversion; 118 more than one dot; 119 more than one "l"; 120 bad
// conversion letter; 121 no argument left; 122 an argument is not a number;
// 123 the same for %h, or %h flags that are no integer.
bool FormatArguments(std::span<const CommandWord> args, const wchar_t* pszFormat, std::wstring& out, int& code,
                     bool bSingleValue = false, double dValue = 0, wchar_t cDecimal = L'.');
