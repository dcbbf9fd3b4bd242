#pragma once

#include <string>
#include <string_view>

// Strips blanks and control characters (all characters below 33) at both ends.
void TrimBlanks(std::wstring& text);
std::wstring_view TrimBlanks(std::wstring_view text);
