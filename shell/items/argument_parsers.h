#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Parsers of the switch and colour arguments of item commands. Words are
// matched case-insensitively by their shortest completion, and a word's
// position in its list is accepted in its place.

// A Windows-style colour value: red + green * 256 + blue * 65536.
using ColorRef = uint32_t;

inline constexpr int kColorCount = 16;

// BLACK BLUE ... WHITE: the colour names in list order.
std::span<const wchar_t* const> ColorWords();
// The position of a colour name (BLACK .. WHITE) in the colour list, or -1.
int FindColorIndex(std::wstring_view text);
// The colour at that position of the colour list; black outside 0 .. 15.
ColorRef GetListColor(int index);

// "red:green:blue" (each an integer expression from 0 to 255; the text is
// split at its first two colons) or a colour name. True and the colour, or
// false with the colour unchanged.
bool ParseColor(std::wstring_view text, ColorRef& color);

// Off On: the switch words.
std::span<const wchar_t* const> OnOffWords();
// "Off" is 0 and "On" 1; any other text leaves the value unchanged.
void ParseOnOff(std::wstring_view text, int32_t& value);
// The same as a position: 0, 1, or -1 for any other text.
int FindOnOffIndex(std::wstring_view text);
