/*
 * Tests the layout edits and texts on small cell arrays built by hand, with each command written
 * as a line of words. Failing commands are checked for their code, and the row heights also for
 * leaving the cells as they were.
 */
#include "display_items/display_layout_edits.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "shell/core/return_codes.h"
#include "shell/language/command_words.h"

namespace {

std::vector<CommandWord> Words(const std::wstring& line) {
  std::vector<CommandWord> words;
  std::wistringstream stream(line);
  // Splits at white space only and marks each word plain. The item and keyword must still be
  // written, since the functions under test count arguments from word 2.
  for (std::wstring word; stream >> word;) words.push_back({CommandWord::kPlain, word});
  return words;
}

std::vector<SGraphCell> Cells(std::initializer_list<SGraphCell::Kind> kinds) {
  std::vector<SGraphCell> cells;
  // Each row end starts at 1.0, the value the failure test looks for; the pane split keeps its
  // default.
  for (SGraphCell::Kind kind : kinds) cells.push_back({1.0, kind});
  return cells;
}

TEST(SetRowHeights, WeightsBecomeRowEnds) {
  std::vector<SGraphCell> two = Cells({SGraphCell::kOneGraph, SGraphCell::kOneGraph});
  ASSERT_EQ(SetRowHeights(two, Words(L"d Height 1 3")), 0);
  EXPECT_DOUBLE_EQ(two[0].m_dRowEnd, 0.25);
  EXPECT_DOUBLE_EQ(two[1].m_dRowEnd, 1.0);
  std::vector<SGraphCell> three = Cells({SGraphCell::kOneGraph, SGraphCell::kOneGraph, SGraphCell::kOneGraph});
  // The third weight is missing and counts as 1, so the sum is 5 and the ends are 1/5, 4/5 and
  // 5/5.
  ASSERT_EQ(SetRowHeights(three, Words(L"d Height 1 3")), 0);
  EXPECT_DOUBLE_EQ(three[0].m_dRowEnd, 0.2);
  EXPECT_DOUBLE_EQ(three[1].m_dRowEnd, 0.8);
  EXPECT_DOUBLE_EQ(three[2].m_dRowEnd, 1.0);
}

TEST(SetRowHeights, BadWeightsLeaveTheCells) {
  std::vector<SGraphCell> cells = Cells({SGraphCell::kOneGraph, SGraphCell::kOneGraph});
  EXPECT_EQ(SetRowHeights(cells, Words(L"d Height 0 0")), rc::kSumOfHeightsNotPositive);
  EXPECT_EQ(SetRowHeights(cells, Words(L"d Height -1")), rc::kThirdArgumentInvalid);
  // The first weight is good here, so this also shows that nothing is written before all the words
  // are read.
  EXPECT_EQ(SetRowHeights(cells, Words(L"d Height 1 x")), rc::kFourthArgumentInvalid);
  EXPECT_EQ(SetRowHeights({}, Words(L"d Height 1")), rc::kSumOfHeightsNotPositive);
  EXPECT_DOUBLE_EQ(cells[0].m_dRowEnd, 1.0);
}

TEST(SetPaneSplit, OneCellOrAll) {
  std::vector<SGraphCell> cells = Cells({SGraphCell::kOneGraph, SGraphCell::kTwoPanes, SGraphCell::kTwoPanes});
  ASSERT_EQ(SetPaneSplit(cells, Words(L"d Width * 2 1")), 0);
  EXPECT_DOUBLE_EQ(cells[1].m_dPaneSplit, 2.0 / 3);
  EXPECT_DOUBLE_EQ(cells[2].m_dPaneSplit, 2.0 / 3);
  // The one-graph cell is passed over without an error when all cells are addressed.
  EXPECT_DOUBLE_EQ(cells[0].m_dPaneSplit, 0.0);
  ASSERT_EQ(SetPaneSplit(cells, Words(L"d Width 2 1 3")), 0);
  EXPECT_DOUBLE_EQ(cells[2].m_dPaneSplit, 0.25);
  // Cell 1 still has its split from the first command, as the second addressed cell 2 alone.
  EXPECT_DOUBLE_EQ(cells[1].m_dPaneSplit, 2.0 / 3);
  EXPECT_EQ(SetPaneSplit(cells, Words(L"d Width 0 1 1")), rc::kThirdArgumentInvalid);  // one-graph cell
  // Cell 3 is one past the end. The missing weights count as 1 and pass, which leaves the cell as
  // the fault reported.
  EXPECT_EQ(SetPaneSplit(cells, Words(L"d Width 3")), rc::kThirdArgumentInvalid);
  EXPECT_EQ(SetPaneSplit(cells, Words(L"d Width * 0 0")), rc::kInvalidDisplayWidth);
  EXPECT_EQ(SetPaneSplit(cells, Words(L"d Width * -1")), rc::kFourthArgumentInvalid);
  EXPECT_EQ(SetPaneSplit(cells, Words(L"d Width * 1 x")), rc::kFifthArgumentInvalid);
  EXPECT_EQ(SetPaneSplit(cells, Words(L"d Width")), rc::kTooFewArguments);
}

TEST(LayoutTexts, ColumnsAlignAndShares) {
  EXPECT_EQ(LayoutColumnsText(Cells({SGraphCell::kOneGraph, SGraphCell::kTwoPanes})), L"1 2 ");
  EXPECT_EQ(DialogAlignText(16), L"Below");
  EXPECT_EQ(DialogAlignText(8), L"*");
  EXPECT_EQ(DialogAlignOfLetter(L'r'), 64);
  EXPECT_EQ(DialogAlignOfLetter(L'T'), -1);
  // The heights sum to 400, so the shares are 100/400 and 300/400.
  const double heights[] = {100, 300};
  EXPECT_EQ(RowSharesText(heights), L"0.25 0.75 ");
  const double fifths[] = {300, 200};
  EXPECT_EQ(RowSharesText(fifths), L"0.6 0.4 ");  // as macros write numbers
  // The first row would have a share of 200/200 = 1 but has one pane, so it reads 0. The others
  // give 100/400, 300/500 and 100/300, the last showing how many digits are written.
  const SPaneWidths rows[] = {{200, 0, false}, {100, 300, true}, {300, 200, true}, {100, 200, true}};
  EXPECT_EQ(PaneSharesText(rows), L"0 0.25 0.6 0.3333333333333333 ");
}

}  // namespace
