#include "display_items/split_proportions.h"

#include <gtest/gtest.h>

#include <vector>

namespace split_proportions_test {

TEST(SplitSizes, RowsMeasureWithoutTheBarColumnsWithTheWholeWidth) {
  struct Case {
    double proportion;
    int extent;
    bool lessBar;
    int first, second;
  };
  const Case cases[] = {
      {0.5, 305, true, 150, 150},   // a row: half of the height less the bar
      {0.5, 300, false, 150, 145},  // a column: half of the whole width
      {1.0, 305, true, 300, 0},     // all to the upper pane
      {1.0, 300, false, 295, 0},    // never beyond the bar
      {0.0, 100, true, 0, 95},
      {0.25, 4, true, 0, 0},        // narrower than the bar
  };
  for (const Case& c : cases) {
    const SSplitSizes sizes = SplitSizes(c.proportion, c.extent, 5, c.lessBar);
    EXPECT_EQ(sizes.m_nFirst, c.first) << c.proportion << " of " << c.extent;
    EXPECT_EQ(sizes.m_nSecond, c.second) << c.proportion << " of " << c.extent;
  }
}

TEST(SplitSizes, ADraggedBarGivesItsProportionBackAndOneAtTheFarEdge) {
  EXPECT_DOUBLE_EQ(ProportionOfPosition(150, 305, 5, true), 0.5);
  EXPECT_DOUBLE_EQ(ProportionOfPosition(75, 300, 5, false), 0.25);
  EXPECT_DOUBLE_EQ(ProportionOfPosition(300, 305, 5, true), 1.0);
  EXPECT_DOUBLE_EQ(ProportionOfPosition(296, 300, 5, false), 1.0);
  // Set and read back, a row keeps its proportion.
  EXPECT_DOUBLE_EQ(ProportionOfPosition(SplitSizes(0.4, 505, 5, true).m_nFirst, 505, 5, true), 0.4);
}

std::vector<SGraphCell> Rows(std::initializer_list<double> ends) {
  std::vector<SGraphCell> cells;
  for (double end : ends) cells.push_back(SGraphCell{end});
  return cells;
}

TEST(RowProportion, EachRowTakesItsShareOfWhatIsLeft) {
  const auto thirds = Rows({1.0 / 3, 2.0 / 3, 1.0});
  EXPECT_DOUBLE_EQ(RowProportion(thirds, 0, -1), 1.0 / 3);
  EXPECT_DOUBLE_EQ(RowProportion(thirds, 1, 0), 0.5);
  EXPECT_DOUBLE_EQ(RowProportion(thirds, 2, 1), 1.0);
  // An empty row between: the share counts from the last row shown.
  const auto gap = Rows({0.25, 0.5, 0.75, 1.0});
  EXPECT_DOUBLE_EQ(RowProportion(gap, 2, 0), 1.0 - 0.25 / 0.75);
  // Heights 1 0 0: nothing is left below the first row, and no division by 0.
  const auto full = Rows({1.0, 1.0, 1.0});
  EXPECT_DOUBLE_EQ(RowProportion(full, 0, -1), 1.0);
  EXPECT_DOUBLE_EQ(RowProportion(full, 1, 0), 0.0);
}

}  // namespace
