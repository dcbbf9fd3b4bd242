#include "dialogs/dialog_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

TEST(DialogLayout, ControlsLieOnTheCharacterGrid) {
  const SCharSize chars{7, 16};
  EXPECT_EQ(LayoutControlRect({200, 100, 1000, 100}, {}, chars), (SPixelRect{24, 28, 141, 53}));
  // The margins shift everything.
  EXPECT_EQ(LayoutControlRect({200, 100, 1000, 100}, {100, 50, 0, 0}, chars), (SPixelRect{36, 41, 153, 67}));
  // Beside graphs the client ends on the farthest control's grid line.
  SControlSpan span;
  span.Add({200, 100, 1000, 100});
  EXPECT_EQ(LayoutClientRect(span, {}, chars, false), (SPixelRect{0, 0, 142, 54}));
  EXPECT_EQ(LayoutClientRect(span, {100, 100, 100, 100}, chars, false), (SPixelRect{0, 0, 166, 108}));
  // Exact: 1000 units of a 10 pixel character are 170 pixels, not 169.
  EXPECT_EQ(UnitsToPixels(1000, 10), 170);
}

// The client reaches as far past the farthest controls as the nearest ones
// stand from its left and top edges, the right and bottom margins in place
// of the left and top ones.
TEST(DialogLayout, TheControlsStandInTheSameMarginAllRound) {
  struct SCase {
    const char* m_pszWhat;
    std::vector<SItemUnits> m_items;
    SDialogMargins m_margins;
    SCharSize m_chars;
    SPixelRect m_client;
  };
  const SCase cases[] = {
      {"one control", {{200, 100, 1000, 100}}, {}, {7, 16}, {0, 0, 165, 81}},
      {"two rows", {{100, 100, 2000, 100}, {100, 300, 1000, 100}}, {}, {6, 17}, {0, 0, 224, 143}},
      {"at the corner", {{0, 0, 1000, 100}}, {}, {7, 16}, {0, 0, 119, 27}},
      {"equal margins", {{200, 100, 1000, 100}}, {100, 100, 100, 100}, {7, 16}, {0, 0, 189, 135}},
      {"margins right and below only", {{200, 100, 1000, 100}}, {0, 0, 100, 100}, {7, 16}, {0, 0, 176, 108}},
  };
  for (const SCase& c : cases) {
    SControlSpan span;
    SPixelRect controls{INT32_MAX, INT32_MAX, 0, 0};
    for (const SItemUnits& item : c.m_items) {
      span.Add(item);
      const SPixelRect r = LayoutControlRect(item, c.m_margins, c.m_chars);
      controls = {std::min(controls.m_nLeft, r.m_nLeft), std::min(controls.m_nTop, r.m_nTop),
                  std::max(controls.m_nRight, r.m_nRight), std::max(controls.m_nBottom, r.m_nBottom)};
    }
    const SPixelRect client = LayoutClientRect(span, c.m_margins, c.m_chars, true);
    EXPECT_EQ(client, c.m_client) << c.m_pszWhat;
    const SDialogMargins& m = c.m_margins;
    const SCharSize& ch = c.m_chars;
    EXPECT_EQ(client.m_nRight - controls.m_nRight - UnitsToPixels(m.m_nRight, ch.m_nWidth),
              controls.m_nLeft - UnitsToPixels(m.m_nLeft, ch.m_nWidth))
        << c.m_pszWhat;
    EXPECT_EQ(client.m_nBottom - controls.m_nBottom - UnitsToPixels(m.m_nBottom, ch.m_nHeight),
              controls.m_nTop - UnitsToPixels(m.m_nTop, ch.m_nHeight))
        << c.m_pszWhat;
  }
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
