/*
 * Feeds array sources to the two x/y containers and reads back lengths, points and search results.
 * A curve set adopts a changed length at once but reports success only when the other coordinate
 * has arrived too, while a scatter set reports success when a delivery completes a pair. Null
 * inputs are passed where a test fills x directly through SetX.
 */
#include "graph/xy_data_set.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

TEST(XYDataSetTest, ANewLengthWaitsForTheOtherCoordinate) {
  CArraySource x, y;
  CXYDataSet set(L"xy", &x, &y, 3, true);
  const std::vector<double> xs{1, 2, 3, 4, 5}, ys{5, 4, 3, 2, 1};
  x.Set(xs);
  EXPECT_FALSE(set.Consume(x));
  EXPECT_EQ(set.GetLength(), 5);
  y.Set(ys);
  EXPECT_TRUE(set.Consume(y));
  EXPECT_EQ(set.GetPointX(4), 5);
  EXPECT_EQ(set.GetPointY(4), 1);
  EXPECT_EQ(set.GetLastPointIndex(), 4);
  // The search goes by x alone: 3 lies 0.4 from 2.6, whereas by distance in the plane the point
  // (4, 2) would be nearer to (2.6, 0).
  EXPECT_EQ(set.FindNearestPoint(2.6, 0), 2);
}

TEST(XYDataSetTest, AscendingXAndTheSearchesOverIt) {
  struct Case {
    std::vector<double> x;
    bool ascending;
  };
  // Equal neighbours still count as ascending, a NaN breaks the order, and a single point is in
  // order.
  const Case cases[] = {{{1, 2, 2, 3}, true}, {{1, 3, 2}, false},
                        {{1, std::numeric_limits<double>::quiet_NaN(), 3}, false}, {{7}, true}};
  for (const Case& c : cases) {
    CXYDataSet set(L"xy", nullptr, nullptr, static_cast<int>(c.x.size()), true);
    set.SetX(c.x.data());
    EXPECT_EQ(set.IsXAscending(), c.ascending) << c.x.size();
  }
  CXYDataSet set(L"xy", nullptr, nullptr, 3, true);
  const double x[] = {1, 2, 3};
  set.SetX(x);
  EXPECT_EQ(set.FindFloor(2.5), 1);
  EXPECT_EQ(set.FindCeil(2.5), 2);
}

TEST(XYDataSetTest, AValueWithoutNumbersTakesItsRowCountAndCopiesNothing) {
  CArraySource text;
  CXYDataSet set(L"xy", &text, nullptr, 2, true);
  EXPECT_FALSE(set.Consume(text));  // a new length of 0 rows, nothing copied
  EXPECT_EQ(set.GetLength(), 0);
}

TEST(ScatterDataSetTest, PairsOfDeliveriesAreSwappedToTheFront) {
  CArraySource x, y;
  CScatterDataSet set(L"s", &x, &y, 100, true);
  // 250 values exceed the 100 the set is built with, so its buffers must follow the delivery.
  const std::vector<double> a(250, 1.0), b(250, 2.0), c(250, 3.0);
  x.Set(a);
  y.Set(b);
  EXPECT_EQ((std::vector<bool>{set.Consume(x), set.Consume(y)}), (std::vector<bool>{false, true}));
  EXPECT_EQ(set.FrontCount(), 250);
  EXPECT_EQ(set.FrontX()[249], 1.0);
  EXPECT_EQ(set.FrontY()[249], 2.0);
  EXPECT_EQ((std::vector<bool>{set.Consume(x), set.Consume(y)}), (std::vector<bool>{false, true}));

  // x, x, y: the pair completes only with the second y, using the second x.
  x.Set(a);
  EXPECT_FALSE(set.Consume(x));
  x.Set(c);
  EXPECT_FALSE(set.Consume(x));
  y.Set(b);
  EXPECT_FALSE(set.Consume(y));
  EXPECT_TRUE(set.Consume(y));
  EXPECT_EQ(set.FrontX()[0], 3.0);
}

}  // namespace
