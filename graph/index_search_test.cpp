/*
 * Runs the three searches over 1, 2, 3: between elements, on one, and beyond both ends. At 2.5
 * both neighbours are equally near, and the upper index 2 is expected.
 */
#include "graph/index_search.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(IndexSearchTest, SortedSearchesFollowTheBisection) {
  const std::vector<double> v{1, 2, 3};
  struct Case {
    double x;
    int floor, ceil, nearest;
  };
  const Case cases[] = {{2.5, 1, 2, 2}, {2.4, 1, 2, 1}, {2, 1, 1, 1}, {0, 0, 0, 0}, {9, 2, 2, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(FindFloorIndex(v, c.x), c.floor) << c.x;
    EXPECT_EQ(FindCeilIndex(v, c.x), c.ceil) << c.x;
    EXPECT_EQ(FindNearestIndex(v, c.x), c.nearest) << c.x;
  }
}

}  // namespace
