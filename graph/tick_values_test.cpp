/*
 * Checks tick lists, axis labels and the choice of round steps, mostly through tables of inputs
 * with their expected results. It also covers the range checks and the screen anchor of
 * CLabellingObject, which it reaches through a small subclass. The tests share no state: each
 * builds its own objects, and the table loops build fresh ones or reset their outputs for each
 * row.
 */
#include "graph/tick_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graph/labelling_object.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(TickValuesTest, FillMakesRegularTicksAndRefusesUnusableSteps) {
  struct Case {
    double min, max, start, step;
    std::vector<double> expected;
  };
  // The accepted row uses 0.25, which is exact in binary, so its sums can be compared exactly.
  // Among the refused rows, 1e9 / 1e-3 asks for 1e12 steps against a limit of 10000, and doubles
  // near 1e20 lie 16384 apart, so adding 1 changes nothing.
  const Case cases[] = {
      {0, 1, 0, 0.25, {0, 0.25, 0.5, 0.75, 1.0}},
      {0, 10, 12, 1, {}},          // start above max
      {0, 10, 0, 0, {}},           // zero step
      {0, 10, 0, -1, {}},          // negative step
      {0, 10, 0, kNaN, {}},        // NaN step
      {0, 10, kNaN, 1, {}},        // NaN start
      {0, 10, 0, kInf, {}},        // infinite step
      {0, 1e9, 0, 1e-3, {}},       // far too many ticks
      {1e20, 1e21, 1e20, 1, {}},   // a step that does not advance
  };
  for (const Case& c : cases) {
    STickValues ticks;
    ticks.Fill(c.min, c.max, c.start, c.step);
    EXPECT_EQ(ticks.values, c.expected) << c.start << " " << c.step;
    // Checked for the refused rows as well: the range and the flag are stored even when no tick is
    // made.
    EXPECT_TRUE(ticks.set);
    EXPECT_EQ(ticks.min, c.min);
    EXPECT_EQ(ticks.max, c.max);
  }
}

TEST(TickValuesTest, ExplicitValuesKeepWhatLiesInTheRangeAndCompareBitForBit) {
  STickValues ticks;
  ticks.SetValues(0, 10, {-1, 0, 5, 10, 11});
  EXPECT_EQ(ticks.values, (std::vector<double>{0, 5, 10}));
  STickValues none;
  none.SetValues(0, 10, {20});
  EXPECT_EQ(none.Count(), 0);
  // An empty list with the flag on tells "no value lies in the range" from "not filled yet".
  EXPECT_TRUE(none.set);

  STickValues a, b;
  a.Fill(0, 1, 0, 0.5);
  b = a;
  EXPECT_EQ(a, b);
  b.set = false;
  EXPECT_NE(a, b);
  STickValues reset;
  reset.Reset();
  EXPECT_EQ(reset, STickValues());
  EXPECT_EQ(reset.max, 20.0);
}

TEST(TickValuesTest, LabelsKeepTheirOwnFormatOnAssignment) {
  SAxisLabels generated;
  generated.format = L"%0.1f";
  generated.Generate(0, 1, 0, 0.5);
  EXPECT_EQ(generated.texts, (std::vector<std::wstring>{L"0.0", L"0.5", L"1.0"}));

  SAxisLabels other;
  other.format = L"%0.3f";
  other = generated;
  EXPECT_EQ(other.format, L"%0.3f");
  EXPECT_EQ(other.texts, generated.texts);
  // Ticks and texts are now equal, so the format alone makes the two differ.
  EXPECT_NE(other, generated);

  SAxisLabels broken;
  broken.format = L"%s%s%n";  // a bad format never reaches printf
  broken.Generate(0, 1, 0, 1);
  // The range still gives two ticks, 0 and 1, and the texts follow their number even when
  // formatting fails.
  EXPECT_EQ(broken.TextCount(), 2);
}

TEST(TickValuesTest, UserLabelsDropValuesOutsideTheRangeWithTheirTexts) {
  std::vector<std::wstring> texts{L"a", L"b", L"c"};
  std::vector<double> values{-5, 5, 15};
  SAxisLabels labels;
  labels.SetUserLabels(0, 10, texts, values);
  // The caller's own arrays must shrink as well, and in step, so that "b" stays with 5.
  EXPECT_EQ(values, std::vector<double>{5});
  EXPECT_EQ(texts, std::vector<std::wstring>{L"b"});
  EXPECT_EQ(labels.ticks.values, std::vector<double>{5});
  EXPECT_EQ(labels.texts, std::vector<std::wstring>{L"b"});
}

