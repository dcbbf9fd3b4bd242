/*
 * Exercises single cursors and pairs through their public methods, with pixel positions worked out
 * for small fixed rectangles. Conversions, clamping, snapping, grabbing and drawing are each
 * checked on fresh cursors, and drawing is compared as text recorded by a RecordingContext. The
 * virtual screen size and the message box presenter are shared by the whole program, so a test
 * that depends on one of them sets it itself.
 */
#include "graph/cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "graph/cursor_pair.h"
#include "platform/draw/recording_context.h"
#include "platform/messages/message_box.h"

namespace {

// The right and bottom edges are exclusive: the last column is 199 and the last row 99, so a range
// is spread over 199 or 99 steps.
constexpr platform::Rect kRect{0, 0, 200, 100};

// Ten points (i, 10 i) over the x range 0..9.
class TenPoints : public CDataSet {
 public:
  TenPoints() : CDataSet(L"points", true) {}
  bool Consume(const CSampleSource&) override { return false; }
  bool HasPoints() override { return true; }
  int GetLastPointIndex() override { return 9; }
  // Rounds x and ignores y, with no limit at the last point: 4.2 gives 4, but 20 gives 20, which
  // is no valid index.
  int FindNearestPoint(double x, double) override { return static_cast<int>(x + 0.5); }
  double GetPointX(int i) override { return i; }
  double GetPointY(int i) override { return 10.0 * i; }
};

// The cursor starts at (0, 0), the lower left corner of an unturned plot. The four colours are
// screen normal, screen active, print normal and print active; the last is distinct so that the
// drawing test can recognise it.
CCursor MakeCursor(int style, int pairIndex = 0) {
  return CCursor({.xMin = 0, .xMax = 100, .yMin = 0, .yMax = 50, .style = style, .pairIndex = pairIndex,
                  .colors = {0xFF, 0xFF00, 0, 0x808080}},
                 true);
}

TEST(CursorTest, ValuesSurviveEveryRotationAndMirrorAsARoundTrip) {
  for (int rotation : {0, 90, 180, 270})
    for (int mirror = 0; mirror < 4; ++mirror) {
      CCursor cursor = MakeCursor(4);
      cursor.SetRotation(rotation);
      cursor.SetMirror(mirror);
      for (double x : {0.0, 25.0, 100.0})
        for (double y : {0.0, 12.5, 50.0}) {
          const int h = cursor.ValueToScreenX(x, y, kRect), v = cursor.ValueToScreenY(x, y, kRect);
          ASSERT_TRUE(h >= 0 && h < 200 && v >= 0 && v < 100);
          // The tolerances cover the coarsest pixel step. Turned by 90 degrees, x spreads 100
          // units over 99 rows, about 1.01 each, and rounding loses half of that; unturned, y has
          // about 0.51 per row.
          EXPECT_NEAR(cursor.ScreenToValueX(h, v, kRect), x, 1.0) << rotation << "/" << mirror;
          EXPECT_NEAR(cursor.ScreenToValueY(h, v, kRect), y, 0.6) << rotation << "/" << mirror;
        }
      // Which screen corner the minimum of both axes lands in.
      const int h = cursor.ValueToScreenX(0, 0, kRect), v = cursor.ValueToScreenY(0, 0, kRect);
      // Each mirror bit flips one data axis, bit 1 for x and bit 2 for y, and cancels a flip that
      // comes from the rotation. At 90 degrees unmirrored y runs leftwards and x upwards, so the
      // minimum of both lands at (199, 99).
      const bool right = rotation == 0 || rotation == 180 ? (rotation == 180) != ((mirror & 1) != 0)
                                                          : (rotation == 90) != ((mirror & 2) != 0);
      const bool top = rotation == 0 || rotation == 180 ? (rotation == 180) != ((mirror & 2) != 0)
                                                        : (rotation == 270) != ((mirror & 1) != 0);
      EXPECT_EQ(h, right ? 199 : 0) << rotation << "/" << mirror;
      EXPECT_EQ(v, top ? 0 : 99) << rotation << "/" << mirror;
    }
  CCursor odd = MakeCursor(4);
  odd.SetRotation(45);
  // Without a quarter turn there is no axis mapping, and both conversions give 0. On an unturned
  // plot pixel 50 would read as about 25.
  EXPECT_EQ(odd.ValueToScreenX(0, 0, kRect), 0);
  EXPECT_EQ(odd.ScreenToValueX(50, 50, kRect), 0.0);
}

TEST(CursorTest, ScreenStyleTurnsWithTheGraph) {
  // Indexed by style: a quarter turn swaps upright and level shapes in pairs, while the small
  // cross (4) and the crosshair (5) stay as they are.
  const int turned[10] = {1, 0, 3, 2, 4, 5, 7, 6, 9, 8};
  for (int style = 0; style < 10; ++style) {
    CCursor cursor = MakeCursor(style);
    EXPECT_EQ(cursor.GetScreenStyle(), style);
    cursor.SetRotation(90);
    EXPECT_EQ(cursor.GetScreenStyle(), turned[style]);
  }
  int boxes = 0;
  platform::SetMessageBoxPresenter([&](const std::wstring& text, const std::wstring&, uint32_t) {
    EXPECT_EQ(text, CCursor::kBadStyleText);
    ++boxes;
    return 1;
  });
  CCursor bad = MakeCursor(12);
  EXPECT_EQ(bad.GetScreenStyle(), 12);
  EXPECT_EQ(bad.GetScreenStyle(), 12);
  EXPECT_EQ(boxes, 1);  // once, not on every repaint
  // The presenter refers to the local counter, so it has to be removed before the test ends. The
  // hit test after it asks for the screen style again, which has already been reported.
  platform::SetMessageBoxPresenter(nullptr);
  EXPECT_FALSE(bad.HitTest(kRect, 0, 0));
}

TEST(CursorTest, ClampModesAndZooms) {
  struct Case {
    int mode;
    double x;
    double stored;
    bool inside;
  };
  // With a full range of 0 to 100 and a view of 20 to 60, the same x of 150 is kept in mode 0, cut
  // to 100 in mode 1 and to 60 in mode 2.
  const Case cases[] = {{0, 150, 150, false}, {1, 150, 100, true}, {2, 150, 60, true}, {1, -5, 0, true}};
  for (const Case& c : cases) {
    CCursor cursor = MakeCursor(0);
    cursor.SetView(AxisBit(kAxisX), 20, 60);
    cursor.SetClampMode(c.mode);
    cursor.SetPosition(c.x, 10);
    EXPECT_EQ(cursor.GetX(), c.stored) << c.mode;
    EXPECT_EQ(cursor.IsInside(), c.inside) << c.mode;
  }
  CCursor cursor = MakeCursor(0);
  cursor.SetClampMode(2);
  cursor.SetPosition(10, 10);
  cursor.SetView(AxisBit(kAxisX), 20, 60);  // left of the new view: a sixteenth inside
  // The view is 40 wide, a sixteenth of it is 2.5, and 20 + 2.5 = 22.5.
  EXPECT_EQ(cursor.GetX(), 22.5);
}

TEST(CursorTest, MarkerSizeFollowsTheScreenHeight) {
  // The heights sit on the limits: 1024 still gives 6 and 1025 already 7. The size is set before
  // each cursor is made.
  for (auto [height, size] : {std::pair{800, 5}, {1024, 6}, {1025, 7}}) {
    SetVirtualScreenSize({1280, height});
    EXPECT_EQ(MakeCursor(0).GetMarkerSize(), size);
  }
}

TEST(CursorTest, AttachedCursorReadsAndStepsThroughPoints) {
  TenPoints points;
  CCursor cursor({.xMin = 0, .xMax = 9, .yMin = 0, .yMax = 90, .x = 4.2, .style = 4, .colors = {0, 0, 0, 0}}, true);
  cursor.AttachDataSet(&points);
  // 4.2 snaps to point 4, whose y of 40 replaces the cursor's own y of 0.
  EXPECT_EQ(cursor.GetPointIndex(), 4);
  EXPECT_EQ(cursor.GetY(), 40);
  cursor.StepIndex(9, false);
  EXPECT_EQ(cursor.GetX(), 9);
  cursor.StepIndex(3, true);
  EXPECT_EQ(cursor.GetPointIndex(), 9);  // kept at the last point
  cursor.SetRotation(180);
  cursor.StepIndex(1, true);  // x runs right to left: a step goes back
  EXPECT_EQ(cursor.GetPointIndex(), 8);
  // An absolute step is not reversed by the rotation. The relative step after it would lead to -1
  // and is kept at 0.
  cursor.StepIndex(0, false);
  cursor.StepIndex(1, true);
  EXPECT_EQ(cursor.GetPointIndex(), 0);
  cursor.MoveToNearestPoint(20, 0);  // outside without clamping
  // With no point taken the index is -1, and the cursor reports the place it was given instead of
  // a point's values.
  EXPECT_EQ(cursor.GetPointIndex(), -1);
  EXPECT_EQ(cursor.GetX(), 20);
}

TEST(CursorTest, HarmonicCursorGrabsItsTicks) {
  CCursor cursor({.xMin = 0, .xMax = 1000, .yMin = 0, .yMax = 100, .x = 40, .y = 20, .style = 6,
                  .colors = {0, 0, 0, 0}},
                 true);
  // 1001 columns make 1000 steps for 1000 units, so tick k stands at column 40 k and the third at
  // 120.
  const platform::Rect rect{0, 0, 1001, 300};  // one pixel per x unit
  const int base = cursor.GetPixelY(rect);
  EXPECT_EQ(cursor.GetPixelX(rect), 40);
  EXPECT_TRUE(cursor.HitTest(rect, 122, base - 20));    // 2 right of the 3rd tick, above
  EXPECT_FALSE(cursor.HitTest(rect, 122, base + 10));   // below: the ticks point up
  cursor.BeginDragAt(rect, 122, base - 20);
  EXPECT_EQ(cursor.GetDragMode(), CCursor::kOnlyX);
  EXPECT_EQ(cursor.GetHarmonicIndex(), 3);
  cursor.MoveTo(300, 0);
  // Tick 3 is pulled to 300, so the base coordinate becomes 300 / 3 = 100.
  EXPECT_EQ(cursor.GetX(), 100);  // the grabbed tick follows the pointer
  // Column 500 now also holds tick 5, but one pixel off the base line still counts as the base
  // line, which goes first.
  cursor.BeginDragAt(rect, 500, base + 1);
  EXPECT_EQ(cursor.GetDragMode(), CCursor::kOnlyY);
}

TEST(CursorTest, HitAndDragByScreenStyle) {
  CCursor tick = MakeCursor(2);
  tick.SetPosition(50, 25);
  const int h = tick.GetPixelX(kRect), v = tick.GetPixelY(kRect);
  EXPECT_TRUE(tick.HitTest(kRect, h - 30, v));
  // The tick is caught up to 40 pixels from the line, so 30 hits and 41 misses.
  EXPECT_FALSE(tick.HitTest(kRect, h - 41, v));
  tick.BeginDragAt(kRect, h - 30, v);
  EXPECT_EQ(tick.GetDragMode(), CCursor::kOnlyY);  // along the tick
  tick.SetRotation(90);
  tick.BeginDragAt(kRect, tick.GetPixelX(kRect), tick.GetPixelY(kRect) + 20);
  EXPECT_EQ(tick.GetDragMode(), CCursor::kOnlyY);  // a horizontal line on screen, pressed off the tick

  CCursor line = MakeCursor(0);
  line.SetPosition(50, 25);
  line.BeginDrag();
  const int before = line.GetPixelX(kRect);
  line.MoveByPixels(kRect, 500, 0, true);  // would leave the rectangle: stays
  EXPECT_EQ(line.GetPixelX(kRect), before);
  // Style 0 drags in x only, so the 7 pixels downwards are dropped and y stays 25.
  line.MoveByPixels(kRect, 10, 7, true);
  EXPECT_EQ(line.GetPixelX(kRect), before + 10);
  EXPECT_EQ(line.GetY(), 25);
}

TEST(CursorTest, DrawsLinesAndPairFlags) {
  // A height of 800 gives marker size 5, on which the flag corners below depend: 10 long and 5
  // high.
  SetVirtualScreenSize({1280, 800});
  for (int pairIndex : {0, 1}) {
    CCursor cursor = MakeCursor(0, pairIndex);
    platform::RecordingContext dc;
    cursor.Draw(dc, kRect, CGraphObject::kScreen);
    EXPECT_EQ(dc.CallsOf("Line"), std::vector<std::string>{"Line 0,0 0,100"});
    const auto flags = dc.CallsOf("Polygon");
    if (pairIndex == 0) EXPECT_TRUE(flags.empty());
    else EXPECT_EQ(flags, (std::vector<std::string>{"Polygon 1,100 11,100 1,95", "Polygon 1,-1 11,-1 1,4"}));
  }
  CCursor turned = MakeCursor(0, 1);
  turned.SetRotation(90);
  platform::RecordingContext dc;
  turned.Draw(dc, kRect, CGraphObject::kScreen);
  // Turned by 90 degrees the upright line becomes a level one on the bottom row, where x has its
  // minimum, and a level line carries no flags even in a pair.
  EXPECT_EQ(dc.CallsOf("Line"), std::vector<std::string>{"Line 0,99 200,99"});
  EXPECT_TRUE(dc.CallsOf("Polygon").empty());
  turned.BeginDrag();
  dc.Clear();
  turned.Draw(dc, kRect, CGraphObject::kPrinter);
  EXPECT_EQ(dc.CallsOf("SetPen")[0], "SetPen 0 1 808080");  // the active print colour
}

TEST(CursorPairTest, StylesGrabbingAndClickPoint) {
  CCursorPair pair(0, 1, 0, 1, 0.5, 0.5, 0.5, 0.5, 7, 0, 0, 0, 0, true);
  EXPECT_EQ(pair.First().GetStyle(), 6);
  EXPECT_EQ(pair.Second().GetStyle(), 7);
  // 9 is unknown and falls back to the small cross; 6 and 3 both give upright lines.
  for (auto [style, first] : {std::pair{0, 4}, {9, 4}, {6, 0}, {3, 0}}) {
    pair.SetStyle(style);
    EXPECT_EQ(pair.First().GetStyle(), first);
  }
  pair.Enable(true, true);
  // Both cursors stand at the middle of the plot, right under the pointer, so the miss comes from
  // the pair style alone.
  pair.SetStyle(6);
  EXPECT_FALSE(pair.HitTest(kRect, 100, 50));
  pair.SetStyle(0);
  EXPECT_TRUE(pair.HitTest(kRect, 100, 50));
  pair.BeginDragAt(kRect, 100, 50);  // both are hit: the first is grabbed
  EXPECT_EQ(pair.Dragged(), &pair.First());

  // 5 is not a mirror code: the pair refuses it and the cursors keep theirs.
  EXPECT_FALSE(pair.SetMirror(5));
  EXPECT_EQ(pair.First().GetMirror(), 0);
  EXPECT_TRUE(pair.SetRotation(90));
  EXPECT_EQ(pair.Second().GetRotation(), 90);

  // A click reads the point under the mouse as a plain click there places
  // a cursor, turned and mirrored with the graph, wherever the plot lies in
  // its window: 20 of 100 columns in, 9 of 50 rows up.
  const platform::Rect rect{119, 45, 219, 95};
  const platform::Point point{139, 85};
  // Counted in steps between pixels: column 139 is 20 steps from 119 with 99 in all, and row 85 is
  // 9 steps above the last row, 94, with 49 in all.
  const double a = 20.0 / 99, b = 9.0 / 49;
  struct Case {
    int rotation, mirror;
    double x, y;
  };
  // Mirror code 3 flips both axes, which equals a half turn, so 180/3 reads like 0/0 and 90/3 like
  // 270/0.
  const Case cases[] = {{0, 0, a, b},         {0, 3, 1 - a, 1 - b},   {90, 0, b, 1 - a},  {90, 3, 1 - b, a},
                        {180, 0, 1 - a, 1 - b}, {180, 3, a, b},       {270, 0, 1 - b, a}, {270, 3, b, 1 - a}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rotation) + "/" + std::to_string(c.mirror));
    pair.SetRotation(c.rotation);
    pair.SetMirror(c.mirror);
    double x, y;
    pair.SetClickPoint(rect, point, 3);
    EXPECT_EQ(pair.TakeClickPoint(x, y), 3);
    EXPECT_DOUBLE_EQ(x, c.x);
    EXPECT_DOUBLE_EQ(y, c.y);
    // The flag was used up by the first call, while x and y are filled with the same values again,
    // so the comparisons below still hold.
    EXPECT_EQ(pair.TakeClickPoint(x, y), 0);
    pair.MoveCursorBy(1, rect, point.x, point.y, false);
    // Exact equality is meant: a move to that pixel must give the very value the click was read
    // as.
    EXPECT_EQ(pair.First().GetX(), x);
    EXPECT_EQ(pair.First().GetY(), y);
  }
}

TEST(CursorPairTest, ConnectorOnlyForCrossingStyles) {
  // Two crosshairs make four lines and the connector a fifth. Pair style 2 draws one level line
  // per cursor and no connector, although it is switched on.
  for (auto [style, lines] : {std::pair{1, 5u}, {2, 2u}}) {
    CCursorPair pair(0, 1, 0, 1, 0.2, 0.2, 0.8, 0.8, style, 0, 0, 0, 0, true);
    pair.Enable(true, true);
    pair.SetConnector(true);
    platform::RecordingContext dc;
    pair.Draw(dc, kRect, CGraphObject::kScreen);
    EXPECT_EQ(dc.CallsOf("Line").size(), lines) << style;
  }
}

}  // namespace
