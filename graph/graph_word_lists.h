#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "shell/core/keyword_table.h"

// The placement and grid words of the axes are those of graph/axis_arguments.h.

// A word list of the GRAPH item command: looked up case-insensitively, an
// abbreviation selecting the shortest word that begins with it, and a
// number 0..n-1 selecting the word at that position. A plain number is a
// position first, so "3" is the fourth plot kind, not "3DSpectrogram".
class CGraphWordList {
 public:
  explicit CGraphWordList(const wchar_t* const* ppszWords);
  CGraphWordList(const CGraphWordList&) = delete;
  CGraphWordList& operator=(const CGraphWordList&) = delete;

  // The word's position, or -1.
  int32_t Find(std::wstring_view word) const;
  std::span<const wchar_t* const> Words() const { return m_words; }

 private:
  KeywordTable m_table;
  std::span<const wchar_t* const> m_words;
};

// The words of the plot kinds, "XYPlot" "Function" "Spectrogram" ..., in
// the order of the table of kinds.
const CGraphWordList& GraphPlotKindWords();
// The plot type id of a kind word (number fallback), or -1.
int32_t FindPlotType(std::wstring_view word);

// "Lines" "Points" "Area" "Steps" "None".
const CGraphWordList& GraphLineStyleWords();
// "Solid" "Dash" "Dot": the pen styles 0..2.
const CGraphWordList& GraphPenStyleWords();
// "None" "Square" "Triangle" "Circle" "Cross" "Diamond": symbols 0..5.
const CGraphWordList& GraphSymbolWords();

// "Off" "1" "2" "Both": which measuring cursors are shown.
const CGraphWordList& GraphCursorShownWords();
// "Cross" "Crosshair" ... "YHarmonic": cursor styles 0..8.
const CGraphWordList& GraphCursorStyleWords();
// "Range" "View" "None": cursor clamps 1, 2, 0 by position.
const CGraphWordList& GraphCursorRangeWords();
// "VBar" "HBar" "VBarCross" "HBarCross" "Cross" "Crosshair": play-cursor styles 0..5.
const CGraphWordList& GraphPlayCursorStyleWords();
