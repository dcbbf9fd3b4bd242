#include "graph/spectrogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "graph/fake_graph_host.h"
#include "platform/draw/recording_context.h"

namespace {

TEST(SpecPaletteTest, DefaultsMapValuesToColours) {
  CSpecPalette palette;
  EXPECT_EQ(palette.GetColorCount(), 16);
  EXPECT_EQ(palette.GetScreenColors()[15], platform::Rgb(224, 252, 180));
  EXPECT_EQ(palette.GetPrintColors()[0], platform::Rgb(255, 255, 255));
  const std::vector<double> values{-DBL_MAX, -150, -140.7, -140.625, -140.6, -9.4, -9.375, -0.1, 0, 20, NAN};
  const std::vector<int> expected{0, 0, 0, 1, 1, 14, 15, 15, 15, 15, 0};
  std::vector<int> out(values.size());
  palette.MapValues(values, out);
  EXPECT_EQ(out, expected);

  palette.SetRange(-10, -10);  // an empty range still gives valid indices
  palette.MapValues(values, out);
  for (int index : out) EXPECT_TRUE(index >= 0 && index < 16);
  const platform::Color one[] = {7};
  palette.SetColors(one, one);
  palette.MapValues(values, out);
  EXPECT_EQ(out, std::vector<int>(values.size(), 0));
}

// A printer table of another length spreads over the screen's colours, and
// the screen table alone sets the count.
TEST(SpecPaletteTest, PrinterTableOfAnotherLengthSpreadsOverTheScreenColours) {
  CSpecPalette palette;
  const platform::Color screen[] = {1, 2, 3, 4};
  const platform::Color print[] = {10, 20};
  palette.SetColors(screen, print);
  EXPECT_EQ(palette.GetColorCount(), 4);
  const std::vector<platform::Color> spread(palette.GetPrintColors().begin(), palette.GetPrintColors().end());
  EXPECT_EQ(spread, (std::vector<platform::Color>{10, 10, 20, 20}));
  const platform::Color longPrint[] = {10, 20, 30, 40, 50, 60, 70, 80};
  palette.SetColors(std::span(screen).first(2), longPrint);
  const std::vector<platform::Color> sampled(palette.GetPrintColors().begin(), palette.GetPrintColors().end());
  EXPECT_EQ(sampled, (std::vector<platform::Color>{10, 50}));
}

TEST(SpecPaletteTest, ColourBarStripesHighestOnTop) {
  CSpecPalette palette;
  palette.SetVisible(true);
  platform::RecordingContext dc;
  palette.Draw(dc, {0, 0, 20, 100}, CGraphObject::kScreen);
  const auto fills = dc.CallsOf("FillSolidRect");
  ASSERT_EQ(fills.size(), 16u);
  EXPECT_EQ(fills[0], "FillSolidRect 0,0,20,6 b4fce0");  // colour 15 at the top
  EXPECT_NE(fills[4].find("0,25,20,31"), std::string::npos);
  EXPECT_NE(fills[15].find("0,93,20,100"), std::string::npos);
}

// One bin per spectrum; spectrum k holds the value k, and a palette of 1024
// colours over 0..1024 makes each picture byte the low byte of its line's value.
class SpectrogramTest : public testing::Test {
 protected:
  SpectrogramTest() : set(L"s", nullptr, nullptr, 400, 400, 1, true), plot(L"p", &set, 0, &palette, 0, true) {
    std::vector<platform::Color> colors(1024);
    std::iota(colors.begin(), colors.end(), 0u);
    palette.SetColors(colors, colors);
    palette.SetRange(0, 1024);
    set.SetActive(true);
    plot.SetRangeAndView(AxisBit(kAxisY), 0, 1, 0, 1);  // the bin on the bottom row
    plot.SetVisible(true);
  }
  void Add(int n) {
    for (int i = 0; i < n; ++i) {
      const double v = ++spectra;
      set.AddSpectrum(std::span<const double>(&v, 1));
    }
  }
  uint8_t BottomByte(int column) const {
    const IndexBitmap& image = plot.Image();
    return image.bits[size_t(image.height - 1) * image.stride + column];
  }
  CSpecPalette palette;
  CSpecDataSet set;
  CSpectrogram plot;
  platform::RecordingContext dc;
  int spectra = 0;
};

TEST_F(SpectrogramTest, CircularPictureShowsOldestColumnAtTheLeft) {
  plot.Paint(dc, {0, 0, 400, 50});
  for (int i = 0; i < 10; ++i) {
    Add(100);
    plot.Paint(dc, {0, 0, 400, 50});
  }
  EXPECT_EQ(set.GetLineCount(), 1000);
  EXPECT_EQ(plot.GetWriteColumn(), 200);
  const auto images = dc.CallsOf("DrawImage");
  ASSERT_GE(images.size(), 2u);
  EXPECT_EQ(images[images.size() - 2], "DrawImage 400x50 200,0,400,50 0,0,200,50");
  EXPECT_EQ(images.back(), "DrawImage 400x50 0,0,200,50 200,0,400,50");
  EXPECT_EQ(BottomByte(199), 1000 & 0xFF);  // line 999 holds spectrum 1000
  EXPECT_EQ(BottomByte(200), 601 & 0xFF);

  plot.SetScrollMode(CSpectrogram::kLinear);  // unrolled: oldest line in column 0
  EXPECT_EQ(plot.GetWriteColumn(), 0);
  EXPECT_EQ(BottomByte(0), 601 & 0xFF);
  EXPECT_EQ(BottomByte(399), 1000 & 0xFF);
}

TEST_F(SpectrogramTest, FewLinesLeaveBackgroundRightOfThem) {
  FakeGraphHost host;
  host.background = platform::Rgb(1, 2, 3);
  plot.SetHost(&host);
  Add(30);
  plot.Paint(dc, {0, 0, 400, 50});
  EXPECT_EQ(dc.CallsOf("FillSolidRect").back(), "FillSolidRect 30,0,400,50 030201");
  EXPECT_EQ(dc.CallsOf("DrawImage").back(), "DrawImage 400x50 0,0,30,50 0,0,30,50");
}

TEST_F(SpectrogramTest, LinearPictureScrollsByTheLinesBeyondItsWidth) {
  plot.SetScrollMode(CSpectrogram::kLinear);
  Add(300);
  plot.Paint(dc, {0, 0, 400, 50});
  Add(150);
  plot.Paint(dc, {0, 0, 400, 50});
  for (int column : {0, 249, 250, 399}) EXPECT_EQ(BottomByte(column), (51 + column) & 0xFF) << column;
  EXPECT_EQ(dc.CallsOf("DrawImage").back(), "DrawImage 400x50 0,0,400,50 0,0,400,50");
}

TEST_F(SpectrogramTest, RowsBetweenDistantBinsAreInterpolated) {
  CSpecDataSet wide(L"w", nullptr, nullptr, 2, 2, 3, true);
  wide.SetActive(true);
  CSpectrogram picture(L"p", &wide, 0, &palette, 0, true);
  picture.SetVisible(true);
  picture.SetRangeAndView(AxisBit(kAxisY), 0, 2, 0, 2);  // bins 0, 1, 2 on rows 0, 10, 20
  const double line[] = {100, 300, 200};
  wide.AddSpectrum(line);
  picture.Paint(dc, {0, 0, 2, 21});
  const IndexBitmap& image = picture.Image();
  const auto byteAt = [&](int row) { return image.bits[size_t(20 - row) * image.stride]; };
  EXPECT_EQ(byteAt(0), 100);
  EXPECT_EQ(byteAt(5), 200);
  EXPECT_EQ(byteAt(10), 300 & 0xFF);
  EXPECT_EQ(byteAt(15), 250);
  EXPECT_EQ(byteAt(20), 200);
}

// A finished recording of 1000 spectra of one bin over x 0..10, shown by a
// plot 100 x 20 pixels on the screen: its first paint rebuilds the history
// for the plot's width.
class SpectrogramWorkerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { SetVirtualScreenSize({1920, 1080}); }
  SpectrogramWorkerTest()
      : set(L"s", nullptr, nullptr, 1000, 100, 1, true), plot(L"p", &set, 0, &palette, CSpectrogram::kLinear, true) {
    set.SetRange(AxisBit(kAxisX), 0, 10);
    for (int k = 0; k < 1000; ++k) {
      const double v = -100 + k % 50;
      set.AddSpectrum(std::span<const double>(&v, 1));
    }
    set.SetReadMode(true);
    plot.SetRange(AxisBit(kAxisX), 0, 10);
    host.rect = host.updateRect = {0, 0, 100, 20};
    plot.SetHost(&host);
    plot.SetVisible(true);
  }
  FakeGraphHost host;
  CSpecPalette palette;
  CSpecDataSet set;
  CSpectrogram plot;
  platform::RecordingContext dc;
};

