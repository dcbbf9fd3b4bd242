/*
 * Turns colour and switch arguments into numbers. The table kColors feeds both sides of a colour
 * lookup: its names build the keyword table, and the position found there indexes the same rows
 * for the channel values. ParseColor takes the channel path as soon as the text holds a colon and
 * the name path otherwise. The keyword tables are function-local statics, built on first use and
 * kept from then on.
 */
#include "shell/items/argument_parsers.h"

#include <array>

#include "shell/core/keyword_table.h"
#include "shell/values/number_parser.h"

namespace {

struct SListColor {
  const wchar_t* m_pszName;
  uint8_t m_nRed, m_nGreen, m_nBlue;
};

// The row order is part of the command language, because a position is accepted in place of a
// name: "12" means HLRED. Moving a row changes what such macros get.
constexpr SListColor kColors[kColorCount] = {
    {L"BLACK", 0, 0, 0},       {L"BLUE", 0, 0, 128},        {L"GREEN", 0, 128, 0},    {L"CYAN", 0, 128, 128},
    {L"RED", 128, 0, 0},       {L"MAGENTA", 128, 0, 128},   {L"BROWN", 128, 128, 0},  {L"GRAY", 96, 96, 96},
    {L"HLGRAY", 192, 192, 192}, {L"HLBLUE", 0, 0, 255},     {L"HLGREEN", 0, 255, 0},  {L"HLCYAN", 0, 255, 255},
    {L"HLRED", 255, 0, 0},     {L"HLMAGENTA", 255, 0, 255}, {L"YELLOW", 255, 255, 0}, {L"WHITE", 255, 255, 255},
};

// The colour names, null-terminated.
const wchar_t* const* ColorNameList() {
  // The array has one element more than there are colours and starts zeroed, so its last entry
  // stays null and ends the list. It is static because callers keep pointers into it.
  static const auto names = [] {
    std::array<const wchar_t*, kColorCount + 1> list{};
    for (int i = 0; i < kColorCount; ++i) list[i] = kColors[i].m_pszName;
    return list;
  }();
  return names.data();
}

const KeywordTable& ColorNames() {
  static const KeywordTable table(ColorNameList());
  return table;
}

constexpr ColorRef MakeColor(uint32_t red, uint32_t green, uint32_t blue) { return red | green << 8 | blue << 16; }

// The range is checked while the value is still signed; after the cast, -1 would be a huge
// channel. The output is written on success alone.
bool ParseChannel(std::wstring_view text, uint32_t& channel) {
  int32_t value = 0;
  if (!ParseInteger(text, value) || value < 0 || value > 255) return false;
  channel = static_cast<uint32_t>(value);
  return true;
}

// The position is the switch value itself, so Off must stay first (0) and On second (1).
const wchar_t* const kOnOffWords[] = {L"Off", L"On", nullptr};

}  // namespace

std::span<const wchar_t* const> ColorWords() { return {ColorNameList(), kColorCount}; }

int FindColorIndex(std::wstring_view text) { return ColorNames().Lookup(text, true); }

ColorRef GetListColor(int index) {
  if (index < 0 || index >= kColorCount) return 0;
  const SListColor& c = kColors[index];
  return MakeColor(c.m_nRed, c.m_nGreen, c.m_nBlue);
}

bool ParseColor(std::wstring_view text, ColorRef& color) {
  // One colon rules out the name path for good: "1:2" fails here and is not looked up as a name.
  const size_t nFirst = text.find(L':');
  if (nFirst == std::wstring_view::npos) {
    const int index = FindColorIndex(text);
    if (index < 0) return false;
    color = GetListColor(index);
    return true;
  }
  const size_t nSecond = text.find(L':', nFirst + 1);
  if (nSecond == std::wstring_view::npos) return false;
  // The channels are collected in locals so that a bad last part, as in "0:0:256", leaves the
  // caller's colour as it was.
  uint32_t red = 0, green = 0, blue = 0;
  if (!ParseChannel(text.substr(0, nFirst), red) || !ParseChannel(text.substr(nFirst + 1, nSecond - nFirst - 1), green) ||
      !ParseChannel(text.substr(nSecond + 1), blue))
    return false;
  color = MakeColor(red, green, blue);
  return true;
}

std::span<const wchar_t* const> OnOffWords() { return ListWords(kOnOffWords); }

int FindOnOffIndex(std::wstring_view text) {
  static const KeywordTable table(kOnOffWords);
  return table.Lookup(text, true);
}

void ParseOnOff(std::wstring_view text, int32_t& value) {
  const int index = FindOnOffIndex(text);
  if (index >= 0) value = index;
}
