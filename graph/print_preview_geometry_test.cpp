#include "graph/print_preview_geometry.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/draw/recording_context.h"

namespace {

using platform::Rect;

struct PreviewCase {
  const char* name;
  int layout;
  float paperW, paperH;
  Rect item;
  SPreviewGeometry expected;
};

void PrintTo(const PreviewCase& c, std::ostream* os) { *os << c.name; }

class PreviewGeometryTest : public testing::TestWithParam<PreviewCase> {};

TEST_P(PreviewGeometryTest, PlacesSheetLayoutAndPicture) {
  const PreviewCase& c = GetParam();
  SPreviewLayout layout;
  layout.m_nPageLayout = c.layout;
  layout.m_fPaperWidth = c.paperW;
  layout.m_fPaperHeight = c.paperH;
  const SPreviewGeometry g = ComputePreviewGeometry(layout, c.item);
  EXPECT_EQ(g.m_page, c.expected.m_page);
  EXPECT_EQ(g.m_layout, c.expected.m_layout);
  EXPECT_EQ(g.m_picture, c.expected.m_picture);
}

// The drawing area of a 104 x 154 button is 100 x 150 from (1, 1). A sheet
// of 21 x 29.5 cm then takes the full width, 140 high, centred at row 76:
// 1 cm is 4.76 pixels across and 4.75 down, the header ends at row 10.75.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PreviewGeometryTest,
    testing::Values(
        PreviewCase{"FullPage", 0, 21, 29.5f, {0, 0, 104, 154}, {{1, 6, 101, 146}, {1, 11, 101, 146}, {6, 15, 96, 141}}},
        PreviewCase{"HalfPage", 1, 21, 29.5f, {0, 0, 104, 154}, {{1, 6, 101, 146}, {1, 11, 101, 78}, {6, 15, 96, 74}}},
        PreviewCase{"QuarterPage", 2, 21, 29.5f, {0, 0, 104, 154}, {{1, 6, 101, 146}, {1, 11, 51, 78}, {6, 15, 46, 74}}},
        // 20 x 15 cm from the margins: the picture reaches the sheet's right edge.
        PreviewCase{"FullCustom", 5, 21, 29.5f, {0, 0, 104, 154}, {{1, 6, 101, 146}, {1, 11, 101, 146}, {6, 15, 101, 87}}},
        // A wide button: the sheet takes the full height, centred at column 101.
        PreviewCase{"FullHeight", 0, 21, 29.5f, {0, 0, 204, 104}, {{66, 1, 136, 101}, {66, 4, 136, 101}, {69, 8, 133, 98}}},
        PreviewCase{"NoPaper", 0, 0, 29.5f, {0, 0, 104, 154}, {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}}),
    [](const testing::TestParamInfo<PreviewCase>& p) { return std::string(p.param.name); });

TEST(PreviewPaintTest, PaintsShadowOutlineSheetLayoutAndClippedPicture) {
  SPreviewGeometry g{{10, 10, 50, 70}, {10, 15, 50, 70}, {12, 17, 60, 68}};
  platform::RecordingContext dc;
  DrawPreview(dc, g);
  const std::vector<std::string> expected{
      "FillSolidRect 13,13,53,73 000000", "FillSolidRect 9,9,51,71 000000", "FillSolidRect 10,10,50,70 5c5c5c",
      "FillSolidRect 10,15,50,70 c0c0c0", "FillSolidRect 12,17,50,68 ffffff"};
  EXPECT_EQ(dc.CallsOf("FillSolidRect"), expected);
}

}  // namespace