TEST(TickValuesTest, NiceTicksUseStepsOfOneTwoOrFive) {
  struct Case {
    double min, max;
    int count;
    double start, step;
  };
  // The count is the number of steps, so 0 to 10 by 2 gives 5. The five intervals asked for are
  // only a target: 0 to 7 rounds its raw step 1.4 down to 1 and gets 7.
  const Case cases[] = {
      {0, 10, 5, 0, 2}, {0.5, 10, 4, 2, 2}, {0, 1, 5, 0, 0.2}, {-1, 1, 4, -1, 0.5},
      {0, 7, 7, 0, 1},  {0, 100, 5, 0, 20},
  };
  for (const Case& c : cases) {
    double start = 0, step = 0;
    EXPECT_EQ(ComputeNiceTicks(c.min, c.max, 5, start, step), c.count) << c.min << ".." << c.max;
    EXPECT_DOUBLE_EQ(start, c.start) << c.min << ".." << c.max;
    EXPECT_DOUBLE_EQ(step, c.step) << c.min << ".." << c.max;
  }
  double start, step;
  // An empty range has a raw step of 0, which has no usable logarithm.
  EXPECT_EQ(ComputeNiceTicks(3, 3, 5, start, step), 0);
  EXPECT_EQ(ComputeNiceTicks(kNaN, 3, 5, start, step), 0);
  // The quotient 1e300 does not fit an int, so the count saturates.
  EXPECT_EQ(CountTickSteps(0, 1, 0, 1e-300), 2147483647);
  EXPECT_EQ(CountTickSteps(0, 1, 0, -1), 0);
}

class Decoration : public CLabellingObject {
 public:
  // Starts from the valid range 0 to 1, which the test of rejected ranges relies on.
  explicit Decoration(uint32_t side) : CLabellingObject(0, 1, 0, 0.1) { SetSide(side); }
  int Draw(platform::DrawingContext&, const platform::Rect&, int) override { return 0; }
};

TEST(TickValuesTest, ScreenDirectionFollowsRotationAndMirror) {
  struct Case {
    uint32_t side;
    int anchor, rotation, mirror, expected;
  };
  // The anchor values form opposite pairs, 1 with 2 and 4 with 8, and may be combined: on side 16,
  // mirror 1 turns 9 (1 + 8) into 6 (2 + 4). On side 2, mirror 1 leaves 8 alone and mirror 2 turns
  // it into 4. In the last row the half turn and the mirror cancel out, so 5 stays 5.
  const Case cases[] = {
      {1, 1, 0, 0, 1},  {1, 1, 180, 0, 2}, {1, 1, 0, 1, 2},  {4, 1, 90, 0, 2},  {4, 1, 90, 2, 1},
      {1, 1, 270, 0, 1}, {2, 8, 0, 0, 8},  {2, 8, 0, 2, 4},  {8, 8, 180, 0, 4}, {8, 8, 90, 1, 4},
      {2, 8, 0, 1, 8},  {16, 9, 0, 0, 9},  {16, 9, 0, 1, 6}, {32, 5, 180, 0, 10}, {32, 5, 180, 1, 5},
  };
  for (const Case& c : cases) {
    Decoration object(c.side);
    object.SetAnchor(c.anchor);
    object.SetRotation(c.rotation);
    object.SetMirror(c.mirror);
    EXPECT_EQ(object.GetScreenAnchor(), c.expected)
        << "side " << c.side << " rotation " << c.rotation << " mirror " << c.mirror;
  }
}

TEST(TickValuesTest, LabellingObjectsIgnoreInvalidRangesAndCodes) {
  Decoration object(1);
  // Accepting this empty range would move the minimum to 1; accepting the next call would put the
  // origin at -1, below the minimum. Both getters must still give 0.
  object.SetRange(1, 1, 1, 0.1);
  object.SetRange(0, 1, -1, 0.1);
  EXPECT_EQ(object.GetMinimum(), 0);
  EXPECT_EQ(object.GetOrigin(), 0);
  object.SetAnchor(0);
  object.SetAnchor(11);
  EXPECT_EQ(object.GetAnchor(), 1);
}

}  // namespace
