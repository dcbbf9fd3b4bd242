#include "graph/3d_spectrogram.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/draw/recording_context.h"

namespace {

class WaterfallTest : public testing::Test {
 protected:
  WaterfallTest()
      : set(L"s", nullptr, nullptr, 50, 50, 4, false),
        plot(L"p", &set, 0.5, C3DSpectrogram::kDefaultHeightFraction, {0, 1, 0}, {}, true) {
    set.SetActive(true);
    plot.SetRangeAndView(AxisBit(kAxisX), 0, 3, 0, 3);
    plot.SetRangeAndView(AxisBit(kAxisY), 0, 10, 0, 10);
    plot.SetVisible(true);
  }
  void Add(double level) {
    const double line[] = {level, level, level, level};
    set.AddSpectrum(line);
  }
  CSpecDataSet set;
  C3DSpectrogram plot;
};

TEST_F(WaterfallTest, GeometryOfTheStack) {
  const auto g = plot.Measure({0, 0, 400, 300});
  EXPECT_EQ(g.dx, 200);
  EXPECT_EQ(g.dy, 120);
  EXPECT_EQ(g.lines, 89);  // 300 - 300 x 0.4f falls just below 180
  EXPECT_NEAR(g.xStep, 200.0 / 89, 1e-12);
  EXPECT_EQ(g.back, (platform::Rect{200, 0, 400, 120}));
  C3DSpectrogram mirrored(L"m", &set, -0.5, 0.4, {}, {}, true);
  EXPECT_EQ(mirrored.Measure({0, 0, 400, 300}).back, (platform::Rect{0, 0, 200, 120}));
  for (int height : {0, 1, 6}) EXPECT_GE(plot.Measure({0, 0, 400, height}).lines, 1);
}

TEST_F(WaterfallTest, NewestLineAtTheFrontOnScreenAndPaper) {
  platform::RecordingContext sizing;
  plot.Paint(sizing, {0, 0, 400, 300});  // sizes the history, which restarts it
  set.SetDisplayFrames(89);              // one line per spectrum
  for (double level : {1.0, 5.0, 9.0}) Add(level);
  for (int mode : {CGraphObject::kScreen, CGraphObject::kPrinter}) {
    platform::RecordingContext dc;
    if (mode == CGraphObject::kScreen) plot.Paint(dc, {0, 0, 400, 300});
    else plot.Draw(dc, {0, 0, 400, 300}, mode);
    const auto polygons = dc.CallsOf("Polygon");
    ASSERT_EQ(polygons.size(), 3u) << mode;
    // Each later silhouette sits further down and left; the newest (level 9) is drawn last.
    std::vector<int> bottoms;
    for (const std::string& p : polygons) bottoms.push_back(std::stoi(p.substr(p.find(',') + 1)));
    EXPECT_LT(bottoms[0], bottoms[1]) << mode;
    EXPECT_LT(bottoms[1], bottoms[2]) << mode;
  }
}

// A picture in screen colours is measured in tenths of a pixel: it draws
// the stack as one in printer colours does and leaves the history that the
// screen sized, with its lines.
TEST_F(WaterfallTest, APictureInScreenColoursDrawsTheStackOfThePrintout) {
  platform::RecordingContext sizing;
  plot.Paint(sizing, {0, 0, 400, 300});
  set.SetDisplayFrames(89);
  for (double level : {1.0, 5.0, 9.0}) Add(level);
  const int64_t lines = set.GetLineCount();
  platform::RecordingContext screenColours, printerColours;
  plot.Draw(screenColours, {0, 0, 4000, 3000}, CGraphObject::kScreen);
  plot.Draw(printerColours, {0, 0, 4000, 3000}, CGraphObject::kPrinter);
  EXPECT_EQ(screenColours.CallsOf("Polygon").size(), 3u);
  EXPECT_EQ(screenColours.CallsOf("Polygon"), printerColours.CallsOf("Polygon"));
  EXPECT_EQ(set.GetHistoryLength(), 89);
  EXPECT_EQ(set.GetLineCount(), lines);
}

TEST_F(WaterfallTest, CacheKeepsOnlyTheStackHeight) {
  platform::RecordingContext dc;
  plot.Paint(dc, {0, 0, 400, 300});
  for (int i = 0; i < 200; ++i) Add(i % 10);
  plot.Paint(dc, {0, 0, 400, 300});
  EXPECT_EQ(plot.CachedLines(), 89u);
  plot.Paint(dc, {0, 0, 400, 5});  // a tiny plot still draws its single line
  Add(3);
  plot.Paint(dc, {0, 0, 400, 5});
  EXPECT_EQ(plot.CachedLines(), 1u);
  plot.ResetImage();
  EXPECT_EQ(plot.CachedLines(), 0u);
}

}  // namespace
