/*
 * Paints curves and clouds into a recording context and compares the recorded calls, as text, with
 * the expected ones; the last test renders an image and reads its pixels. The fixture supplies x
 * values 0 to 4, and a test adds the y values and style it needs. On the 101-pixel plot one unit
 * is 25 pixels, so x maps to 25x and y to row 101 - 25y.
 */
#include "graph/xy_function.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "graph/scatter_function.h"
#include "platform/draw/recording_context.h"
#include "platform/gdi/offscreen_test_support.h"

namespace xy_function_test {

using platform::Rect;
constexpr platform::Color kWhite = platform::Rgb(255, 255, 255);
constexpr Rect kPlot{0, 0, 101, 101};

// A recorded point is written as "x,y", so the commas of a polyline or polygon call count its
// points.
int Points(const std::string& call) { return static_cast<int>(std::count(call.begin(), call.end(), ',')); }

// An x/y plot of five points over x 0..4 and y 0..4.
class XYPlotTest : public testing::Test {
 protected:
  XYPlotTest() : set(L"xy", nullptr, nullptr, 5, true), plot(L"xy", &set, 0, 4, 0, 4, 0, 0, 1, kWhite, 0, true) {
    const double x[] = {0, 1, 2, 3, 4};
    set.SetX(x);
    plot.SetVisible(true);
  }
  // The fixture's set has null inputs, and the tests rely on a source it does not know being taken
  // as y.
  void SetY(std::vector<double> y) {
    CArraySource source(y);
    set.Consume(source);
  }

