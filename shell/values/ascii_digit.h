#pragma once

// 0 to 9 only: numbers in macro texts are ASCII whatever the locale says.
inline bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
