/*
 * Turns the arguments of the display's layout commands into edits of a cell array, and layout
 * values back into text for macros. Weights are relative: a row stores the running share at which
 * it ends, a two-pane cell the share of its left pane. A command that fails returns its code
 * before any cell is written.
 */
#include "display_items/display_layout_edits.h"

#include <cwctype>
#include <vector>

#include "shell/core/return_codes.h"
#include "shell/language/command_words.h"
#include "shell/values/number_parser.h"
#include "shell/values/number_text.h"

namespace {

// The code naming word n, argument n + 1 (64 + n up to the thirtieth, then 4).
int32_t ArgumentCode(size_t n) {
  // n counts from 0, so word 2 gives kThirdArgumentInvalid.
  const int32_t nCode = rc::kFirstArgumentInvalid + static_cast<int32_t>(n);
  return nCode <= rc::kThirtiethArgumentInvalid ? nCode : rc::kInvalidArgument;
}

// The weight in word i (argument i + 1): 1 when missing; false when it does
// not parse or is negative.
bool ReadWeight(std::span<const CommandWord> words, size_t i, double& dWeight) {
  dWeight = 1.0;
  if (i >= words.size()) return true;
  return ParseNumber(words[i].m_strText, dWeight) && dWeight >= 0.0;
}

}  // namespace

int32_t SetRowHeights(std::span<SGraphCell> cells, std::span<const CommandWord> words) {
  std::vector<double> weights(cells.size());
  double dSum = 0.0;
  // The cells set the count: missing words weigh 1, and words beyond the last cell are not looked
  // at.
  for (size_t i = 0; i < cells.size(); ++i) {
    if (!ReadWeight(words, i + 2, weights[i])) return ArgumentCode(i + 2);
    dSum += weights[i];
  }
  if (cells.empty() || !(dSum > 0.0)) return rc::kSumOfHeightsNotPositive;
  double dEnd = 0.0;
  for (size_t i = 0; i < cells.size(); ++i) {
    dEnd += weights[i];
    // Dividing the running sum, instead of adding up rounded shares, makes the last row end at
    // exactly 1. Weights 1 and 3 on three cells sum to 5 and give 0.2, 0.8 and 1.
    cells[i].m_dRowEnd = dEnd / dSum;
  }
  return 0;
}

int32_t SetPaneSplit(std::span<SGraphCell> cells, std::span<const CommandWord> words) {
  if (words.size() < 3) return rc::kTooFewArguments;
  double dLeft = 1.0, dRight = 1.0;
  // The weights are checked before the cell, so a line with both wrong reports the weight.
  if (!ReadWeight(words, 3, dLeft)) return rc::kFourthArgumentInvalid;
  if (!ReadWeight(words, 4, dRight)) return rc::kFifthArgumentInvalid;
  if (!(dLeft + dRight > 0.0)) return rc::kInvalidDisplayWidth;
  // With both weights missing the split is 0.5; a lone 3 gives 3 / (3 + 1) = 0.75.
  const double dSplit = dLeft / (dLeft + dRight);
  int32_t nCell = 0;
  if (!ParseInteger(words[2].m_strText, nCell)) {
    for (SGraphCell& cell : cells)
      if (cell.m_nKind == SGraphCell::kTwoPanes) cell.m_dPaneSplit = dSplit;
    return 0;
  }
  // The range tests come first, which keeps the lookup of the kind inside the span.
  if (nCell < 0 || static_cast<size_t>(nCell) >= cells.size() ||
      cells[static_cast<size_t>(nCell)].m_nKind != SGraphCell::kTwoPanes)
    return rc::kThirdArgumentInvalid;
  cells[static_cast<size_t>(nCell)].m_dPaneSplit = dSplit;
  return 0;
}

std::wstring LayoutColumnsText(std::span<const SGraphCell> cells) {
  std::wstring text;
  for (const SGraphCell& cell : cells) text += cell.m_nKind == SGraphCell::kTwoPanes ? L"2 " : L"1 ";
  return text;
}

std::wstring DialogAlignText(int32_t nAlign) {
  // The numbers match the kDialog constants of SDisplayLayout and must stay in step with them.
  switch (nAlign) {
    case 0: return L"Above";
    case 16: return L"Below";
    case 32: return L"Left";
    case 64: return L"Right";
    default: return L"*";
  }
}

int32_t DialogAlignOfLetter(wchar_t cLetter) {
  switch (std::towupper(cLetter)) {
    case L'A': return 0;
    case L'B': return 16;
    case L'L': return 32;
    case L'R': return 64;
    default: return -1;
  }
}

std::wstring RowSharesText(std::span<const double> heights) {
  double dSum = 0.0;
  for (double dHeight : heights) dSum += dHeight;
  std::wstring text;
  for (double dHeight : heights) {
    // These are single shares, not the running ends that SetRowHeights stores.
    AppendNumber(dSum > 0.0 ? dHeight / dSum : 0.0, text);
    text += L' ';
  }
  return text;
}

std::wstring PaneSharesText(std::span<const SPaneWidths> rows) {
  std::wstring text;
  for (const SPaneWidths& row : rows) {
    const double dSum = row.m_dLeft + row.m_dRight;
    // A one-graph row still writes its 0, so the position in the text stays the row number.
    AppendNumber(row.m_bTwoPanes && dSum > 0.0 ? row.m_dLeft / dSum : 0.0, text);
    text += L' ';
  }
  return text;
}
