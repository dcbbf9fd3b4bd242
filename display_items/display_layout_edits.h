#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "graph/graph_cell.h"

struct CommandWord;

// The DISPLAY command's edits of a layout copy and the texts its attributes
// read from one. Words are the command's: 0 the item, 1 the keyword, the
// arguments from 2 on.

// Height w0 w1 ...: the row ends from the cells' weights (1 when missing).
// 0, the code of a bad or negative weight, or 199 when the weights add up to
// nothing.
int32_t SetRowHeights(std::span<SGraphCell> cells, std::span<const CommandWord> words);
// Width cell|* [w1 [w2]]: the split w1 / (w1 + w2) of one two-pane cell, or
// of every two-pane cell when the cell is no integer.
int32_t SetPaneSplit(std::span<SGraphCell> cells, std::span<const CommandWord> words);

// "1 2 1 ": per row 2 for two panes, else 1, each with a blank.
std::wstring LayoutColumnsText(std::span<const SGraphCell> cells);
// "Above", "Below", "Left", "Right" for the dialog alignments 0, 16, 32, 64;
// "*" for any other.
std::wstring DialogAlignText(int32_t nAlign);
// The dialog alignment of the letter A, B, L or R (either case); -1 for another.
int32_t DialogAlignOfLetter(wchar_t cLetter);
// Each row's share of the sum as numbers for macros (FormatNumber), each
// followed by a blank (0 each when the sum is 0).
std::wstring RowSharesText(std::span<const double> heights);
// Per row the left pane's share of both widths as a number for macros
// (FormatNumber) and a blank, 0 for one-graph rows.
struct SPaneWidths {
  double m_dLeft = 0.0;
  double m_dRight = 0.0;
  bool m_bTwoPanes = false;
};
std::wstring PaneSharesText(std::span<const SPaneWidths> rows);
