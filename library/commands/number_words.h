#pragma once

#include <cstdint>
#include <string>

// Integers in English words: "twenty-one", "three hundred fourty-five",
// "two millions five hundred thousand" (no "and", plural millions and
// billions, as macros have always seen them).

// The words of 0 to 99; false with the text unchanged for any other n.
bool SpellBelowHundred(int32_t n, std::wstring& text);
// The words of 0 to 2147483647; false with the text unchanged for a negative n.
bool SpellNumber(int32_t n, std::wstring& text);
