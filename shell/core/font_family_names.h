#pragma once

#include <string>
#include <vector>

// The installed font families: full names, sorted by code unit, no
// duplicates, no vertical ("@") faces. Filled once at start-up, then read-only.
const std::vector<std::wstring>& FontFamilyNames();

// Applies those rules to the names the font system enumerated and keeps the result.
void SetFontFamilyNames(std::vector<std::wstring> enumerated);
