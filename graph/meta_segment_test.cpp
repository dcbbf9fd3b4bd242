/*
 * Checks meta segments on a plot where one pixel is one unit, so that expected bounds and pixels
 * can be worked out by hand. The record's masked copying comes first, then dragging, locks, edges
 * outside the view, selection, pointers and tool tips, and last the drawing of figures and fills.
 * Drawing goes to a recording context whose calls are compared. The drag tests compute the pixel
 * rectangle, move it, and ask for the record, which turns the pixels back into bounds.
 */
#include "graph/meta_segment.h"

#include <gtest/gtest.h>

#include "platform/draw/recording_context.h"

namespace {

using Info = SMetaSegmentInfo;
constexpr platform::Rect kPlot{0, 0, 101, 101};  // one pixel per unit on 0..100

// Mode 2 by default, so segments can be moved and resized unless a test says otherwise.
Info Record(double left, double right, double top, double bottom, int mode = 2) {
  Info info;
  info.left = left;
  info.right = right;
  info.top = top;
  info.bottom = bottom;
  info.interactionMode = mode;
  info.name = L"seg";
  return info;
}

TEST(MetaSegmentInfoTest, FieldMaskLimitsTheBounds) {
  Info target = Record(0, 10, 10, 0);
  target.modified = true;
  Info incoming = Record(5, 20, 30, 1);
  incoming.text = L"new";
  // Of the bounds only the left one may pass: 5 replaces 0, while the right stays 10 although 20
  // arrives. The text is not subject to the mask.
  incoming.SetFieldMask(Info::kLeft);
  target.Assign(incoming);
  EXPECT_EQ(target.left, 5);
  EXPECT_EQ(target.right, 10);
  EXPECT_EQ(target.text, L"new");
  EXPECT_FALSE(target.modified);
  EXPECT_EQ(target.FieldMask(), 0u);

  target.modified = true;
  // A mask without any edge bit brings no bounds, so the modified flag has to survive.
  incoming.SetFieldMask(Info::kFont);
  target.Assign(incoming);
  EXPECT_EQ(target.right, 10);
  EXPECT_TRUE(target.modified);

  target.modified = false;
  Info same = target;
  target.Assign(same);
  // Assigning equal values must leave no change bits.
  EXPECT_EQ(target.ChangeBits(), 0u);
}

TEST(MetaSegmentTest, DraggingAnEdgePastTheOtherStopsAndIsNotCommitted) {
  CMetaSegment segment(0, 100, 0, 100, Record(20, 40, 60, 40), kPlot, 0, 0);
  const platform::Rect r = segment.CalcPixelRect(kPlot);
  // Screen y runs downward, so top 60 lies at 100 - 60 = 40 and bottom 40 at 60. Right and bottom
  // are one past the last pixel, hence 41 and 61.
  EXPECT_EQ(r, (platform::Rect{20, 40, 41, 61}));
  EXPECT_EQ(segment.HitTestMovable(kPlot, {20, 50}), CMetaSegment::kLeft);
  // The left edge at 20 would land on 70, beyond the right edge at 41, so it stops there.
  EXPECT_TRUE(segment.MoveBy(50, 0, kPlot, CMetaSegment::kLeft));
  EXPECT_EQ(segment.GetPixelRect().left, segment.GetPixelRect().right);
  EXPECT_EQ(segment.GetInfo().left, 20);  // width 0 is refused by the bounds

  CMetaSegment moved(0, 100, 0, 100, Record(20, 40, 60, 40), kPlot, 0, 0);
  moved.CalcPixelRect(kPlot);
  // Ten pixels right turn 20..40 into 30..50; five pixels up raise the top from 60 to 65.
  EXPECT_TRUE(moved.MoveBy(10, -5, kPlot, CMetaSegment::kInside));
  const Info& info = moved.GetInfo();
  EXPECT_EQ(info.left, 30);
  EXPECT_EQ(info.right, 50);
  EXPECT_EQ(info.top, 65);
  EXPECT_TRUE(info.modified);
}

TEST(MetaSegmentTest, BoundLocksFollowTheRotation) {
  for (int rotation : {0, 90}) {
    Info info = Record(20, 40, 60, 40);
    // Locks the x bounds, which lie along the screen's horizontal at 0 degrees and along its
    // vertical at 90.
    info.flags = Info::kFixX;
    CMetaSegment segment(0, 100, 0, 100, info, kPlot, rotation, 0);
    const platform::Rect r = segment.CalcPixelRect(kPlot);
    const int hit = segment.HitTestMovable(kPlot, {r.left, (r.top + r.bottom) / 2});
    // The point is halfway down the left edge. With the horizontal locked that edge cannot be
    // grabbed and counts as inside; at 90 degrees it is free.
    EXPECT_EQ(hit, rotation == 0 ? CMetaSegment::kInside : CMetaSegment::kLeft) << rotation;
    segment.MoveBy(7, 7, kPlot, CMetaSegment::kInside);
    const platform::Rect after = segment.GetPixelRect();
    // At 0 degrees only the vertical moves; at 90 the lock fixes the vertical screen extent.
    EXPECT_EQ(after.left - r.left, rotation == 0 ? 0 : 7) << rotation;
    EXPECT_EQ(after.top - r.top, rotation == 0 ? 7 : 0) << rotation;
  }
}

TEST(MetaSegmentTest, BoundsOutsideTheViewStay) {
  CMetaSegment segment(0, 100, 0, 100, Record(20, 40, 150, 40), kPlot, 0, 0);
  // Top 150 is above the view's maximum of 100, while the other three edges are in view.
  EXPECT_EQ(segment.GetOutOfViewFlags(), CMetaSegment::kTop);
  segment.CalcPixelRect(kPlot);
  EXPECT_FALSE(segment.MoveBy(0, 5, kPlot, CMetaSegment::kInside) && segment.GetInfo().bottom != 40);
  // Ten pixels up raise the bottom from 40 to 50. The top must come back as exactly 150, not as a
  // value worked out from the edge of the plot.
  segment.MoveBy(0, -10, kPlot, CMetaSegment::kBottom);
  const Info& info = segment.GetInfo();
  EXPECT_EQ(info.top, 150);
  EXPECT_EQ(info.bottom, 50);
  // Key state 8 matches the record's default requiredKeys, so the hand is not due to a missing
  // key.
  EXPECT_EQ(segment.GetMousePointer(CMetaSegment::kInside, 8), MousePointer::kHand);
}

TEST(MetaSegmentTest, SelectionPointersAndToolTips) {
  CMetaSegment fixed(0, 100, 0, 100, Record(20, 40, 60, 40, 0), kPlot, 0, 0);
  // Interaction mode 0 refuses the selection, and the hit test below finds nothing to grab either.
  fixed.SetSelected(true);
  EXPECT_FALSE(fixed.IsSelected());
  EXPECT_EQ(fixed.HitTestMovable(kPlot, {30, 50}), 0);

  Info info = Record(20, 40, 60, 40);
  // The mean line is left out, so it adds no line to the count below.
  info.flags = Info::kBoxWhisker | Info::kMinLine | Info::kMaxLine | Info::kMedianLine | Info::kBox | Info::kWhiskers;
  info.minimum = 22;
  info.maximum = 38;
  info.median = 30;
  info.lowerQuartile = 26;
  info.upperQuartile = 34;
  info.label = L"speaker";
  info.text = L"box";
  CMetaSegment box(0, 100, 0, 100, info, kPlot, 0, 0);
  box.CalcPixelRect(kPlot);
  // The point lies on the median, since value 30 is at pixel 30. The tip gives the statistic with
  // two decimals and the label.
  EXPECT_EQ(box.GetToolTipText({30, 50}), L"median=30.00 speaker");
  // Away from the figure the tip falls back to the segment's text.
  EXPECT_EQ(box.GetToolTipText({10, 90}), L"box");
  EXPECT_EQ(box.GetMousePointer(CMetaSegment::kInside, 0), MousePointer::kHand);  // no control key
  // The left and top edges together form the upper left corner, which is resized along the
  // northwest-southeast diagonal.
  EXPECT_EQ(box.GetMousePointer(CMetaSegment::kLeft | CMetaSegment::kTop, 8), MousePointer::kSizeNWSE);
  // minimum, maximum, median, two quartiles, two box sides and two whiskers
  EXPECT_EQ(box.FigureLines().size(), 9u);
  platform::RecordingContext dc;
  box.Paint(dc, kPlot);
  // One pen more than the nine figure lines.
  EXPECT_EQ(dc.CallsOf("SetPen").size(), 10u);
  EXPECT_TRUE(dc.CallsOf("TextOut").empty());  // a figure draws no text
}

// Serves one 2 x 1 picture (red, blue) for the path "pic.png".
class FakeLoader : public platform::BitmapLoader {
 public:
  bool LoadBitmapFile(const std::wstring& path, platform::Bitmap& out) const override {
    if (path != L"pic.png") return false;
    out = {2, 1, 24, {platform::Rgb(255, 0, 0), platform::Rgb(0, 0, 255)}, {}};
    return true;
  }
};

// How a filled segment is drawn: its picture stretched over its rectangle,
// else its fill colour; a file that cannot be read leaves no picture and
// the record's former file name.
TEST(MetaSegmentTest, AFilledSegmentShowsItsPictureOrItsColour) {
  const FakeLoader loader;
  // Has to be set before the segment is built, because the constructor already loads the picture
  // named in the record.
  platform::SetBitmapLoader(&loader);
  Info info = Record(10, 30, 60, 40);
  info.flags = Info::kFilled;
  info.fillColor = platform::Rgb(0, 255, 0);
  info.bitmapFile = L"pic.png";
  CMetaSegment segment(0, 100, 0, 100, info, kPlot, 0, 0);
  EXPECT_TRUE(segment.HasPicture());
  // Draws into a fresh context on each call and keeps just the image and solid fills, so other
  // drawing calls do not affect the counts.
  const auto drawn = [&] {
    platform::RecordingContext dc;
    segment.DrawSegment(dc, kPlot, CGraphObject::kScreen, 1);
    std::vector<std::string> fills;
    for (const std::string& call : dc.Calls())
      if (call.starts_with("DrawImage") || call.starts_with("FillSolidRect")) fills.push_back(call);
    return fills;
  };
  const platform::Rect r = segment.CalcPixelRect(kPlot);
  // The corners as the recorded call writes them, here 10,40,31,61.
  const std::string target = std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                             "," + std::to_string(r.bottom);
  ASSERT_EQ(drawn().size(), 1u);
  EXPECT_TRUE(drawn()[0].starts_with("DrawImage 2x1 ")) << drawn()[0];
  EXPECT_NE(drawn()[0].find(target), std::string::npos) << drawn()[0] << " into " << target;

  info.bitmapFile = L"missing.png";
  segment.ApplyInfo(info, kPlot);
  EXPECT_FALSE(segment.HasPicture());
  // The failed name must not replace the last one that loaded, even though the picture itself is
  // gone.
  EXPECT_EQ(segment.GetInfo().bitmapFile, L"pic.png");
  ASSERT_EQ(drawn().size(), 1u);
  // Without a picture the segment is filled with its colour instead of being left empty.
  EXPECT_TRUE(drawn()[0].starts_with("FillSolidRect")) << drawn()[0];

  info.bitmapFile = L"pic.png";  // the name the record kept: loaded again
  segment.ApplyInfo(info, kPlot);
  // The name equals the one in the record but no picture is held, so an unchanged name alone must
  // not prevent loading.
  EXPECT_TRUE(segment.HasPicture());
  info.flags = 0;  // framed only: no fill at all
  segment.ApplyInfo(info, kPlot);
  // The picture is still named in the record, but without kFilled it is not drawn.
  EXPECT_TRUE(drawn().empty());
  // The loader is a local object, so the global pointer is reset before it goes out of scope.
  platform::SetBitmapLoader(nullptr);
}

}  // namespace
