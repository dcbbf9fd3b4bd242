/*
 * Renders three sample graphs into off-screen images, saves each as a PNG in the given folder and
 * judges it by counting pixels of exact colours inside the view's own window rectangles. Each
 * scene builds a view, applies the shared decorations, fills data sets with synthetic curves, adds
 * the plots to plot areas and has the view painted twice, because plots may compute in the
 * background after the first paint. The plots are taken out again before the scene ends, since
 * they are stack objects that die before the view. Failed checks go to stderr and are folded into
 * one result, so a failing scene does not stop the later ones.
 */
#include "tests/gallery/graph_view_pictures.h"

#include <QImage>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "graph/3d_spectrogram.h"
#include "graph/graph_view.h"
#include "graph/grid.h"
#include "graph/label.h"
#include "graph/param_function.h"
#include "graph/scale.h"
#include "graph/text_block.h"
#include "graph/wave_function.h"
#include "graph/xy_function.h"
#include "platform/gdi/painter_context.h"

namespace {

using platform::Color;
using platform::Rect;
using platform::Rgb;

// The plot colours double as markers: the checks look for exact matches, so a plot's colour must
// differ from the backgrounds, the grid and the other plots in its scene.
constexpr Color kFrame = Rgb(16, 16, 24);
constexpr Color kPlotBackground = Rgb(0, 0, 0);
constexpr Color kViewYellow = Rgb(255, 220, 0);
constexpr Color kViewCyan = Rgb(0, 220, 255);
constexpr Color kGreen = Rgb(90, 230, 90);
constexpr Color kActivation = Rgb(255, 0, 0);

// Stands in for the window that hosts the view. It keeps a running sum of the busy changes, which
// PaintView polls to learn when background work is over.
class CountingDisplay : public CGraphDisplay {
 public:
  bool IsClosing() const override { return false; }
  void ChangeBusyCount(int delta) override { busy += delta; }
  void PostDataSetLoaded(const std::wstring&) override {}
  // Atomic because the count may change on a worker thread while the painting thread reads it;
  // zero means nothing is outstanding.
  std::atomic<int> busy = 0;
};

// Decorations on the left and bottom (titles, labels, scales with ticks
// pointing out), grids, Arial fonts.
SGraphLayoutSettings Decorated(uint32_t viewMask) {
  SGraphLayoutSettings s;
  s.viewMask = viewMask;
  s.marginTop = 4;
  s.marginSide = 4;
  s.majorTickLen = -6;
  s.minorTickLen = -3;
  s.viewGap = 6;
  s.shownTitles = s.shownLabels = s.shownScales = kSideLeft | kSideBottom;
  s.xTitleSide = s.xLabelSide = s.xScaleSide = kSideBottom;
  s.yTitleSide = kSideLeft;
  s.titleFont = {110, L"Arial", 700};
  s.labelFont = {85, L"Arial"};
  return s;
}

void ShowDecorations(CGraphView& view, const SGraphLayoutSettings& s, const wchar_t* title, const wchar_t* xTitle,
                     const wchar_t* yTitle) {
  view.SetLayoutSettings(s);
  view.SetBackgrounds(kFrame, Rgb(255, 255, 255), kPlotBackground, Rgb(255, 255, 255));
  view.Title().SetText(title);
  view.Title().SetFont(s.titleFont);
  view.XTitle().SetText(xTitle);
  view.YTitle().SetText(yTitle);
  for (CText* text : {&view.Title(), &view.XTitle(), &view.YTitle()}) text->SetVisible(true);
  view.XTitle().SetFont(s.labelFont);
  view.YTitle().SetFont(s.labelFont);
  view.XLabels(false).SetFont(s.labelFont);
  view.XLabels(false).SetVisible(true);
  for (int v = 0; v < kGraphViews; ++v) {
    // The shift binds tighter than the &, so this tests bit v: mask 0b111 decorates views 0, 1 and
    // 2, mask 1 just view 0.
    if (!(s.viewMask >> v & 1)) continue;
    view.YLabels(v, kSideLeft).SetFont(s.labelFont);
    view.YLabels(v, kSideLeft).SetVisible(true);
    for (uint32_t side : {kSideLeft, kSideBottom}) {
      view.Scale(v, side).SetTickLengths(s.majorTickLen, s.minorTickLen);
      view.Scale(v, side).SetVisible(true);
    }
    for (bool xTicks : {true, false}) {
      view.Grid(v, xTicks).SetPen({platform::PS_SOLID, 1, Rgb(80, 80, 80)});
      view.Grid(v, xTicks).SetVisible(true);
    }
  }
}

// Paints the whole view as the surface does, waits for the plots' workers
// and paints again.
QImage PaintView(CGraphView& view, CountingDisplay& display, platform::Size size, const std::vector<CFunction*>& plots) {
  // RGB32 stores opaque pixels, which lets CountColour compare them directly with qRgb values.
  QImage image(size.cx, size.cy, QImage::Format_RGB32);
  view.SetDisplay(&display);
  view.SetClientSize(size);
  for (int pass = 0; pass < 2; ++pass) {
    platform::PainterContext dc(image);
    // The layout is computed once, after the client size is set and before the first paint; the
    // second pass reuses it.
    if (pass == 0) view.RecalcLayout(dc);
    view.OnPaint(dc, view.GetClientRect());
    if (pass == 1) break;
    // The wait is bounded: 5000 sleeps of at least 1 ms, so roughly five seconds or more. When it
    // runs out, the second paint goes ahead anyway, and a stuck worker shows up as a failed pixel
    // check instead of a hang.
    for (int i = 0; i < 5000; ++i) {
      bool computing = display.busy != 0;
      for (CFunction* plot : plots) computing = computing || plot->IsComputing();
      if (!computing) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // The callers declare the display after the view, so it is destroyed first; detaching it here
  // keeps the view from holding a dangling pointer.
  view.SetDisplay(nullptr);
  return image;
}

// How many pixels of the rectangle have the colour.
int CountColour(const QImage& image, const Rect& r, Color colour) {
  // qRgb sets alpha to 255, as pixel() does for this format, so equality is exact. Blended edge
  // pixels of a smoothed line do not count.
  const QRgb wanted = qRgb(platform::RedOf(colour), platform::GreenOf(colour), platform::BlueOf(colour));
  int count = 0;
  // The rectangle is clamped to the image, with right and bottom exclusive. An empty or fully
  // outside rectangle gives 0.
  for (int y = std::max(0, r.top); y < std::min(image.height(), r.bottom); ++y)
    for (int x = std::max(0, r.left); x < std::min(image.width(), r.right); ++x) count += image.pixel(x, y) == wanted;
  return count;
}

// Hands the condition back so that callers can chain checks with &=, and prints the message just
// on failure.
bool Check(bool condition, const char* what) {
  if (!condition) std::fprintf(stderr, "graph view picture: %s\n", what);
  return condition;
}

std::vector<double> Envelope(size_t n) {
  std::vector<double> s(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / n;
    // The amplitude swings between 0.2 and 0.9, with peaks a quarter and three quarters of the way
    // through, so samples stay inside the plot's -1 to 1 range. The carrier advances 0.05 radians
    // per sample, about 126 samples per cycle.
    s[i] = (0.2 + 0.7 * std::pow(std::sin(3.14159265 * t * 2), 2)) * std::sin(0.05 * double(i));
  }
  return s;
}

// A waveform, a parameter track and an x/y curve over the same ten
// seconds, the middle view active.
bool ThreeViews(const QString& folder) {
  CGraphView view;
  const SGraphLayoutSettings s = Decorated(0b111);
  ShowDecorations(view, s, L"three views: waveform, parameter track, x/y", L"time / s", L"sample y title");
  // View indices count from 0 while the failure messages count from 1, so this activates what they
  // call view 2.
  view.SetActiveView(1, kActivation);

  const std::vector<double> samples = Envelope(160000);
  CWaveDataSet wave(L"wave", nullptr, 1024, static_cast<uint32_t>(samples.size()), false, true);
  wave.SetInputLength(1600);
  wave.SetRange(AxisBit(kAxisX), 0, 10);
  // 160000 samples divide into exactly 100 blocks of 1600, so the last block ends at the end of
  // the vector. A sample count that is not a multiple of 1600 would read past it.
  for (size_t i = 0; i < samples.size(); i += 1600) wave.AddFrames(samples.data() + i, 1600);
  wave.SetReadMode(true);
  CWaveFunction wavePlot(L"wave", &wave, -1, 1, kViewYellow, 0, CWaveFunction::kLines, true);
  wavePlot.SetRange(AxisBit(kAxisX), 0, 10);
  wavePlot.SetVisible(true);

  CParamDataSet track(L"track", nullptr, 100, false);
  // The values run between 60 and 180, well within the 0 to 250 range given to the plot and its
  // ticks.
  for (int i = 0; i < 100; ++i) track.AddValue(120 + 60 * std::sin(i * 0.12));
  CParamFunction trackPlot(L"track", &track, 0, 250, CParamFunction::kLine, {platform::PS_SOLID, 2, kViewCyan}, 0, true);
  trackPlot.SetRange(AxisBit(kAxisX), 0, 10);
  trackPlot.SetVisible(true);

  std::vector<double> x(101), y(101);
  // The comma operator assigns x[i] before y[i] reads it. The 101 points cover 0 to 10 inclusive,
  // starting at y = 1 and decaying to about 0.08 of that amplitude at the end.
  for (int i = 0; i <= 100; ++i) x[i] = i * 0.1, y[i] = std::exp(-x[i] / 4) * std::cos(x[i] * 2);
  CArraySource ys(y);
  CXYDataSet curve(L"xy", nullptr, &ys, 101, true);
  curve.SetX(x.data());
  curve.Consume(ys);
  CXYFunction curvePlot(L"xy", &curve, 0, 10, -1, 1, CXYFunction::kLine, 0, 2, kGreen, 0, true);
  curvePlot.SetVisible(true);

  view.PlotArea(0).AddObject(&wavePlot, true);
  view.PlotArea(1).AddObject(&trackPlot, true);
  view.PlotArea(2).AddObject(&curvePlot, true);
  // The tick ranges are set separately from the plots' ranges and have to repeat them, or the
  // labels would not match the drawn curves.
  view.SetAxisTicks(0, kAxisX, 0, 10);
  view.SetAxisTicks(0, kAxisY, -1, 1);
  view.SetAxisTicks(1, kAxisX, 0, 10);
  view.SetAxisTicks(1, kAxisY, 0, 250);
  view.SetAxisTicks(2, kAxisX, 0, 10);
  view.SetAxisTicks(2, kAxisY, -1, 1);

  CountingDisplay display;
  const QImage image = PaintView(view, display, {800, 560}, {&wavePlot, &trackPlot, &curvePlot});
  image.save(folder + "/graph_three_views.png");
  // The thresholds are lower limits that tell a drawn plot from an absent one, not expected pixel
  // counts.
  bool ok = Check(CountColour(image, view.PlotArea(0).GetRect(), kViewYellow) > 500, "no waveform in view 1");
  ok &= Check(CountColour(image, view.PlotArea(1).GetRect(), kViewCyan) > 300, "no track in view 2");
  ok &= Check(CountColour(image, view.PlotArea(2).GetRect(), kGreen) > 300, "no curve in view 3");
  ok &= Check(CountColour(image, view.PlotArea(0).GetRect(), kViewCyan) == 0, "the track leaks into view 1");
  ok &= Check(CountColour(image, view.Frame(1, FrameWindow::kLeftActivate).GetRect(), kActivation) > 0,
              "the active view has no bar");
  ok &= Check(CountColour(image, view.Frame(0, FrameWindow::kLeftActivate).GetRect(), kActivation) == 0,
              "an inactive view has a bar");
  ok &= Check(CountColour(image, view.Single(SingleWindow::kTitle).GetRect(), Rgb(255, 255, 255)) > 50, "no title");
  // Goes through each plot and area pair, including areas the plot was not added to. It must run
  // before the function returns, because the plots are destroyed before the view.
  for (CGraphObject* plot : std::initializer_list<CGraphObject*>{&wavePlot, &trackPlot, &curvePlot})
    for (int v = 0; v < 3; ++v) view.PlotArea(v).RemoveObject(plot, false);
  return ok;
}

// Builds one synthetic spectrum in dB: a -120 floor, a slope raising the low bins and two
// bell-shaped peaks whose centres drift with the frame, a between bins 6 and 18 and b between 30
// and 50. At frame 0, a is 12, so bin 12 gets -120 + 11 + 70, about -39.
std::vector<double> Resonances(int frame, int bins) {
  std::vector<double> s(bins);
  const double a = 12 + 6 * std::sin(frame * 0.05), b = 40 + 10 * std::sin(frame * 0.03 + 1);
  for (int j = 0; j < bins; ++j)
    s[j] = -120 + 20 * std::exp(-j / 20.0) + 70 * std::exp(-(j - a) * (j - a) / 8) + 50 * std::exp(-(j - b) * (j - b) / 18);
  return s;
}

// A waterfall in view 1: the waterfall layout with the x windows on the
// front plane and the z axis on the left.
bool Waterfall(const QString& folder) {
  constexpr int kBins = 64;
  CGraphView view;
  SGraphLayoutSettings s = Decorated(1);
  s.waterfallViews = 1;
  s.depthX = 0.5;
  s.depthY = C3DSpectrogram::kDefaultHeightFraction;
  s.zTitleSide = s.zLabelSide = s.zScaleSide = kSideZLeft;
  ShowDecorations(view, s, L"waterfall: 150 spectra, newest in front", L"bin", L"level / dB");
  view.ZTitle().SetText(L"frame");
  view.ZTitle().SetFont(s.labelFont);
  view.ZTitle().SetVisible(true);
  view.YLabels(0, kSideZLeft).SetFont(s.labelFont);
  view.YLabels(0, kSideZLeft).SetAnchor(9);  // along the slanted axis, values growing to the back
  view.YLabels(0, kSideZLeft).SetVisible(true);
  view.Scale(0, kSideZLeft).SetVisible(true);
  // ShowDecorations has just switched both grids on; the waterfall is drawn without them.
  for (bool xTicks : {true, false}) view.Grid(0, xTicks).SetVisible(false);

  CSpecDataSet set(L"waterfall", nullptr, nullptr, 100, 50, kBins, false);
  set.SetActive(true);
  C3DSpectrogram::Colors colors;
  colors.line = Rgb(230, 230, 230);
  colors.background = kPlotBackground;
  colors.fill = Rgb(40, 60, 110);
  // The plot gets the same depth values as the layout, so its slant agrees with the z axis and the
  // front plane.
  C3DSpectrogram plot(L"waterfall", &set, s.depthX, s.depthY, {platform::PS_SOLID, 1, Rgb(230, 230, 230)}, colors, true);
  // Bins are numbered from 0, so the axis ends at the last index, 63, rather than at the count.
  plot.SetRangeAndView(AxisBit(kAxisX), 0, kBins - 1, 0, kBins - 1);
  plot.SetRangeAndView(AxisBit(kAxisY), -140, 0, -140, 0);
  plot.SetVisible(true);
  view.PlotArea(0).AddObject(&plot, true);
  view.SetAxisTicks(0, kAxisX, 0, kBins - 1);
  view.SetAxisTicks(0, kAxisY, -140, 0);
  view.SetAxisTicks(0, kAxisZ, 0, 150);

  CountingDisplay display;
  PaintView(view, display, {800, 500}, {&plot});  // sizes the history for the plot
  // The history length is read after the first paint has sized it, and before the spectra go in.
  // Moving this above that paint would use a length not yet fitted to the plot.
  set.SetDisplayFrames(set.GetHistoryLength());
  for (int k = 0; k < 150; ++k) set.AddSpectrum(Resonances(k, kBins));
  const QImage image = PaintView(view, display, {800, 500}, {&plot});
  image.save(folder + "/graph_waterfall.png");
  const SGraphLayout& layout = view.GetLayout();
  bool ok = Check(layout.waterfall, "no waterfall layout");
  ok &= Check(view.Frame(0, FrameWindow::kZLeftScale).IsShown(), "no z scale");
  ok &= Check(CountColour(image, view.PlotArea(0).GetRect(), colors.fill) > 1000, "no waterfall drawn");
  const Rect xTitle = view.Single(SingleWindow::kXBottomTitle).GetRect();
  // The depth offset takes part of the plot area's width, so an x title aligned with the front
  // plane must be narrower than the whole area.
  ok &= Check(xTitle.right - xTitle.left < view.PlotArea(0).GetRect().Width(), "the x title is not on the front plane");
  view.PlotArea(0).RemoveObject(&plot, false);
  return ok;
}

// An x/y ramp with its decorations, everything turned by 90 degrees
// counter-clockwise: x runs up the left side, y grows leftwards along the bottom.
bool Turned(const QString& folder) {
  CGraphView view;
  const SGraphLayoutSettings s = Decorated(1);
  // The title texts are swapped: after the turn the bottom axis shows y and the left one x.
  ShowDecorations(view, s, L"turned by 90 degrees: x up the side, y leftwards along the bottom", L"y", L"x");
  std::vector<double> x(41), y(41);
  // y is x squared over 100, so x from 0 to 10 gives y from 0 to 1; x = 5 gives 0.25.
  for (int i = 0; i <= 40; ++i) x[i] = i * 0.25, y[i] = x[i] * x[i] / 100;
  CArraySource ys(y);
  CXYDataSet ramp(L"ramp", nullptr, &ys, 41, true);
  ramp.SetX(x.data());
  ramp.Consume(ys);
  CXYFunction plot(L"ramp", &ramp, 0, 10, 0, 1, CXYFunction::kLine | 16, 0, 2, kViewYellow, 0, true);
  plot.SetVisible(true);
  view.PlotArea(0).AddObject(&plot, true);
  // The settings give the turned axes' ranges to the windows on their screen sides.
  view.SetAxisTicks(0, kAxisX, 0, 1);
  view.SetAxisTicks(0, kAxisY, 0, 10);
  // This must follow AddObject, because it turns the objects the windows hold at this moment. The
  // title windows are not in the list and keep their orientation.
  for (CGOWnd* window : {&view.PlotArea(0), &view.Single(SingleWindow::kXBottomLabels),
                         &view.Frame(0, FrameWindow::kYLeftLabels), &view.Frame(0, FrameWindow::kXBottomScale),
                         &view.Frame(0, FrameWindow::kYLeftScale)})
    for (CGraphObject* object : window->Objects()) object->SetRotation(90);

  CountingDisplay display;
  const QImage image = PaintView(view, display, {640, 420}, {&plot});
  image.save(folder + "/graph_turned.png");
  // The ramp starts at the bottom right (x = 0 at the bottom, y = 0 at the
  // right) and rises steeply: nothing in the lower left corner.
  const Rect r = view.PlotArea(0).GetRect();
  // Each corner is a quarter of the width by a quarter of the height. Turned, the bottom quarter
  // holds x up to 2.5, where y is at most 0.0625, so the curve stays near the right edge.
  // Unturned, it would start in the lower left corner instead and fail both checks.
  const Rect lowerLeft{r.left, r.bottom - r.Height() / 4, r.left + r.Width() / 4, r.bottom};
  const Rect lowerRight{r.right - r.Width() / 4, r.bottom - r.Height() / 4, r.right, r.bottom};
  bool ok = Check(CountColour(image, lowerRight, kViewYellow) > 20, "the turned ramp does not start bottom right");
  ok &= Check(CountColour(image, lowerLeft, kViewYellow) == 0, "the turned ramp is not turned");
  view.PlotArea(0).RemoveObject(&plot, false);
  return ok;
}

}  // namespace

// Separate &= statements run each scene even after a failure, where && would skip the rest. The
// result is true if the checks of all three scenes pass.
bool GraphViewPictures(const QString& folder) {
  bool ok = ThreeViews(folder);
  ok &= Waterfall(folder);
  ok &= Turned(folder);
  return ok;
}
