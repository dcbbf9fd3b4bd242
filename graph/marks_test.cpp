/*
 * Tests fonts, segments, markers and text blocks by their drawing calls. A RecordingContext keeps
 * each call as a string, so the expected values are exact coordinates; a character counts 8 units
 * across and 16 high.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/markers.h"
#include "graph/segments.h"
#include "graph/text_block.h"
#include "platform/draw/recording_context.h"

namespace marks_test {

using Strings = std::vector<std::string>;
// With 101 units a side, the values 0 to 100 fall on the pixels 0 to 100 one to one.
constexpr platform::Rect kRect{0, 0, 101, 101};

TEST(MakeLogFontTest, CutsTheFaceAndSetsWeight) {
  const platform::Font font = MakeLogFont(120, std::wstring(40, L'a'), true, false, true);
  EXPECT_EQ(font.face.size(), 31u);
  EXPECT_EQ(font.weight, 700);
  EXPECT_TRUE(font.underline);
  EXPECT_EQ(MakeLogFont(80, L"Arial", false, false, false).weight, 0);
}

TEST(SegmentsTest, LanesTakeTheFirstFreeLane) {
  struct Case {
    std::vector<std::pair<double, double>> segments;
    std::vector<int> lanes;
  };
  const Case cases[] = {
      {{{0, 10}, {1, 9}, {2, 8}, {3, 7}}, {0, 1, 2, 2}},  // the fourth goes over the third
      {{{0, 10}, {10, 20}}, {0, 1}},                        // touching counts as overlapping
      {{{0, 10}, {11, 20}, {-5, -1}, {120, 130}}, {0, 0, -1, -1}},
      {{{10, 0}, {2, 3}}, {0, 0}},  // a reversed segment is compared by its stored ends
  };
  // Three lanes are offered. The result -1 marks segments wholly outside the range 0 to 100, which
  // take no lane.
  for (const Case& c : cases) {
    CSegments segments(0, 100, 0, 1, {}, 0xFF, 0, true, 20);
    for (auto [start, end] : c.segments) segments.Add({start, end, 0, L"", 0});
    EXPECT_EQ(segments.AssignLanes(3), c.lanes);
  }
}

TEST(SegmentsTest, DrawsTicksLineAndLabels) {
  struct Case {
    double start, end;
    uint32_t style;
    Strings lines;
    std::string text;
  };
  // y = 0.5 lies on row 50; labels are 8 units a character, 16 high.
  const Case cases[] = {
      {10, 30, 0, {"Line 10,40 10,60", "Line 30,40 30,60", "Line 10,50 30,50"}, "TextOut 12,34 ab"},
      {30, 10, 1, {"Line 30,40 30,60", "Line 10,40 10,60", "Line 30,50 10,50"}, "TextOut 12,34 ab"},
      {10, 30, 2 | 4 | 8, {"Line 10,0 10,101", "Line 30,0 30,101"}, "TextOut 12,34 ab"},
      {20, 20, 1, {"Line 20,40 20,60", "Line 20,40 20,60", "Line 20,50 20,50"}, "TextOut 12,24 ab"},
      {20, 20, 16, {"Line 20,40 20,60", "Line 20,40 20,60", "Line 20,50 20,50"}, ""},
  };
  // The label is centred between the ends: for 10 and 30 the middle is 20, less half of 16, which
  // gives 12. Its top 34 puts the bottom on row 50. When both ends meet at 20, the top is 24, so
  // the label ends where the ticks begin at 40.
  for (const Case& c : cases) {
    CSegments segments(0, 100, 0, 1, {}, 0xFF, 0, false, 20);
    segments.SetVisible(true);
    segments.Add({c.start, c.end, 0.5, L"ab", c.style});
    platform::RecordingContext dc;
    segments.Draw(dc, kRect, CGraphObject::kScreen);
    EXPECT_EQ(dc.CallsOf("Line"), c.lines) << c.style;
    const Strings texts = dc.CallsOf("TextOut");
    if (c.text.empty()) EXPECT_TRUE(texts.empty());
    else EXPECT_EQ(texts, Strings{c.text}) << c.style;
  }
}

TEST(MarkersTest, DrawnOnlyInsideTheRanges) {
  CMarkers markers(0, 100, 0, 100, {}, 0xFF, 0, 10);
  markers.SetVisible(true);
  // The range ends 0 and 100 are drawn, while 100.5 and -0.1 fall just outside.
  for (double x : {0.0, 100.0, 100.5, -0.1}) markers.Add({x, 50, L"m", 0});
  platform::RecordingContext dc;
  markers.Draw(dc, kRect, 0x00FF00);  // another mode is the colour itself
  EXPECT_EQ(dc.CallsOf("Line").size(), 4u);  // two crosses
  EXPECT_EQ(dc.CallsOf("SetPen")[0], "SetPen 0 1 00ff00");
  // The label ends 3 units left of the point at 0, and one character takes 8, hence -11.
  EXPECT_EQ(dc.CallsOf("TextOut")[0], "TextOut -11,50 m");
}

TEST(TextBlockTest, LinesAndLayout) {
  CText text(L"", {}, 0xFFFFFF, 0, 0x14);
  // Empty text still counts as one line.
  EXPECT_EQ(text.GetLineCount(), 1);
  EXPECT_TRUE(text.SetText(L"a\nb\n"));
  // The final line break opens a third, empty line.
  EXPECT_EQ(text.GetLineCount(), 3);
  EXPECT_EQ(text.SplitLines().back(), L"");
  EXPECT_TRUE(text.SetText(L"sample title\r\nline 2"));
  // The answers follow the line count: 1 to 3 and 3 to 2 gave true, while 2 to 2 gives false
  // although the text differs.
  EXPECT_FALSE(text.SetText(L"x\ny"));
  EXPECT_EQ(text.SetText(L"sample title\r\nline 2"), false);
  // Lines split at the line feed alone, so the carriage return stays.
  EXPECT_EQ(text.SplitLines()[0], L"sample title\r");

  struct Case {
    uint32_t style;
    Strings texts;
  };
  const Case cases[] = {
      {0x14, {"TextOut 0,0 ab", "TextOut 0,16 cdef"}},           // top, left
      {0x28, {"TextOut 85,69 ab", "TextOut 69,85 cdef"}},        // bottom, right
      {0x00, {"TextOut 42,34 ab", "TextOut 34,50 cdef"}},        // centred
      {0x01, {"TextOut 34,58 ab", "TextOut 50,66 cdef"}},        // running upwards, centred
      {0x12, {"TextOut 66,0 ab", "TextOut 50,0 cdef"}},          // running downwards, top
      {0x03, {}},
  };
  // In the centred case two lines take 32 of 101 units, so the first top is 34, and "ab" starts at
  // (101 - 16) / 2 = 42. Running upwards, the same text starts at its lower end, 42 + 16 = 58.
  for (const Case& c : cases) {
    CText block(L"ab\ncdef", {}, 0xFFFFFF, 0, c.style);
    block.SetVisible(true);
    platform::RecordingContext dc;
    block.Draw(dc, kRect, CGraphObject::kScreen);
    EXPECT_EQ(dc.CallsOf("TextOut"), c.texts) << c.style;
  }
}

// A title longer than its strip is cut where it ends, with an ellipsis, or
// left out; centred whole, it would lose both its ends to the strip's edges.
TEST(TextBlockTest, ALineLongerThanItsRectangleIsCutOrLeftOut) {
  // In a strip of 60, seven characters take 56, so six letters and the ellipsis remain, starting
  // at (60 + 56) / 2 = 58. A width of 90 has room for eleven, but the blank before the ellipsis
  // goes, which leaves 80 units starting at 5. A height of 15 cannot hold a letter and the
  // ellipsis, 16 together.
  struct Case {
    const char* what;
    uint32_t style;
    platform::Rect rect;
    const wchar_t* text;
    Strings texts;
  };
  const Case cases[] = {
      {"fits whole", 0x01, {0, 0, 20, 80}, L"Frequency", {"TextOut 2,76 Frequency"}},
      {"upwards, cut", 0x01, {0, 0, 20, 60}, L"Frequency", {"TextOut 2,58 Freque\u2026"}},
      {"downwards, cut", 0x12, {0, 0, 20, 60}, L"Frequency", {"TextOut 18,0 Freque\u2026"}},
      {"no blank before the cut", 0x00, {0, 0, 90, 20}, L"Frequency of sound",
       {"TextOut 5,2 Frequency\u2026"}},
      {"each line on its own", 0x14, {0, 0, 40, 40}, L"Level\nFrequency",
       {"TextOut 0,0 Level", "TextOut 0,16 Freq\u2026"}},
      {"not even a letter fits", 0x01, {0, 0, 20, 15}, L"Frequency", {}},
      {"a collapsed strip", 0x01, {0, 30, 20, 20}, L"Frequency", {}},
  };
  for (const Case& c : cases) {
    CText block(c.text, {}, 0xFFFFFF, 0, c.style);
    block.SetVisible(true);
    platform::RecordingContext dc;
    block.Draw(dc, c.rect, CGraphObject::kScreen);
    EXPECT_EQ(dc.CallsOf("TextOut"), c.texts) << c.what;
  }
}

}  // namespace
