/*
 * Paints scales and grids into a recording context and compares the recorded calls, as text, with
 * the expected ones, which pins the drawing to exact pixels without a screen. Each test makes its
 * object visible before drawing it. Plot lengths of 101 or 11 pixels put the ends of a range on
 * pixels 0 and 100, or 0 and 10.
 */
#include "graph/scale.h"

#include <gtest/gtest.h>

#include "graph/grid.h"
#include "platform/draw/recording_context.h"

namespace {

using platform::Rect;

// The band of a top scale straddles the plot's upper edge.
TEST(ScaleTest, ATopScaleClearsItsUpperHalfAndTicksPointDown) {
  CScale scale({.min = 0, .max = 1, .origin = 0, .step = 0.5, .side = kSideTop});
  scale.SetVisible(true);
  platform::RecordingContext dc;
  scale.Paint(dc, {0, 0, 101, 20});
  EXPECT_EQ(dc.CallsOf("FillSolidRect"), std::vector<std::string>{"FillSolidRect 0,0,101,10 000000"});
  // Value 0.5 falls on pixel 50. The centre line comes first, then the major ticks, 5 long, then
  // the minor ones, 2 long, which are drawn at the major positions too.
  EXPECT_EQ(dc.CallsOf("Line"),
            (std::vector<std::string>{"Line 0,10 101,10", "Line 0,10 0,15", "Line 50,10 50,15",
                                      "Line 100,10 100,15", "Line 0,10 0,12", "Line 25,10 25,12",
                                      "Line 50,10 50,12", "Line 75,10 75,12", "Line 100,10 100,12"}));
}

TEST(ScaleTest, TickListsAreKeptAcrossRangeChanges) {
  CScale scale({.min = 0, .max = 1, .origin = 0, .step = 0.5, .side = kSideLeft, .subdivisions = 0});
  scale.SetVisible(true);
  platform::RecordingContext dc;
  scale.Paint(dc, {0, 0, 20, 101});
  // Origin 0 and step 5 would give 0, 5 and 10, yet the list made for the first range stays until
  // SetValues replaces it.
  scale.SetRange(0, 10, 0, 5);
  scale.Paint(dc, {0, 0, 20, 101});
  EXPECT_EQ(scale.MajorTicks().values, (std::vector<double>{0, 0.5, 1}));
  EXPECT_TRUE(scale.MinorTicks().values.empty());  // no subdivisions: no minor ticks

  scale.MajorTicks().SetValues(0, 10, {2, 4});
  scale.Paint(dc, {0, 0, 20, 101});
  EXPECT_EQ(scale.MajorTicks().values, (std::vector<double>{2, 4}));
}

TEST(ScaleTest, PrintedTicksAreMeasuredInTheContextsUnits) {
  CScale scale({.min = 0, .max = 1, .origin = 0, .step = 1, .side = kSideBottom, .subdivisions = 1,
                .printColor = 0x123456});
  scale.SetVisible(true);
  platform::RecordingContext dc;
  scale.Draw(dc, {0, 0, 11, 20}, CGraphObject::kPrinter);
  EXPECT_EQ(dc.CallsOf("SetPen")[0], "SetPen 0 0 123456");
  EXPECT_EQ(dc.CallsOf("Line")[1], "Line 0,10 0,5");  // upwards from the centre line
}

TEST(GridTest, LinesFollowTheScreenDirectionAndTheZeroLineOnlyInRange) {
  struct Case {
    uint32_t side;
    int mirror;
    double min;
    std::vector<std::string> lines;
  };
  // A bottom grid draws the x lines (vertical), a left grid the y lines.
  const Case cases[] = {
      {kSideBottom, 0, 0, {"Line 0,0 0,10", "Line 10,0 10,10", "Line 0,0 0,10"}},
      {kSideBottom, 1, 0, {"Line 11,0 11,10", "Line 1,0 1,10", "Line 11,0 11,10"}},
      {kSideLeft, 0, 0, {"Line 0,10 10,10", "Line 0,0 10,0", "Line 0,10 10,10"}},
      {kSideLeft, 0, 0.5, {"Line 0,10 10,10", "Line 0,0 10,0"}},
  };
  for (const Case& c : cases) {
    // This origin and step give two grid lines, at min and at 1; a third expected line is the zero
    // line, drawn again over the one at 0. Mirroring turns x into 11 - x, so 10 becomes 1.
    CGrid grid(c.min, 1, c.min, 1 - c.min, c.side, {0, 1, 0xFFFFFF}, 0);
    grid.SetVisible(true);
    grid.SetMirror(c.mirror);
    platform::RecordingContext dc;
    grid.Draw(dc, {0, 0, 11, 11}, CGraphObject::kScreen);
    EXPECT_EQ(dc.CallsOf("Line"), c.lines) << c.side << " " << c.mirror << " " << c.min;
  }
}

}  // namespace
