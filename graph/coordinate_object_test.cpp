/*
 * Checks axes alone, then objects made of them, then the pixel conversions. Change flags start set
 * and reading them can clear them, so the order of the expectations within a test matters.
 */
#include "graph/coordinate_object.h"

#include <gtest/gtest.h>

namespace {

using platform::Rect;

TEST(CoordinateObjectTest, NewAxisReportsItsChangesOnceAndOnlyRealChangesAgain) {
  CSPView axis;
  EXPECT_TRUE(axis.TestAndClearChanged(true));
  EXPECT_TRUE(axis.IsViewChanged(true));
  // Equals the default range, so neither flag may rise again.
  axis.SetRange(0, 100);
  EXPECT_FALSE(axis.TestAndClearChanged(true));
  EXPECT_FALSE(axis.IsViewChanged(true));
  axis.SetRange(0, 10);
  EXPECT_EQ(axis.GetMin(), 0);
  EXPECT_EQ(axis.GetMax(), 10);
  EXPECT_TRUE(axis.TestAndClearChanged(false));
  EXPECT_TRUE(axis.IsViewChanged(false));
}

TEST(CoordinateObjectTest, ViewsAreClampedEndByEnd) {
  struct Case {
    double vmin, vmax, expectMin, expectMax;
  };
  // Every case starts from a fresh axis with range 0..100. The crossed pair 60, 40 must survive,
  // as the ends are not compared with each other.
  const Case cases[] = {{-5, 50, 0, 50}, {20, 200, 20, 100}, {60, 40, 60, 40}, {-1, 101, 0, 100}};
  for (const Case& c : cases) {
    CSPView axis;
    axis.SetView(c.vmin, c.vmax);
    EXPECT_EQ(axis.GetMin(), c.expectMin) << c.vmin;
    EXPECT_EQ(axis.GetMax(), c.expectMax) << c.vmax;
  }
}

TEST(CoordinateObjectTest, OnlyObjectsWithTheirOwnRangeZoom) {
  CCoordinateObject own(true), follower(false);
  for (CCoordinateObject* object : {&own, &follower}) {
    // Taken by the first object and ignored by the second, whose view is still 0..100 when the
    // next call shrinks its range.
    object->SetView(AxisBit(kAxisX), 20, 60);
    object->SetRangeAndView(AxisBit(kAxisX), 2, 3, 0, 10);
  }
  EXPECT_EQ(own.GetXMin(), 2);
  EXPECT_EQ(own.GetXMax(), 3);
  EXPECT_EQ(follower.GetXMin(), 0);  // the old view 0..100 clamped into 0..10
  EXPECT_EQ(follower.GetXMax(), 10);
  EXPECT_EQ(follower.X().RangeMax(), 10);

  // Only the limits reported change: the view 2..3 stays stored while the getters answer with the
  // full 0..10.
  own.SetRangeMode(RangeMode::kOverview);
  EXPECT_TRUE(own.TestAndClearChanged(true));
  EXPECT_EQ(own.GetXMin(), 0);
  EXPECT_EQ(own.GetXMax(), 10);
  own.SetRangeMode(RangeMode::kOverview);
  EXPECT_FALSE(own.TestAndClearChanged(true));
}

TEST(CoordinateObjectTest, ChangeQueriesStopAtTheFirstAxisThatChanged) {
  CCoordinateObject object(true);
  // Three calls, because each clears at most one of the x, y and z flags that a new object starts
  // with.
  object.IsViewChanged(7, true);
  object.IsViewChanged(7, true);
  object.IsViewChanged(7, true);
  object.SetView(3, 10, 20);
  EXPECT_TRUE(object.IsViewChanged(3, true));   // clears x only
  EXPECT_TRUE(object.IsViewChanged(3, true));   // now y
  EXPECT_FALSE(object.IsViewChanged(3, true));
}

TEST(CoordinateObjectTest, ValuePixelConversions) {
  const Rect r{10, 20, 110, 70};
  struct Case {
    double value;
    int x, y;
  };
  // The rectangle is 100 columns by 50 rows. Value 0.5 gives floor(49.5 + 0.5) = 50, so x is 60,
  // and floor(24.5 + 0.5) = 25, so y is 70 - 25 - 1 = 44. Value 2 shows that nothing is clamped.
  const Case cases[] = {{0, 10, 69}, {1, 109, 20}, {0.5, 60, 44}, {2, 208, -29}};
  for (const Case& c : cases) {
    EXPECT_EQ(ValueToPixelX(c.value, 0, 1, r), c.x) << c.value;
    EXPECT_EQ(ValueToPixelY(c.value, 0, 1, r), c.y) << c.value;
  }
  struct Back {
    int pixel;
    double x, y;
  };
  // Each number serves as a column and as a row. 10 is the first column but lies above the
  // rectangle as a row, so x is 0 and y is clamped to 1.
  const Back back[] = {{10, 0, 1}, {109, 1, 0}, {69, 0.59595959595959591, 0}, {5, 0, 1}, {200, 1, 0}};
  for (const Back& b : back) {
    EXPECT_DOUBLE_EQ(PixelToValueX(b.pixel, 0, 1, r), b.x) << b.pixel;
    EXPECT_DOUBLE_EQ(PixelToValueY(b.pixel, 0, 1, r), b.y) << b.pixel;
  }
  EXPECT_EQ(PixelToValueY(20, 0, 1, r), 1.0);  // the first row is max
}

}  // namespace
