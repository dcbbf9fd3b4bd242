/*
 * Checks the turning of drawing and of value rectangles against tables of angles. The transform is
 * read back as the text of a recorded call, while the rectangle and the ranges are compared after
 * being changed in place.
 */
#include "graph/rotation_transform.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/draw/recording_context.h"

namespace {

using platform::Rect;

// The sums in the transforms come from the rectangle before the exchange: 20 + 70 = 90 and 10 +
// 110 = 120. The angle 45 stands for those that do not turn.
TEST(RotationTransformTest, RotationTurnsTheContextAndTransposesTheRectangle) {
  struct Case {
    int angle;
    Rect rect;
    const char* transform;
  };
  const Case cases[] = {
      {0, {10, 20, 110, 70}, "SetTransform 1 0 0 1 0 0"},
      {90, {20, 10, 70, 110}, "SetTransform 0 -1 1 0 0 90"},
      {180, {10, 20, 110, 70}, "SetTransform -1 0 0 -1 120 90"},
      {270, {20, 10, 70, 110}, "SetTransform 0 1 -1 0 120 0"},
      {45, {10, 20, 110, 70}, "SetTransform 1 0 0 1 0 0"},
  };
  for (const Case& c : cases) {
    platform::RecordingContext dc;
    Rect r{10, 20, 110, 70};
    SetRotationTransform(c.angle, r, dc);
    EXPECT_EQ(r, c.rect) << c.angle;
    EXPECT_EQ(dc.Calls().back(), c.transform) << c.angle;
  }
}

// At 90 degrees y = 10, a tenth of its range, becomes x = 10 - 1 = 9, and 450 must give the same.
TEST(RotationTransformTest, RangeMappingTurnsAndMirrorsValueRectangles) {
  struct Case {
    int angle;
    double x0, x1, y0, y1;
  };
  // Range x 0..10, y 0..100; the rectangle x 1..2, y 10..30.
  const Case cases[] = {{90, 9, 7, 20, 10}, {450, 9, 7, 20, 10}, {180, 8, 9, 70, 90},
                        {270, 3, 1, 90, 80}, {-90, 1, 2, 10, 30}, {45, 1, 2, 10, 30}};
  for (const Case& c : cases) {
    // Set afresh for each case, because the mapping overwrites its arguments.
    double x0 = 1, x1 = 2, y0 = 10, y1 = 30;
    RotateRangeMapping(x0, x1, y0, y1, 0, 10, 0, 100, c.angle);
    EXPECT_DOUBLE_EQ(x0, c.x0) << c.angle;
    EXPECT_DOUBLE_EQ(x1, c.x1) << c.angle;
    EXPECT_DOUBLE_EQ(y0, c.y0) << c.angle;
    EXPECT_DOUBLE_EQ(y1, c.y1) << c.angle;
  }
  double x0 = 1, x1 = 2, y0 = 10, y1 = 30;
  MirrorRange(x0, x1, y0, y1, 0, 10, 0, 100, true, false);
  EXPECT_EQ((std::vector<double>{x0, x1, y0, y1}), (std::vector<double>{8, 9, 10, 30}));
}

}  // namespace
