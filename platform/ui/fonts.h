#pragma once

#include <string>
#include <vector>

namespace platform {

// The names of the installed font families as the font system reports them,
// in no particular order and possibly repeated.
std::vector<std::wstring> EnumerateFontFamilies();

}  // namespace platform
