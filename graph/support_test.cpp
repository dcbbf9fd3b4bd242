/*
 * Checks the shared graph routines against tables of hand-computed cases, most of them placed on
 * ties, range ends and class borders. Drawing is tested through a recording context that keeps
 * each call as a line of text, so the expected transforms and polylines are compared as strings.
 * Failure messages carry the input of the case.
 */
#include "graph/support.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/draw/recording_context.h"

namespace {

using platform::Rect;

TEST(SupportTest, SortedSearchesFollowTheBisection) {
  const std::vector<double> v{1, 2, 3};
  struct Case {
    double x;
    int floor, ceil, nearest;
  };
  // 2.5 lies midway and goes to the upper neighbour, 2.4 goes to the lower one, and 2 is an exact
  // hit where all three agree. 0 and 9 lie outside and stick to the first and last index.
  const Case cases[] = {{2.5, 1, 2, 2}, {2.4, 1, 2, 1}, {2, 1, 1, 1}, {0, 0, 0, 0}, {9, 2, 2, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(FindFloorIndex(v, c.x), c.floor) << c.x;
    EXPECT_EQ(FindCeilIndex(v, c.x), c.ceil) << c.x;
    EXPECT_EQ(FindNearestIndex(v, c.x), c.nearest) << c.x;
  }
}

TEST(SupportTest, MapValuesToPixelsPlacesTheEndsOfTheRange) {
  const std::vector<double> values{0, 5, 10, 2.5, 1e300};
  std::vector<int> x(values.size()), y(values.size());
  // 101 columns over a range of 10 give a scale of 10, so 2.5 lands on 25. The value 1e300 is cut
  // to 2^30 before the conversion.
  MapValuesToPixelsX(values, x, 0, 10, {0, 0, 101, 51});
  EXPECT_EQ(x[0], 0);
  EXPECT_EQ(x[1], 50);
  EXPECT_EQ(x[2], 100);
  EXPECT_EQ(x[3], 25);  // 25 exactly; ties would round to even
  EXPECT_GT(x[4], 100000);  // far away, and still an int
  // 51 rows give a scale of 5: the value 10 lands at 61 - 50 = 11.
  MapValuesToPixelsY(values, y, 0, 10, {0, 10, 101, 61});
  EXPECT_EQ(y[0], 61);  // min on the bottom edge row
  EXPECT_EQ(y[2], 11);  // max one row below the top
  MapValuesToPixelsX(values, x, 3, 3, {0, 0, 101, 51});  // an empty range gives far-away pixels, no UB
  // Zero times the infinite scale is NaN, which takes the lower bound; together with the lowest
  // base that makes -2073741824.
  EXPECT_LT(x[0], -100000);
}

TEST(SupportTest, RotationTurnsTheContextAndTransposesTheRectangle) {
  struct Case {
    int angle;
    Rect rect;
    const char* transform;
  };
  // The offsets are sums of opposite edges of the unturned rectangle: 20 + 70 = 90 and 10 + 110 =
  // 120. Quarter turns also exchange x and y in the rectangle, while 45 leaves both it and the
  // identity transform alone.
  const Case cases[] = {
      {0, {10, 20, 110, 70}, "SetTransform 1 0 0 1 0 0"},
      {90, {20, 10, 70, 110}, "SetTransform 0 -1 1 0 0 90"},
      {180, {10, 20, 110, 70}, "SetTransform -1 0 0 -1 120 90"},
      {270, {20, 10, 70, 110}, "SetTransform 0 1 -1 0 120 0"},
      {45, {10, 20, 110, 70}, "SetTransform 1 0 0 1 0 0"},
  };
  for (const Case& c : cases) {
    platform::RecordingContext dc;
    // Built anew for each case, because the call may exchange its coordinates.
    Rect r{10, 20, 110, 70};
    SetRotationTransform(c.angle, r, dc);
    EXPECT_EQ(r, c.rect) << c.angle;
    EXPECT_EQ(dc.Calls().back(), c.transform) << c.angle;
  }
}

TEST(SupportTest, RangeMappingTurnsAndMirrorsValueRectangles) {
  struct Case {
    int angle;
    double x0, x1, y0, y1;
  };
  // Range x 0..10, y 0..100; the rectangle x 1..2, y 10..30.
  const Case cases[] = {{90, 9, 7, 20, 10}, {450, 9, 7, 20, 10}, {180, 8, 9, 70, 90},
                        {270, 3, 1, 90, 80}, {-90, 1, 2, 10, 30}, {45, 1, 2, 10, 30}};
  for (const Case& c : cases) {
    double x0 = 1, x1 = 2, y0 = 10, y1 = 30;
    RotateRangeMapping(x0, x1, y0, y1, 0, 10, 0, 100, c.angle);
    EXPECT_DOUBLE_EQ(x0, c.x0) << c.angle;
    EXPECT_DOUBLE_EQ(x1, c.x1) << c.angle;
    EXPECT_DOUBLE_EQ(y0, c.y0) << c.angle;
    EXPECT_DOUBLE_EQ(y1, c.y1) << c.angle;
  }
  double x0 = 1, x1 = 2, y0 = 10, y1 = 30;
  // Only x is mirrored: 1..2 becomes 8..9 and y keeps its 10..30.
  MirrorRange(x0, x1, y0, y1, 0, 10, 0, 100, true, false);
  EXPECT_EQ((std::vector<double>{x0, x1, y0, y1}), (std::vector<double>{8, 9, 10, 30}));
}

TEST(SupportTest, SafePolylineDrawsLongListsInRunsThatShareEndPoints) {
  std::vector<platform::Point> points(2500);
  for (int i = 0; i < 2500; ++i) points[i] = {i, 0};
  platform::RecordingContext dc;
  SafePolyline(dc, points, 0xFF);
  const auto runs = dc.CallsOf("Polyline");
  // Runs start at 0, 999 and 1998, and the last one holds the remaining 502 points.
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].substr(0, 13), "Polyline 0,0 ");
  // The leading space makes the search match a whole x coordinate, not the tail of a longer
  // number.
  EXPECT_NE(runs[0].find(" 999,0"), std::string::npos);
  EXPECT_EQ(runs[1].substr(0, 15), "Polyline 999,0 ");
  EXPECT_EQ(runs[2].substr(0, 16), "Polyline 1998,0 ");
  EXPECT_NE(runs[2].find(" 2499,0"), std::string::npos);

