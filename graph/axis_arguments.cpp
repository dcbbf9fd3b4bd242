/*
 * Turns the words of axis and frame commands into fixed arrays of numbers, one slot per argument.
 * Small helpers fetch a word by position and convert it, and a missing word gives -1 or the
 * caller's fallback, so a short command still fills each slot. Placement words are looked up in a
 * list whose index then picks a side set from a parallel array. No error is reported: a placement
 * word that is not known gives the same -1 as one left out.
 */
#include "graph/axis_arguments.h"

#include "graph/graph_sides.h"
#include "shell/core/keyword_table.h"
#include "shell/items/argument_parsers.h"
#include "shell/values/number_parser.h"

namespace {

// The order of the words is tied to the flag arrays below, entry by entry; the null ends the list
// and has no flag.
const wchar_t* const kXPlacements[] = {L"Off", L"Above", L"Below", L"Both", nullptr};
const wchar_t* const kSidePlacements[] = {L"Off", L"Left", L"Right", L"Both", nullptr};
const wchar_t* const kFrameSides[] = {L"Off", L"X", L"Y", L"Both", nullptr};

// The placements of the words Off, one side, the other side, Both.
constexpr SideSet kXFlags[] = {0, kSideTop, kSideBottom, kXSides};
constexpr SideSet kYFlags[] = {0, kSideLeft, kSideRight, kYSides};
constexpr SideSet kZFlags[] = {0, kSideZLeft, kSideZRight, kZSides};

// The text of word n, or null when there is no such word.
const std::wstring* WordAt(std::span<const CommandWord> words, size_t n) {
  return n < words.size() ? &words[n].m_strText : nullptr;
}

int32_t PlacementOf(std::span<const CommandWord> words, size_t n, wchar_t cAxis) {
  const std::wstring* text = WordAt(words, n);
  return text ? ParseAxisPlacement(*text, cAxis) : -1;
}

int32_t ColorIndexOf(std::span<const CommandWord> words, size_t n) {
  const std::wstring* text = WordAt(words, n);
  return text ? FindColorIndex(*text) : -1;
}

int32_t OnOffOf(std::span<const CommandWord> words, size_t n) {
  const std::wstring* text = WordAt(words, n);
  return text ? FindOnOffIndex(*text) : -1;
}

// The parsed value counts only when the parser accepts the word, so a refused text gives the
// fallback and not a partial number.
int32_t IntegerOf(std::span<const CommandWord> words, size_t n, int32_t nFallback) {
  const std::wstring* text = WordAt(words, n);
  int32_t value = 0;
  return text && ParseInteger(*text, value) ? value : nFallback;
}

}  // namespace

std::span<const wchar_t* const> AxisSideWords() { return ListWords(kSidePlacements); }
std::span<const wchar_t* const> FrameSideWords() { return ListWords(kFrameSides); }

// Returns a side set, or -1 for an unknown word or axis letter. For 'Y', "Right" has index 2 and
// gives kSideRight, while "Off" gives 0, a valid answer that callers must keep apart from -1. The
// letter must be a capital.
int ParseAxisPlacement(std::wstring_view text, wchar_t cAxis) {
  static const KeywordTable xWords(kXPlacements);
  static const KeywordTable sideWords(kSidePlacements);
  const SideSet* flags = nullptr;
  const KeywordTable* table = &sideWords;
  switch (cAxis) {
    case L'X':
      flags = kXFlags;
      table = &xWords;
      break;
    case L'Y':
      flags = kYFlags;
      break;
    case L'Z':
      flags = kZFlags;
      break;
    default:
      return -1;
  }
  const int32_t index = table->Lookup(text, true);
  return index < 0 ? -1 : static_cast<int>(flags[index]);
}

// Words and slots do not share an index: words 2 and 6 are not read, so word 3 fills slot 2 and
// word 7 fills slot 5.
void ParseAxisArguments(std::span<const CommandWord> words, std::array<int32_t, 10>& values) {
  values[0] = PlacementOf(words, 0, L'X');
  values[1] = PlacementOf(words, 1, L'Y');
  values[2] = ColorIndexOf(words, 3);
  values[3] = PlacementOf(words, 4, L'X');
  values[4] = PlacementOf(words, 5, L'Y');
  values[5] = ColorIndexOf(words, 7);
  values[6] = OnOffOf(words, 8);
  values[7] = OnOffOf(words, 9);
  values[8] = IntegerOf(words, 10, -1);
  values[9] = IntegerOf(words, 11, -1);
}

void ParseFrameArguments(std::span<const CommandWord> words, std::array<int32_t, 9>& values) {
  static const KeywordTable frameSides(kFrameSides);
  values[0] = PlacementOf(words, 0, L'X');
  values[1] = PlacementOf(words, 1, L'Y');
  values[2] = ColorIndexOf(words, 2);
  const std::wstring* side = WordAt(words, 3);
  // This slot holds the index of the word, 0 to 3, and not a side set as slots 0 and 1 do.
  values[3] = side ? frameSides.Lookup(*side, true) : -1;
  values[4] = ColorIndexOf(words, 4);
  for (size_t n = 5; n <= 6; ++n) {
    const int32_t width = IntegerOf(words, n, -1);
    // Widths from 0 to 32 are kept; 33 or a negative number becomes -1, as if the word were
    // missing.
    values[n] = width >= 0 && width <= 32 ? width : -1;
  }
  // The fallback is 0 here, so a missing word cannot be told from a typed 0.
  values[7] = IntegerOf(words, 7, 0);
  values[8] = IntegerOf(words, 8, 0);
}
