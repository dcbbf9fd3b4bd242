#pragma once

#include <string>
#include <string_view>

// A path written in a macro as the system takes it: backslashes count as
// separators, the text goes out as UTF-8.
std::string ToSystemPath(std::wstring_view path);
