#include "graph/wave_function.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <numeric>
#include <set>
#include <sstream>
#include <thread>
#include <variant>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "graph/envelope_reference.h"
#include "graph/fake_graph_host.h"
#include "graph/pixel_mapping.h"
#include "platform/draw/metafile_writer.h"
#include "platform/draw/recording_context.h"
#include "platform/gdi/image_bitmap_loader.h"
#include "platform/gdi/offscreen_test_support.h"
#include "platform/gdi/picture_file.h"
#include "shell/items/shell_item.h"

namespace wave_function_test {

using platform::Rect;
constexpr platform::Color kWhite = platform::Rgb(255, 255, 255);
constexpr Rect kPlot{0, 0, 500, 100};
const std::string kBusy = "TextOut 138,50 ... calculating graphics ...";  // 28 cells of 8 wide

// A plot whose worker a test can hold before it computes. It waits without
// a lock, so the test takes no lock in an order the program never does.
class HoldablePlot : public CWaveFunction {
 public:
  using CWaveFunction::CWaveFunction;
  void Hold() { m_held = true; }
  void Release() { m_held = false; }
  int ComputeBackground() override {
    while (m_held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return CWaveFunction::ComputeBackground();
  }

 private:
  std::atomic<bool> m_held = false;
};

void WaitForWorker(CFunction& function, FakeGraphHost& host) {
  for (int i = 0; i < 5000 && (function.IsComputing() || host.busy != 0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::vector<double> Ramp(int n) {
  std::vector<double> v(n);
  std::iota(v.begin(), v.end(), 0.0);
  return v;
}

// A recording of 2000 samples (blocks of 100) in a set with its own range.
class WaveRecordingPlotTest : public testing::Test {
 protected:
  WaveRecordingPlotTest()
      : set(L"rec", nullptr, 1024, 2000, false, true),
        plot(L"rec", &set, 0, 2000, kWhite, 0, CWaveFunction::kLines, true) {
    set.SetCapacity(500);  // as the first paint of the plot does
    set.SetInputLength(100);
    set.SetRange(AxisBit(kAxisX), 0, 2000);
    plot.SetRange(AxisBit(kAxisX), 0, 2000);
    plot.SetHost(&host);
    plot.SetVisible(true);
  }
  void Record(int samples) {
    const std::vector<double> ramp = Ramp(samples);
    for (int i = 0; i < samples; i += 100) set.AddFrames(ramp.data() + i, 100);
  }

  FakeGraphHost host;
  CWaveDataSet set;
  HoldablePlot plot;
  platform::RecordingContext dc;
};

TEST_F(WaveRecordingPlotTest, AnIncompleteRecordingDrawsNothing) {
  Record(500);  // a quarter of the display length
  plot.Paint(dc, kPlot);
  EXPECT_TRUE(dc.CallsOf("Polyline").empty());
  EXPECT_TRUE(dc.CallsOf("TextOut").empty());
  EXPECT_EQ(host.maxBusy, 0);
}

TEST_F(WaveRecordingPlotTest, AFullRecordingIsComputedInACountedWorkerThatPostsTheLoadedSet) {
  set.SetShellItem(new CShellItem(nullptr), false);
  set.GetShellItem()->Release();  // the set holds the only share now
  Record(2000);
  plot.Paint(dc, kPlot);
  EXPECT_EQ(dc.CallsOf("TextOut"), std::vector<std::string>{kBusy});
  WaitForWorker(plot, host);
  EXPECT_EQ(host.maxBusy, 1);
  EXPECT_EQ(host.busy, 0);
  EXPECT_EQ(host.invalidations, 1);
  EXPECT_EQ(host.Loaded(), std::vector<std::wstring>{L"rec"});

  dc.Clear();
  plot.Paint(dc, kPlot);  // the repaint the worker asked for draws the envelope
  EXPECT_TRUE(dc.CallsOf("TextOut").empty());
  EXPECT_EQ(dc.CallsOf("Polyline").size(), 2u);
  EXPECT_EQ(host.Loaded().size(), 1u);  // posted once per bound item
}

// The window may serve the repaint a worker asks for before the worker has
// ended: that repaint draws the data, as no further one follows.
TEST_F(WaveRecordingPlotTest, TheRepaintAWorkerAsksForDrawsTheDataBeforeTheWorkerEnds) {
  host.HoldReports();
  Record(2000);
  plot.Paint(dc, kPlot);
  host.WaitForHeldReport();
  dc.Clear();
  plot.Paint(dc, kPlot);
  host.ReleaseReports();
  EXPECT_TRUE(dc.CallsOf("TextOut").empty());
  EXPECT_EQ(dc.CallsOf("Polyline").size(), 2u);
}

TEST_F(WaveRecordingPlotTest, AZoomInReadModeRebuildsInTheWorkerWhilePaintsDrawTheBusyText) {
  Record(2000);
  set.SetReadMode(true);
  plot.Paint(dc, kPlot);
  WaitForWorker(plot, host);
  plot.Paint(dc, kPlot);

  set.SetView(AxisBit(kAxisX), 500, 1000);
  plot.SetView(AxisBit(kAxisX), 500, 1000);
  plot.Hold();  // the worker will wait
  dc.Clear();
  plot.Paint(dc, kPlot);
  plot.Paint(dc, kPlot);  // does not wait for the worker
  EXPECT_EQ(dc.CallsOf("TextOut"), (std::vector<std::string>{kBusy, kBusy}));
  EXPECT_EQ(host.busy, 1);
  plot.Release();
  WaitForWorker(plot, host);
  dc.Clear();
  plot.Paint(dc, kPlot);
  const auto lines = dc.CallsOf("Polyline");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 14), "Polyline 0,75 ");  // sample 500 of 0..2000: a quarter up
}

TEST_F(WaveRecordingPlotTest, AClosingDisplayGetsNoWorkerAndKeepsTheBusyText) {
  host.closing = true;
  Record(2000);
  plot.Paint(dc, kPlot);
  plot.Paint(dc, kPlot);
  EXPECT_EQ(dc.CallsOf("TextOut"), (std::vector<std::string>{kBusy, kBusy}));
  EXPECT_EQ(host.maxBusy, 0);
}

TEST_F(WaveRecordingPlotTest, PrintingComputesInTheCallingThread) {
  host.updateRect = {};  // not the window's own painting
  Record(2000);
  plot.Draw(dc, kPlot, CGraphObject::kPrinter);
  EXPECT_EQ(dc.CallsOf("SetPen")[0], "SetPen 0 10 000000");
  EXPECT_EQ(dc.CallsOf("Polyline").size(), 2u);
  EXPECT_EQ(host.maxBusy, 0);
}

// The points of the upper edge of a band drawn as one polygon, left to
// right: the polygon runs along the lower edge and back along the upper.
std::vector<platform::Point> UpperEdge(const platform::RecordingContext& dc) {
  const std::vector<std::string> polygons = dc.CallsOf("Polygon");
  std::vector<platform::Point> points;
  if (polygons.size() != 1) return points;
  std::istringstream words(polygons[0].substr(std::string("Polygon").size()));
  platform::Point p;
  char comma;
  while (words >> p.x >> comma >> p.y) points.push_back(p);
  return {points.rbegin(), points.rbegin() + static_cast<std::ptrdiff_t>(points.size() / 2)};
}

// How many different values the points have in one coordinate.
size_t Distinct(const std::vector<platform::Point>& points, int platform::Point::*coordinate) {
  std::set<int> values;
  for (const platform::Point& p : points) values.insert(p.*coordinate);
  return values.size();
}

// A picture made right after the screen started the worker (as a picture
// after DATASETLOADED is) waits for it and draws the envelope, never the
// busy text. Recorded at the screen's size in tenths of a pixel, it draws
// the screen's 500 columns, entry i at 10 i.
TEST_F(WaveRecordingPlotTest, APictureWhileAWorkerComputesDrawsTheScreensColumns) {
  host.rect = host.updateRect = kPlot;
  Record(2000);
  set.SetReadMode(true);
  plot.Paint(dc, kPlot);
  EXPECT_EQ(dc.CallsOf("TextOut"), std::vector<std::string>{kBusy});
  host.updateRect = {};
  platform::MetafileWriter picture({kPlot.Width(), kPlot.Height()},
                                   [](const platform::Font&, std::wstring_view) { return platform::Size{}; });
  plot.Draw(picture, picture.Bounds(), CGraphObject::kPrinter);
  std::vector<std::vector<platform::Point>> lines;
  for (const auto& call : picture.Calls()) {
    EXPECT_FALSE(std::holds_alternative<platform::MetafileWriter::TextCall>(call));
    if (const auto* line = std::get_if<platform::MetafileWriter::PolylineCall>(&call)) lines.push_back(line->points);
  }
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0].size(), 500u);
  // Points spread over [0, 4999] would drift off the screen's pixel grid
  // and rasterise otherwise.
  EXPECT_EQ(lines[0][1].x, 10);
  EXPECT_EQ(lines[0][499].x, 4990);
  EXPECT_EQ(set.GetCapacity(), 500u);
  EXPECT_EQ(host.maxBusy, 1);
}

// Shows the whole recording of the samples, fed in blocks of 1000, at the
// host; finished, or still being written.
void ShowRecording(CWaveDataSet& set, CWaveFunction& plot, FakeGraphHost& host, const std::vector<double>& samples,
                   bool finished) {
  const double n = static_cast<double>(samples.size());
  set.SetInputLength(1000);
  set.SetRangeAndView(AxisBit(kAxisX), 0, n, 0, n);
  plot.SetRangeAndView(AxisBit(kAxisX), 0, n, 0, n);
  plot.SetHost(&host);
  plot.SetVisible(true);
  for (size_t i = 0; i < samples.size(); i += 1000) set.AddFrames(samples.data() + i, 1000);
  set.SetReadMode(finished);
}

// 20000 samples on a 500 pixel screen: 40 a column, where blocks of 16 at
// 0.25 and 0.75 alternate. Every column of the screen reaches 0.75; a
// printout five times as wide computes its own 2500 columns, and those
// within a block at 0.25 show it. The screen then computes its own again.
// A recording still being written cannot be rebuilt for the page: its
// printout stretches the screen's columns and leaves them to the screen.
TEST(WavePrintoutTest, APrintoutShowsTheDetailOfItsOwnColumns) {
  constexpr Rect kPage{0, 0, 2500, 100};
  for (const bool finished : {true, false}) {
    FakeGraphHost host;
    host.rect = host.updateRect = kPlot;
    CWaveDataSet set(L"rec", nullptr, 500, 20000, false, true);
    CWaveFunction plot(L"rec", &set, 0, 1, kWhite, 0, CWaveFunction::kBand, true);
    std::vector<double> samples(20000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = i / 16 % 2 ? 0.75 : 0.25;
    ShowRecording(set, plot, host, samples, finished);
    platform::RecordingContext dc;
    const auto paintScreen = [&] {
      host.updateRect = kPlot;
      plot.Paint(dc, kPlot);
      WaitForWorker(plot, host);
      dc.Clear();
      plot.Paint(dc, kPlot);
      return UpperEdge(dc);
    };
    const std::vector<platform::Point> screen = paintScreen();
    ASSERT_EQ(screen.size(), 500u) << finished;
    EXPECT_EQ(Distinct(screen, &platform::Point::y), 1u) << finished;

    host.updateRect = {};
    dc.Clear();
    plot.Draw(dc, kPage, CGraphObject::kPrinter);
    const std::vector<platform::Point> page = UpperEdge(dc);
    if (finished) {
      ASSERT_EQ(page.size(), 2500u);
      EXPECT_EQ(Distinct(page, &platform::Point::x), 2500u);  // more columns than the screen has
      EXPECT_EQ(Distinct(page, &platform::Point::y), 2u);     // and the blocks in them
    } else {
      ASSERT_EQ(page.size(), 500u);
      EXPECT_EQ(page[1].x, 5);
      EXPECT_EQ(Distinct(page, &platform::Point::y), 1u);
    }
    EXPECT_EQ(paintScreen(), screen) << finished;
  }
}

// Bursts of 8 samples every 32, 20000 samples on a 500 pixel screen: every
// screen column holds a burst, while a printout ten times as fine has 4
// samples a column and gaps of 6 columns between the bursts. Drawn with a
// pen of one device pixel the gaps stay open; a pen of the screen's pixel
// scaled to the page (10 page pixels) would close every one of them.
TEST(WavePrintoutTest, APrintoutKeepsTheGapsBetweenBurstsThatItsColumnsResolve) {
  constexpr platform::Size kScreen{500, 40};
  constexpr int kScale = 10;
  FakeGraphHost host;
  host.updateRect = {};  // drawn outside the window's own painting
  CWaveDataSet set(L"bursts", nullptr, kScreen.cx, 20000, false, true);
  CWaveFunction plot(L"bursts", &set, -1, 1, kWhite, kWhite, CWaveFunction::kLines, true);
  std::vector<double> samples(20000);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = i % 32 < 8 ? (i % 2 ? 0.8 : -0.8) : 0.0;
  ShowRecording(set, plot, host, samples, true);

  const platform::Size page{kScreen.cx * kScale, kScreen.cy * kScale};
  platform::MetafileWriter picture(kScreen, [](const platform::Font&, std::wstring_view) { return platform::Size{}; });
  picture.SetOutputSize(page);
  plot.Draw(picture, picture.Bounds(), CGraphObject::kPrinter);
  const std::vector<platform::Color> pixels = platform::PlayOffscreen(picture, page.cx, page.cy, platform::Rgb(0, 0, 0));
  // Along the row at amplitude 0.5 the envelope's edges are lit; count the
  // dark stretches of at least 3 pixels between lit ones.
  const size_t row = static_cast<size_t>(page.cy / 4) * static_cast<size_t>(page.cx);
  int gaps = 0, dark = 0;
  bool litBefore = false;
  for (int x = 0; x < page.cx; ++x) {
    if (pixels[row + static_cast<size_t>(x)] == platform::Rgb(0, 0, 0)) {
      ++dark;
      continue;
    }
    if (litBefore && dark >= 3) ++gaps;
    litBefore = true;
    dark = 0;
  }
  EXPECT_EQ(gaps, 624);  // between 625 bursts
}

// The samples of a mono 16-bit WAVE file, scaled to [-1, 1).
std::vector<double> WaveSamples(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  for (size_t at = 12; at + 8 <= bytes.size();) {
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    if (std::string_view(bytes.data() + at, 4) == "data") {
      std::vector<double> samples(std::min<size_t>(size, bytes.size() - at - 8) / 2);
      for (size_t i = 0; i < samples.size(); ++i) {
        int16_t v = 0;
        std::memcpy(&v, bytes.data() + at + 8 + 2 * i, 2);
        samples[i] = v / 32768.0;
      }
      return samples;
    }
    at += 8 + size + size % 2;
  }
  return {};
}

// Where a column's pixels are lit, top and bottom row; {-1, -1} when none.
std::vector<std::pair<int, int>> LitRows(const platform::Bitmap& image) {
  std::vector<std::pair<int, int>> rows(static_cast<size_t>(image.width), {-1, -1});
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.pixels[static_cast<size_t>(y * image.width + x)] != platform::Rgb(0, 0, 0)) {
        auto& [top, bottom] = rows[static_cast<size_t>(x)];
        if (top < 0) top = y;
        bottom = y;
      }
  return rows;
}

// Recorded speech fed in blocks of 400 samples, fewer blocks than the
// picture has columns, but more block extremes: the envelope lines saved
// in a PNG picture follow each column's extremes of its own samples. A line
// lights its point in column x and the rows from there toward its points
// in the columns beside it, so each column's top edge lies, within a pixel,
// at or above its maximum's row, and no higher than the lines' points in
// that column and those beside it (the bottom edge alike).
TEST(WavePictureTest, TheLinesOfRecordedSpeechFollowEachColumnsExtremes) {
  constexpr int kWidth = 850, kHeight = 200;
  constexpr uint32_t kBlock = 400;
  const std::vector<double> sentence =
      WaveSamples(std::filesystem::path(ZEQ_SOURCE_DIR) / "tests/macros/sounds/she_sells_16k.wav");
  ASSERT_EQ(sentence.size(), 16000u);
  std::vector<double> samples;  // the sentence 14 times: 560 blocks
  for (int i = 0; i < 14; ++i) samples.insert(samples.end(), sentence.begin(), sentence.end());
  const auto n = static_cast<uint32_t>(samples.size());

  FakeGraphHost host;
  host.updateRect = {};  // a picture: drawn outside the window's painting
  CWaveDataSet set(L"speech", nullptr, kWidth, n, false, true);
  CWaveFunction plot(L"speech", &set, -1, 1, kWhite, 0, CWaveFunction::kLines, true);
  set.SetInputLength(kBlock);
  set.SetRangeAndView(AxisBit(kAxisX), 0, n, 0, n);
  plot.SetRangeAndView(AxisBit(kAxisX), 0, n, 0, n);
  plot.SetHost(&host);
  plot.SetVisible(true);
  for (uint32_t i = 0; i < n; i += kBlock) set.AddFrames(samples.data() + i, kBlock);
  set.SetReadMode(true);

  platform::MetafileWriter picture({kWidth, kHeight}, [](const platform::Font&, std::wstring_view) { return platform::Size{}; });
  plot.Draw(picture, picture.Bounds(), CGraphObject::kScreen);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("zeq-wave-picture-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "speech.png").string();
  ASSERT_TRUE(platform::SavePictureFile(picture, file, platform::kPicturePng));
  platform::Bitmap image;
  ASSERT_TRUE(platform::ImageBitmapLoader().LoadBitmapFile(std::filesystem::path(file).wstring(), image));
  std::filesystem::remove_all(folder);
  ASSERT_EQ(image.width, kWidth);
  const std::vector<std::pair<int, int>> lit = LitRows(image);

  std::vector<double> stored(n);
  CDSFile().StoredValues(samples.data(), n, stored.data());
  std::vector<double> mins, maxs;
  for (const Extremes& e : envelope_reference::Columns(envelope_reference::Blocks(stored, 1), kWidth)) {
    mins.push_back(e.min);
    maxs.push_back(e.max);
  }
  std::vector<int> minRows(kWidth), maxRows(kWidth);
  const platform::Rect plotRect{0, 0, kWidth, kHeight};
  MapValuesToPixelsY(mins, minRows, -1, 1, plotRect);
  MapValuesToPixelsY(maxs, maxRows, -1, 1, plotRect);
  int wrong = 0;
  for (int x = 0; x < kWidth; ++x) {
    int highest = maxRows[x], lowest = minRows[x];
    for (const int beside : {x - 1, x + 1}) {
      if (beside < 0 || beside >= kWidth) continue;
      highest = std::min({highest, maxRows[beside], minRows[beside]});
      lowest = std::max({lowest, maxRows[beside], minRows[beside]});
    }
    const auto [top, bottom] = lit[static_cast<size_t>(x)];
    const bool right = top >= highest - 1 && top <= maxRows[x] + 1 && bottom <= lowest + 1 && bottom >= minRows[x] - 1;
    if (!right && ++wrong <= 5)
      ADD_FAILURE() << "column " << x << ": rows " << top << ".." << bottom << ", its samples " << maxRows[x] << ".."
                    << minRows[x] << ", with the columns beside " << highest << ".." << lowest;
  }
  EXPECT_EQ(wrong, 0);
}

// A live set of 1024 entries: a ramp from -1 to 1.
class WaveLivePlotTest : public testing::Test {
 protected:
  WaveLivePlotTest()
      : set(L"live", nullptr, 1024, 1024, false, false),
        plot(L"live", &set, -1, 1, kWhite, 0, CWaveFunction::kBand, true) {
    std::vector<double> ramp(1024);
    for (int i = 0; i < 1024; ++i) ramp[i] = -1 + 2.0 * i / 1023;
    set.AddFrames(ramp.data(), ramp.size());
    plot.SetHost(&host);
    plot.SetVisible(true);
  }

  FakeGraphHost host;
  CWaveDataSet set;
  CWaveFunction plot;
  platform::RecordingContext dc;
};

TEST_F(WaveLivePlotTest, EntriesSpreadOverTheColumnsAsOneBandPolygon) {
  plot.Paint(dc, kPlot);
  const auto polygons = dc.CallsOf("Polygon");
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_EQ(std::count(polygons[0].begin(), polygons[0].end(), ','), 2048);
  EXPECT_EQ(polygons[0].substr(0, 14), "Polygon 0,100 ");
  EXPECT_NE(polygons[0].find(" 499,0 499,0 "), std::string::npos);  // entry 1023: last column
}

TEST_F(WaveLivePlotTest, MirrorCodesFlipXWithBitZeroAndYWithBitOne) {
  plot.SetDrawMode(CWaveFunction::kLines);
  struct Case {
    int mirror;
    const char* firstPoint;
  };
  const Case cases[] = {{0, "Polyline 0,100 "}, {1, "Polyline 500,100 "}, {2, "Polyline 0,0 "},
                        {3, "Polyline 500,0 "}};
  for (const Case& c : cases) {
    plot.SetMirror(c.mirror);
    for (int pass = 0; pass < 2; ++pass) {  // the same picture every time
      dc.Clear();
      plot.Paint(dc, kPlot);
      const std::string first = dc.CallsOf("Polyline")[0];
      EXPECT_EQ(first.substr(0, std::string(c.firstPoint).size()), c.firstPoint) << c.mirror;
    }
  }
}

TEST_F(WaveLivePlotTest, UnknownDrawModesAndHiddenPlotsDrawNothing) {
  plot.SetDrawMode(5);
  EXPECT_EQ(plot.Paint(dc, kPlot), 0);
  plot.SetDrawMode(CWaveFunction::kLines);
  plot.SetVisible(false);
  plot.Paint(dc, kPlot);
  EXPECT_TRUE(dc.CallsOf("Polyline").empty());
  EXPECT_TRUE(dc.CallsOf("Polygon").empty());
}

TEST_F(WaveLivePlotTest, TheBandIsFilledOnTheImage) {
  CWaveDataSet sine(L"sine", nullptr, 1024, 1024, false, false);
  std::vector<double> samples(1024);
  for (int i = 0; i < 1024; ++i) samples[i] = std::sin(i * 0.05) * 0.5;
  sine.AddFrames(samples.data(), samples.size());
  CWaveFunction band(L"sine", &sine, -1, 1, kWhite, 0, CWaveFunction::kBand, true);
  band.SetVisible(true);
  const std::vector<platform::Color> image = platform::PaintOffscreen(
      50, 20, platform::Rgb(0, 0, 0), [&](platform::DrawingContext& painter) { band.Paint(painter, {0, 0, 50, 20}); });
  auto white = [&](int x, int y) { return image[static_cast<size_t>(y * 50 + x)] == kWhite; };
  int lit = 0;
  for (int x = 0; x < 50; ++x)
    for (int y = 0; y < 20; ++y) lit += white(x, y);
  EXPECT_GT(lit, 50);
  for (int x = 0; x < 50; ++x) {
    EXPECT_FALSE(white(x, 0)) << x;   // the band stays within half the height
    EXPECT_FALSE(white(x, 19)) << x;
  }
}

}  // namespace
