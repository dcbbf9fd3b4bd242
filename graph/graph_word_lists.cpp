/*
 * Turns words of the GRAPH command into positions. Each list wraps a null-terminated array of
 * words that lives as long as the program, and its accessor builds it on the first call and
 * returns the same object afterwards. The plot kinds have no array of their own: their words are
 * joined from PlotKinds(), and FindPlotType walks the same kinds again to turn a position in the
 * joined list back into a type.
 */
#include "graph/graph_word_lists.h"

#include <algorithm>
#include <vector>

#include "graph/plot_kind.h"

CGraphWordList::CGraphWordList(const wchar_t* const* ppszWords) : m_table(ppszWords) {
  // Counting stops at the null pointer, so the array must end in one. The span keeps the pointer
  // without copying, so the array must outlive the list.
  size_t nCount = 0;
  while (ppszWords[nCount]) ++nCount;
  m_words = {ppszWords, nCount};
}

int32_t CGraphWordList::Find(std::wstring_view word) const {
  // Up to three digits count as a position, which keeps n at 999 or less. Longer numbers and
  // signed ones such as "-1" are looked up as words.
  const bool bDigits = !word.empty() && word.size() < 4 &&
                       std::all_of(word.begin(), word.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
  if (!bDigits) return m_table.Lookup(word, true);
  size_t n = 0;
  for (const wchar_t c : word) n = n * 10 + static_cast<size_t>(c - L'0');
  // A position past the end gives -1 and is not retried as an abbreviation.
  return n < m_words.size() ? static_cast<int32_t>(n) : -1;
}

namespace {

const wchar_t* const kLineStyles[] = {L"Lines", L"Points", L"Area", L"Steps", L"None", nullptr};
const wchar_t* const kPenStyles[] = {L"Solid", L"Dash", L"Dot", nullptr};
const wchar_t* const kSymbols[] = {L"None", L"Square", L"Triangle", L"Circle", L"Cross", L"Diamond", nullptr};
const wchar_t* const kCursorsShown[] = {L"Off", L"1", L"2", L"Both", nullptr};
const wchar_t* const kCursorStyles[] = {L"Cross",     L"Crosshair",      L"HBar",     L"VBar",      L"HBarCross",
                                        L"VBarCross", L"RangeSelection", L"Harmonic", L"YHarmonic", nullptr};
const wchar_t* const kCursorRanges[] = {L"Range", L"View", L"None", nullptr};
// The order differs from kCursorStyles: "Cross" is 4 here and 0 there, so positions must not be
// carried from one list to the other.
const wchar_t* const kPlayCursorStyles[] = {L"VBar", L"HBar", L"VBarCross", L"HBarCross", L"Cross", L"Crosshair",
                                            nullptr};

}  // namespace

const CGraphWordList& GraphPlotKindWords() {
  // Static because the list below points into this vector's storage.
  static const std::vector<const wchar_t*> words = [] {
    std::vector<const wchar_t*> all;
    for (const CPlotKind* kind : PlotKinds()) all.insert(all.end(), kind->Words().begin(), kind->Words().end());
    all.push_back(nullptr);
    return all;
  }();
  static const CGraphWordList list(words.data());
  return list;
}

int32_t FindPlotType(std::wstring_view word) {
  int32_t n = GraphPlotKindWords().Find(word);
  if (n < 0) return -1;
  // Each kind passed takes its word count off n. If the first kind has two words, position 3
  // becomes 1, the second word of the next kind.
  for (const CPlotKind* kind : PlotKinds()) {
    const auto count = static_cast<int32_t>(kind->Words().size());
    if (n < count) return kind->Type();
    n -= count;
  }
  return -1;
}

const CGraphWordList& GraphLineStyleWords() {
  static const CGraphWordList list(kLineStyles);
  return list;
}

const CGraphWordList& GraphPenStyleWords() {
  static const CGraphWordList list(kPenStyles);
  return list;
}

const CGraphWordList& GraphSymbolWords() {
  static const CGraphWordList list(kSymbols);
  return list;
}

const CGraphWordList& GraphCursorShownWords() {
  static const CGraphWordList list(kCursorsShown);
  return list;
}

const CGraphWordList& GraphCursorStyleWords() {
  static const CGraphWordList list(kCursorStyles);
  return list;
}

const CGraphWordList& GraphCursorRangeWords() {
  static const CGraphWordList list(kCursorRanges);
  return list;
}

const CGraphWordList& GraphPlayCursorStyleWords() {
  static const CGraphWordList list(kPlayCursorStyles);
  return list;
}
