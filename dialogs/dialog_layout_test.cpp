#include "dialogs/dialog_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(DialogLayout, ControlsLieOnTheCharacterGrid) {
  const SCharSize chars{7, 16};
  EXPECT_EQ(LayoutControlRect({200, 100, 1000, 100}, {}, chars), (SPixelRect{24, 28, 141, 53}));
  // The margins shift everything; the client holds the farthest control.
  EXPECT_EQ(LayoutControlRect({200, 100, 1000, 100}, {100, 50, 0, 0}, chars), (SPixelRect{36, 41, 153, 67}));
  EXPECT_EQ(LayoutClientRect(1200, 200, {}, chars), (SPixelRect{0, 0, 142, 54}));
  EXPECT_EQ(LayoutClientRect(1200, 200, {100, 100, 100, 100}, chars), (SPixelRect{0, 0, 166, 108}));
  // Exact: 1000 units of a 10 pixel character are 170 pixels, not 169.
  EXPECT_EQ(UnitsToPixels(1000, 10), 170);
}

TEST(DialogLayout, MarginsInUnits) {
  EXPECT_EQ(MarginUnits(1.234, 7), 123);
  EXPECT_EQ(MarginUnits(0.005, 7), 1);
  EXPECT_EQ(MarginUnits(-1.0, 7), 7);
  EXPECT_EQ(MarginUnits(std::nan(""), 7), 7);
  EXPECT_EQ(MarginUnits(1e300, 7), 3000000);
}

TEST(DialogLayout, ResizeFollowsTheFlags) {
  const SPixelRect laid{100, 10, 200, 30};
  struct SCase {
    uint8_t flags;
    int32_t cx, cy;
    SPixelRect expected;
  };
  // First layout 200 x 100.
  const SCase cases[] = {
      {0x08, 250, 100, {150, 10, 250, 30}},  // move by the growth
      {0x80, 250, 100, {100, 10, 250, 30}},  // widen by the growth
      {0x0C, 250, 100, {125, 10, 225, 30}},  // move in proportion (1.25)
      {0x04, 251, 100, {125, 10, 225, 30}},  // half of 51 is 25
      {0x40, 250, 100, {100, 10, 225, 30}},
      {0xC0, 250, 100, {100, 10, 225, 30}},  // width 100 x 1.25
      {0x01, 200, 140, {100, 30, 200, 50}},
      {0x02, 200, 140, {100, 50, 200, 70}},
      {0x03, 200, 150, {100, 15, 200, 35}},
      {0x20, 200, 140, {100, 10, 200, 70}},
      {0x30, 200, 150, {100, 10, 200, 40}},
      {0xB6, 300, 200, {150, 110, 350, 150}},  // every axis at once
      {0xFF, 100, 50, laid},                    // smaller than the first layout
      {0x00, 400, 400, laid},
  };
  for (const SCase& c : cases) {
    EXPECT_EQ(ResizeControlRect(laid, c.flags, 200, 100, c.cx, c.cy), c.expected) << std::hex << int{c.flags};
  }
  EXPECT_EQ(ResizeControlRect(laid, 0xFF, 0, 100, 400, 400), laid);
}

}  // namespace
