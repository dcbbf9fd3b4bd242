#include "graph/pixel_mapping.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::Rect;

TEST(PixelMappingTest, MapValuesToPixelsPlacesTheEndsOfTheRange) {
  const std::vector<double> values{0, 5, 10, 2.5, 1e300};
  std::vector<int> x(values.size()), y(values.size());
  MapValuesToPixelsX(values, x, 0, 10, {0, 0, 101, 51});
  EXPECT_EQ(x[0], 0);
  EXPECT_EQ(x[1], 50);
  EXPECT_EQ(x[2], 100);
  EXPECT_EQ(x[3], 25);  // 25 exactly; ties would round to even
  EXPECT_GT(x[4], 100000);  // far away, and still an int
  MapValuesToPixelsY(values, y, 0, 10, {0, 10, 101, 61});
  EXPECT_EQ(y[0], 61);  // min on the bottom edge row
  EXPECT_EQ(y[2], 11);  // max one row below the top
  MapValuesToPixelsX(values, x, 3, 3, {0, 0, 101, 51});  // an empty range gives far-away pixels, no UB
  EXPECT_LT(x[0], -100000);
}

TEST(PixelMappingTest, ProportionalRectanglesKeepTheirFractions) {
  EXPECT_EQ(MapRectProportional({10, 10, 20, 30}, {0, 0, 100, 100}, {0, 0, 200, 50}),
            (Rect{20, 5, 40, 15}));
}

}  // namespace
