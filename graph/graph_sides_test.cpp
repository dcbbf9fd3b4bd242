/*
 * Checks the side mapping against a full table of expected codes, for accepted and refused
 * rotations, and the axis lookup for the six sides and for codes that are no single side.
 */
#include "graph/graph_sides.h"

#include <gtest/gtest.h>

namespace {

TEST(MapSideForRotation, QuarterTurnsMoveThePlotSidesOnly) {
  const int32_t sides[] = {1, 2, 4, 8, 16, 32};
  const struct {
    int32_t rotation;
    int32_t mapped[6];
  } cases[] = {
      {0, {1, 2, 4, 8, 16, 32}},
      {90, {8, 1, 2, 4, 16, 32}},
      {180, {4, 8, 1, 2, 16, 32}},
      {270, {2, 4, 8, 1, 16, 32}},
      {45, {0, 0, 0, 0, 0, 0}},
      {-90, {0, 0, 0, 0, 0, 0}},
      {360, {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases)
    for (int i = 0; i < 6; ++i) EXPECT_EQ(MapSideForRotation(c.rotation, sides[i]), c.mapped[i]) << c.rotation;
  // Sums such as 3 or 48 and foreign codes such as 64 equal no single side, so a turn answers 0.
  for (int32_t odd : {0, 3, 5, 10, 48, 64, -1}) EXPECT_EQ(MapSideForRotation(90, odd), 0) << odd;
  EXPECT_EQ(MapSideForRotation(0, 3), 3);  // no turn leaves any code as it is
}

TEST(AxisOfSide, EachSideBelongsToItsAxisASumToNone) {
  const AxisIndex axes[] = {kAxisX, kAxisY, kAxisX, kAxisY, kAxisZ, kAxisZ};
  const int32_t sides[] = {1, 2, 4, 8, 16, 32};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(AxisOfSide(sides[i]), axes[i]) << sides[i];
  for (int32_t sum : {0, 5, 10, 48, -1}) EXPECT_EQ(AxisOfSide(sum), kAxisCount) << sum;
}

}  // namespace