TEST_F(SpectrogramWorkerTest, ZoomOfARecordingIsRebuiltByAWorker) {
  plot.Paint(dc, {0, 0, 100, 20});
  EXPECT_EQ(dc.CallsOf("TextOut"), std::vector<std::string>{"TextOut -62,10 ... calculating graphics ..."});
  for (int i = 0; i < 5000 && (plot.IsComputing() || host.busy != 0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(host.maxBusy, 1);
  EXPECT_GE(host.invalidations, 1);
  dc.Clear();
  plot.Paint(dc, {0, 0, 100, 20});
  EXPECT_EQ(dc.CallsOf("DrawImage"), std::vector<std::string>{"DrawImage 100x20 0,0,100,20 0,0,100,20"});
  EXPECT_EQ(set.GetMappingFrames(), 1000);
}

// The window may serve the repaint a worker asks for before the worker has
// ended: that repaint draws the data, as no further one follows.
TEST_F(SpectrogramWorkerTest, TheRepaintAWorkerAsksForDrawsTheDataBeforeTheWorkerEnds) {
  host.HoldReports();
  plot.Paint(dc, host.rect);
  host.WaitForHeldReport();
  dc.Clear();
  plot.Paint(dc, host.rect);
  host.ReleaseReports();
  EXPECT_TRUE(dc.CallsOf("TextOut").empty());
  EXPECT_EQ(dc.CallsOf("DrawImage"), std::vector<std::string>{"DrawImage 100x20 0,0,100,20 0,0,100,20"});
}

// A picture taken while the worker computes waits for it and shows the
// rebuilt history at the screen's size, stretched; the screen's next paint
// finds the picture current and starts no other worker.
TEST_F(SpectrogramWorkerTest, APictureWaitsForTheWorkerAndShowsTheData) {
  plot.Paint(dc, host.rect);
  EXPECT_EQ(dc.CallsOf("TextOut").size(), 1u);
  host.updateRect = {};  // the picture is drawn outside the window's painting
  dc.Clear();
  plot.Draw(dc, {0, 0, 1000, 200}, CGraphObject::kScreen);
  EXPECT_TRUE(dc.CallsOf("TextOut").empty());
  EXPECT_EQ(dc.CallsOf("DrawImage"), std::vector<std::string>{"DrawImage 100x20 0,0,100,20 0,0,1000,200"});
  EXPECT_EQ(set.GetMappingFrames(), 1000);
  host.updateRect = host.rect;
  dc.Clear();
  plot.Paint(dc, host.rect);
  EXPECT_TRUE(dc.CallsOf("TextOut").empty());
  EXPECT_EQ(host.maxBusy, 1);
}

}  // namespace
