/*
 * Checks the three scales with small ranges whose positions can be worked out by hand, and then
 * with extreme ones. The extreme cases use steps that are tiny, huge, infinite or zero, and spans
 * that overflow or vanish. Several tests set a second range on the same scale, because what a
 * refused or partial range leaves behind is part of the contract.
 */
#include "dialogs/controls/control_scales.h"

#include <gtest/gtest.h>

#include <limits>

namespace dialogs {
namespace {

TEST(SliderScale, MapsValuesBothWays) {
  CSliderScale horizontal(false);
  ASSERT_TRUE(horizontal.SetRange(0, 10, 3));
  EXPECT_EQ(horizontal.PositionOf(5), 500);
  EXPECT_EQ(horizontal.PositionOf(-3), 0);
  EXPECT_EQ(horizontal.PositionOf(99), 1000);
  EXPECT_DOUBLE_EQ(horizontal.ValueOf(250), 2.5);
  CSliderScale vertical(true);
  ASSERT_TRUE(vertical.SetRange(0, 10, 3));
  EXPECT_DOUBLE_EQ(vertical.ValueOf(0), 10);
  EXPECT_EQ(vertical.PositionOf(10), 0);
  // Counted down from the maximum: (10 - 2.5) / 0.01 is 750.
  EXPECT_EQ(vertical.PositionOf(2.5), 750);
}

TEST(SliderScale, TicksAtMultiplesOfTheStepInsideTheRange) {
  CSliderScale scale(false);
  ASSERT_TRUE(scale.SetRange(0, 10, 3));
  // Neither end gets a tick: 0 is the minimum itself, and the next multiple after 9 is 12, past
  // the maximum.
  EXPECT_EQ(scale.TickPositions(), (std::vector<int>{300, 600, 900}));
  ASSERT_TRUE(scale.SetRange(-5, 5, 2.5));
  EXPECT_EQ(scale.TickPositions(), (std::vector<int>{250, 500, 750}));
  ASSERT_TRUE(scale.SetRange(0, 10, 0));
  EXPECT_TRUE(scale.TickPositions().empty());
}

TEST(SliderScale, TinyOrHugeStepsEndWithAtMostOneTickPerPosition) {
  CSliderScale scale(false);
  // A step far below a position once made the loop run for ever.
  ASSERT_TRUE(scale.SetRange(0, 1e6, 1e-9));
  // About 1e15 steps are far more than 2000, so TickPositions fills the positions from the first
  // tick to the last instead of visiting each tick.
  const std::vector<int> dense = scale.TickPositions();
  EXPECT_LE(dense.size(), 1001u);
  EXPECT_TRUE(std::is_sorted(dense.begin(), dense.end()));
  EXPECT_EQ(std::adjacent_find(dense.begin(), dense.end()), dense.end());
  // A step that rounds several ticks to one position marks it once.
  ASSERT_TRUE(scale.SetRange(0, 1, 0.0004));
  // 1 / 0.0004 is about 2500 steps, over the limit of 2000, so this range is filled by position as
  // well.
  const std::vector<int> close = scale.TickPositions();
  EXPECT_EQ(std::adjacent_find(close.begin(), close.end()), close.end());
  // A step so small against the minimum that adding it changes nothing.
  ASSERT_TRUE(scale.SetRange(1e17, 1e17 + 1e3, 1e-3));
  // Doubles near 1e17 lie 16 apart, so a step of 0.001 is lost when it is added to the minimum.
  EXPECT_LE(scale.TickPositions().size(), 1001u);
  ASSERT_TRUE(scale.SetRange(0, 10, std::numeric_limits<double>::infinity()));
  EXPECT_TRUE(scale.TickPositions().empty());
  // Unlike infinity, this step passes the first check. Index 0 gives the minimum, which is
  // skipped, and index 1 gives 1e300, which ends the loop.
  ASSERT_TRUE(scale.SetRange(0, 10, 1e300));
  EXPECT_TRUE(scale.TickPositions().empty());
}

TEST(SliderScale, RefusedRangeKeepsTheOldOneWhole) {
  CSliderScale scale(false);
  ASSERT_TRUE(scale.SetRange(0, 10, 2));
  EXPECT_FALSE(scale.SetRange(5, 5, 1));
  EXPECT_FALSE(scale.SetRange(7, 3, 1));
  EXPECT_FALSE(scale.SetRange(0, std::numeric_limits<double>::infinity(), 1));
  EXPECT_FALSE(scale.SetRange(-1e308, 1e308, 1));   // the span overflows
  EXPECT_FALSE(scale.SetRange(0, 1e-321, 1));       // no step between positions
  // All three settings are read back, and the position of 5 shows that the resolution was not
  // touched either.
  EXPECT_EQ(scale.Minimum(), 0);
  EXPECT_EQ(scale.Maximum(), 10);
  EXPECT_EQ(scale.TickStep(), 2);
  EXPECT_EQ(scale.PositionOf(5), 500);
}

TEST(ProgressScale, StartsAtTheRangesLowEnd) {
  CProgressScale scale;
  const double lo = 100, hi = 200;
  ASSERT_TRUE(scale.SetRange(&lo, &hi));
  // (150 - 100) / 100 of 10000 steps; the next two values lie outside the range and stop at its
  // ends.
  EXPECT_EQ(scale.StepOf(150), 5000);
  EXPECT_EQ(scale.StepOf(50), 0);
  EXPECT_EQ(scale.StepOf(250), 10000);
  EXPECT_DOUBLE_EQ(scale.ValueAt(0.25), 125);
  // Without a high end the span stays; without a low end it starts at 0.
  const double lo2 = 10;
  // The range is now 10 to 110, as the span of 100 comes from the call before.
  ASSERT_TRUE(scale.SetRange(&lo2, nullptr));
  EXPECT_DOUBLE_EQ(scale.Span(), 100);
  ASSERT_TRUE(scale.SetRange(nullptr, nullptr));
  EXPECT_DOUBLE_EQ(scale.Low(), 0);
}

TEST(ProgressScale, EmptySpanTakesNoValuesUntilAGoodRange) {
  CProgressScale scale;
  const double lo = 5, hi = 5, good = 50;
  EXPECT_FALSE(scale.SetRange(&lo, &hi));
  EXPECT_FALSE(scale.IsUsable());
  ASSERT_TRUE(scale.SetRange(&lo, &good));
  EXPECT_TRUE(scale.IsUsable());
  // The good range is 5 to 50, a span of 45, so 27.5 lies 22.5 above the low end, exactly half
  // way.
  EXPECT_EQ(scale.StepOf(27.5), 5000);
}

TEST(SpinScale, CountsStepsAndPlacesValues) {
  CSpinScale scale;
  scale.SetRange(0, 1, 0.3);
  // Three whole steps reach 0.9, and the rest up to 1 adds a fourth.
  EXPECT_EQ(scale.StepCount(), 4);
  // 0.5 / 0.3 is about 1.67, which rounds to 2.
  EXPECT_EQ(scale.PositionOf(0.5), 2);
  EXPECT_NEAR(scale.ValueOf(2), 0.6, 1e-12);
  EXPECT_EQ(scale.PositionOf(-1), 0);
  EXPECT_EQ(scale.PositionOf(7), 4);
}

TEST(SpinScale, RangesAreNotCutTo16Bits) {
  CSpinScale scale;
  scale.SetRange(0, 100000, 1);
  EXPECT_EQ(scale.StepCount(), 100000);
  EXPECT_EQ(scale.PositionOf(70000), 70000);
  EXPECT_EQ(scale.Top(), 100000);
  scale.SetRange(0, 1e300, 1e-300);  // more steps than positions can count
  // The quotient overflows to infinity, and the count is then capped just below the largest
  // int32_t.
  EXPECT_GT(scale.StepCount(), 0);
}

TEST(SpinScale, BadSettingsKeepTheStepsButAreStored) {
  CSpinScale scale;
  scale.SetRange(0, 10, 1);
  // The minimum is above the maximum, so only the three settings change and the count of 10 from
  // the call before remains.
  scale.SetRange(5, 2, 1);
  EXPECT_EQ(scale.StepCount(), 10);
  EXPECT_EQ(scale.Minimum(), 5);
  scale.SetRange(0, 10, 0);
  EXPECT_EQ(scale.StepCount(), 10);
  EXPECT_EQ(scale.PositionOf(3), 0);  // a zero step places every value at 0
}

}  // namespace
}  // namespace dialogs
