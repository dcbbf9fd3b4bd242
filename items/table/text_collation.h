#pragma once

#include <string_view>

// Compares two texts in the German dictionary order, the same in every
// process locale: letters first by their base letter (accents and case set
// aside, ä as a, ß as ss), punctuation before digits before letters; then
// unaccented before accented; then, when case-sensitive, lower case before
// upper case. Returns < 0, 0 or > 0.
int CollateText(std::wstring_view a, std::wstring_view b, bool caseSensitive);
