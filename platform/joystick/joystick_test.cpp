/*
 * Checks the hat's nine positions and a path that cannot be opened, with no joystick needed.
 */
#include "platform/joystick/joystick.h"

#include <gtest/gtest.h>

namespace {

TEST(Joystick, TheHatGivesEighthsClockwiseFromAhead) {
  const int kFull = 32767;
  struct Case {
    int x, y, direction;
  };
  // Negative y is ahead, so (32767, -32767) lies between ahead and right: direction 1.
  const Case cases[] = {{0, 0, -1},           {0, -kFull, 0},      {kFull, -kFull, 1}, {kFull, 0, 2},
                        {kFull, kFull, 3},    {0, kFull, 4},       {-kFull, kFull, 5}, {-kFull, 0, 6},
                        {-kFull, -kFull, 7}};
  for (const Case& c : cases) EXPECT_EQ(platform::Joystick::DirectionOfHat(c.x, c.y), c.direction) << c.x << "," << c.y;
}

TEST(Joystick, NoDeviceOpensNothing) {
  EXPECT_EQ(platform::Joystick::Open("/nonexistent/js0"), nullptr);
}

}  // namespace
