#pragma once

#include <functional>
#include <string>
#include <vector>

// The installed font families: full names, sorted by code unit, no
// duplicates, no vertical ("@") faces. Read-only once known; any thread may
// read them.
const std::vector<std::wstring>& FontFamilyNames();

// Applies those rules to the names the font system enumerated and keeps the result.
void SetFontFamilyNames(std::vector<std::wstring> enumerated);

// Where the names come from: asked once, when they are first read, so that a
// run that never reads them never loads the font system.
void SetFontFamilySource(std::function<std::vector<std::wstring>()> enumerate);