  CXYDataSet set;
  CXYFunction plot;
  platform::RecordingContext dc;
};

TEST_F(XYPlotTest, OnlyPointsNearTheVisibleRangeAreMapped) {
  CXYDataSet many(L"m", nullptr, nullptr, 100, true);
  std::vector<double> x(100);
  std::iota(x.begin(), x.end(), 0.0);
  many.SetX(x.data());
  CXYFunction curve(L"m", &many, 0, 99, 0, 1, 0, 0, 1, kWhite, 0, true);
  curve.SetVisible(true);
  // Only the view is narrowed; the range stays 0 to 99 and all 100 points stay in the set.
  curve.SetView(AxisBit(kAxisX), 10.5, 20.5);
  curve.Paint(dc, kPlot);
  EXPECT_EQ(Points(dc.CallsOf("Polyline")[0]), 12);  // points 10 .. 21
}

// Rows follow the plot mapping: the minimum on the bottom edge, the maximum one row below the top.
TEST_F(XYPlotTest, GapsSplitTheCurveIntoRunsWithEndSquares) {
  // The 0 at index 2 equals the default gap value, so no SetGapValue call is needed.
  SetY({1, 2, 0, 3, 4});
  plot.SetStyle(CXYFunction::kGaps | 8);  // with squares
  plot.Paint(dc, kPlot);
  // The square symbols are recorded as polylines too, and come after the runs because Plot draws
  // symbols last.
  EXPECT_EQ(dc.CallsOf("Polyline").size(), 2u + 4u);  // two runs, four symbols
  EXPECT_EQ(dc.CallsOf("Polyline")[0], "Polyline 0,76 25,51");
  EXPECT_EQ(dc.CallsOf("Polyline")[1], "Polyline 75,26 100,1");
  EXPECT_EQ(dc.CallsOf("FillSolidRect"),
            (std::vector<std::string>{"FillSolidRect 25,51,26,52 ffffff", "FillSolidRect 100,1,101,2 ffffff"}));
}

TEST_F(XYPlotTest, TheAreaRunsDownToTheBottomEdge) {
  SetY({1, 2, 1, 3, 4});
  plot.SetStyle(CXYFunction::kArea);
  plot.Paint(dc, kPlot);
  const auto polygons = dc.CallsOf("Polygon");
  ASSERT_EQ(polygons.size(), 1u);
  // Five curve points and the two corners on the bottom edge.
  EXPECT_EQ(Points(polygons[0]), 7);
  // The last 13 characters are exactly those two corners, the right one first.
  EXPECT_EQ(polygons[0].substr(polygons[0].size() - 13), "100,101 0,101");
}

TEST_F(XYPlotTest, SymbolBitsDifferBetweenXYAndScatterPlots) {
  SetY({1, 2, 1, 3, 4});
  // 24 is circle in bits 3 to 5, and with the line mode off the circles are all that is drawn.
  plot.SetStyle(CXYFunction::kNoLine | 24);
  plot.Paint(dc, kPlot);
  EXPECT_EQ(dc.CallsOf("Ellipse").size(), 5u);

  CArraySource x, y;
  CScatterDataSet cloud(L"s", &x, &y, 3, true);
  // The same 24 gives no circle on a cloud, where the style word is laid out differently. No
  // delivery is consumed, so the three points counted below are those the set starts with.
  CScatterFunction scatter(L"s", &cloud, 0, 4, 0, 4, 24, 0, 1, kWhite, 0, true);
  scatter.SetVisible(true);
  dc.Clear();
  scatter.Paint(dc, kPlot);
  EXPECT_TRUE(dc.CallsOf("Ellipse").empty());
  scatter.SetStyle(1 | 12);  // single pixels and circles
  scatter.Paint(dc, kPlot);
  EXPECT_EQ(dc.CallsOf("SetPixel").size(), 3u);
  EXPECT_EQ(dc.CallsOf("Ellipse").size(), 3u);
}

TEST_F(XYPlotTest, PrintersGetWidePensInThePrintColour) {
  SetY({1, 2, 1, 3, 4});
  plot.Draw(dc, kPlot, CGraphObject::kPrinter);
  EXPECT_EQ(dc.CallsOf("SetPen")[0], "SetPen 0 10 000000 round");
  // The last point maps to (100, 1), and a pen of 10 reaches 5 to each side: 95 to 105 and -4 to
  // 6.
  EXPECT_EQ(dc.CallsOf("FillSolidRect")[0], "FillSolidRect 95,-4,105,6 000000");
}

// A curve takes the print colour only for the printer and joins round; a
// cloud takes it in every mode but the screen's, with a plain pen.
TEST_F(XYPlotTest, CurvesAndCloudsChooseTheirDrawingPenByMode) {
  CArraySource x, y;
  CScatterDataSet cloud(L"s", &x, &y, 3, true);
  CScatterFunction scatter(L"s", &cloud, 0, 4, 0, 4, 0, 0, 1, kWhite, 0x123456, true);
  scatter.SetVisible(true);
  plot.SetPrintColor(0x123456);
  // Mode 2 is neither screen nor printer: the curve keeps its own white there while the cloud
  // already takes the print colour. Draw widens the pen from 1 to 10 in all three modes.
  const struct {
    CXYPointsFunction& function;
    int mode;
    const char* pen;
  } cases[] = {
      {plot, CGraphObject::kScreen, "SetPen 0 10 ffffff round"},
      {plot, CGraphObject::kPrinter, "SetPen 0 10 123456 round"},
      {plot, 2, "SetPen 0 10 ffffff round"},
      {scatter, CGraphObject::kScreen, "SetPen 0 10 ffffff"},
      {scatter, CGraphObject::kPrinter, "SetPen 0 10 123456"},
      {scatter, 2, "SetPen 0 10 123456"},
  };
  for (const auto& c : cases) {
    dc.Clear();
    c.function.Draw(dc, kPlot, c.mode);
    EXPECT_EQ(dc.CallsOf("SetPen")[0], c.pen) << c.function.GetName() << " mode " << c.mode;
  }
}

TEST_F(XYPlotTest, TheCurveIsDrawnOnTheImage) {
  SetY({0, 1, 2, 3, 4});
  const std::vector<platform::Color> image = platform::PaintOffscreen(
      101, 101, platform::Rgb(0, 0, 0), [&](platform::DrawingContext& painter) { plot.Paint(painter, kPlot); });
  auto pixel = [&](int x, int y) { return image[static_cast<size_t>(y * 101 + x)]; };
  EXPECT_EQ(pixel(50, 51), kWhite);  // on the diagonal
  // Column 20 is x 0.8, so the line passes through row 101 - 20 = 81.
  EXPECT_EQ(pixel(20, 81), kWhite);
  EXPECT_EQ(pixel(50, 20), platform::Rgb(0, 0, 0));
}

}  // namespace
