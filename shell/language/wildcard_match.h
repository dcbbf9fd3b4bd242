#pragma once

#include <string_view>

// True when the text matches the pattern: ? stands for any one character,
// * for any run of characters. Case-insensitive unless bCaseSensitive. Takes
// time proportional to pattern times text at worst, never exponential.
bool WildcardMatch(std::wstring_view pattern, std::wstring_view text, bool bCaseSensitive);