  dc.Clear();
  // One point cannot form a line, so a pixel in the given colour is expected and no polyline.
  SafePolyline(dc, std::span(points).first(1), 0xFF);
  EXPECT_EQ(dc.Calls(), std::vector<std::string>{"SetPixel 0,0 0000ff"});
}

TEST(SupportTest, ColoursDecimalsAndProportionalRectangles) {
  // The top byte 0x12 must survive while the lower three are complemented.
  EXPECT_EQ(InvertColor(0x12FF8000), 0x12007FFFu);
  EXPECT_EQ(GetDecimalPlaces(0.05), 2);
  EXPECT_EQ(GetDecimalPlaces(3), 0);
  EXPECT_EQ(GetDecimalPlaces(250), 0);
  EXPECT_EQ(GetDecimalPlaces(0), 0);
  EXPECT_EQ(MapRectProportional({10, 10, 20, 30}, {0, 0, 100, 100}, {0, 0, 200, 50}),
            (Rect{20, 5, 40, 15}));
}

}  // namespace

TEST(SupportTest, KeyClassesFollowTheVirtualKeyCodes) {
  struct Case {
    int key;
    bool function, navigation, lock;
  };
  // The codes 0x6F and 0x88 sit just outside F1 to F24, and 0x20 and 0x2F just outside the page up
  // to delete range, so a border shifted by one fails here.
  const Case cases[] = {
      {0x70, true, false, false},  {0x87, true, false, false},  {0x6F, false, false, false},
      {0x88, false, false, false}, {0x09, false, true, false},  {0x0C, false, true, false},
      {0x0D, false, true, false},  {0x1B, false, true, false},  {0x21, false, true, false},
      {0x2E, false, true, false},  {0x20, false, false, false}, {0x2F, false, false, false},
      {0x14, false, false, true},  {0x90, false, false, true},  {0x91, false, false, true},
      {'A', false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(IsFunctionKey(c.key), c.function);
    EXPECT_EQ(IsNavigationKey(c.key), c.navigation);
    EXPECT_EQ(IsLockKey(c.key), c.lock);
    // Without a modifier a text key is exactly what no class claims; a held modifier rules out
    // every key.
    EXPECT_EQ(IsTextKey(c.key, false), !c.function && !c.navigation && !c.lock);
    EXPECT_FALSE(IsTextKey(c.key, true));
  }
}
