// Renders each plot kind and axis decoration into PNG files (and one graph
// into a PDF page), so that a person can look at what the graph objects draw.
// Usage: zeq_gallery [output folder]; the default is the build's gallery folder.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "graph/3d_spectrogram.h"
#include "graph/cursor_pair.h"
#include "graph/fake_graph_host.h"
#include "graph/graph_view.h"
#include "graph/grid.h"
#include "graph/label.h"
#include "graph/markers.h"
#include "graph/meta_segment.h"
#include "graph/param_function.h"
#include "graph/pixel_mapping.h"
#include "graph/scale.h"
#include "graph/scatter_function.h"
#include "graph/segments.h"
#include "graph/spectrogram.h"
#include "graph/text_block.h"
#include "graph/tick_values.h"
#include "graph/wave_function.h"
#include "graph/xy_function.h"
#include "platform/gdi/painter_context.h"
#include "platform/gdi/pdf_page.h"
#include "tests/gallery/graph_view_pictures.h"

namespace {

using platform::Color;
using platform::Rect;
using platform::Rgb;

// Each picture function feeds made-up data into a data set, lets DrawFrame paint the grids, scales
// and labels, paints the plot object into the plot rectangle and saves the image. The functions
// share g_folder and g_plot, which main sets before it calls the first of them. Plots that rebuild
// their picture in a worker are painted, waited for and painted again. The signals come from fixed
// seeds, so the data is the same in each run. Most functions only produce pictures to look at, but
// a failed cursor comparison or a failure in GraphViewPictures ends the run with exit code 1.
constexpr Color kBackground = Rgb(0, 0, 0);
constexpr Color kWhite = Rgb(255, 255, 255);
constexpr Color kGridColor = Rgb(90, 90, 90);
constexpr Color kYellow = Rgb(255, 220, 0);
constexpr Color kCyan = Rgb(0, 220, 255);
constexpr Color kRed = Rgb(255, 60, 60);

QString g_folder;
// Measured once with the default margin and picture size. A picture with another margin needs a
// rectangle of its own, as Spectrograms takes from PlotOfFrame.
Rect g_plot;  // the plot rectangle of a picture's frame

struct Axis {
  double min, max;
};

constexpr platform::Size kPictureSize{640, 300};
constexpr int kMargin = 10;

// The decorations of one graph, drawn by a graph view over the whole
// picture (unit device pixels a pixel): grids, scales on the bottom and
// left, tick labels with captions and a title. Returns the plot rectangle,
// where the caller draws its plots.
Rect DrawFrame(platform::DrawingContext& dc, Axis x, Axis y, const wchar_t* title, const wchar_t* xCaption,
               const wchar_t* yCaption, int mode = CGraphObject::kScreen, int unit = 1, int margin = kMargin) {
  // The view lives for this call only, so no setting passes from one picture to the next.
  CGraphView view;
  SGraphLayoutSettings settings;
  settings.marginTop = 4;
  settings.marginSide = margin;
  settings.majorTickLen = -6;  // ticks out of the plot, away from the plots drawn later
  settings.minorTickLen = -3;
  settings.shownLabels = settings.shownScales = kSideLeft | kSideBottom;
  settings.titleFont = {110, L"Arial", 700};
  settings.labelFont = {90, L"Arial"};
  view.SetLayoutSettings(settings);
  view.SetBackgrounds(kBackground, Rgb(255, 255, 255), kBackground, Rgb(255, 255, 255));

  view.Title().SetText(title);
  view.Title().SetFont(settings.titleFont);
  view.Title().SetStyle(0x10);  // centred, at the top
  view.Title().SetVisible(true);
  view.SetAxisTicks(0, kAxisX, x.min, x.max);
  view.SetAxisTicks(0, kAxisY, y.min, y.max);
  // One grid for the ticks of each axis. The widths are given in device units, so a printout with
  // ten units a pixel passes 10 where the screen passes 1.
  for (bool xTicks : {true, false}) {
    CGrid& grid = view.Grid(0, xTicks);
    grid.SetPen({0, 1, kGridColor});
    grid.SetPrintColor(Rgb(160, 160, 160));
    grid.SetWidths(unit, unit);
    grid.SetVisible(true);
  }
  for (uint32_t side : {kSideBottom, kSideLeft}) {
    view.Scale(0, side).SetTickLengths(settings.majorTickLen, settings.minorTickLen);
    view.Scale(0, side).SetVisible(true);
  }
  CLabel& xLabels = view.XLabels(false);
  CLabel& yLabels = view.YLabels(0, kSideLeft);
  xLabels.SetCaption(xCaption);
  yLabels.SetCaption(yCaption);
  for (CLabel* labels : {&xLabels, &yLabels}) {
    labels->SetFont(settings.labelFont);
    labels->SetVisible(true);
  }

  // Text sizes in device pixels (rounded up), whatever the context's unit.
  SLayoutMetrics metrics = MeasureLayoutMetrics(dc, settings);
  // Divides by the unit and rounds up, so that no text is given too little room: at ten units a
  // pixel, 123 units become (123 + 9) / 10 = 13 pixels. With unit 1 the sizes stay as they are.
  for (int* length : {&metrics.ha, &metrics.wa, &metrics.titleH, &metrics.lw, &metrics.lh})
    *length = (*length + unit - 1) / unit;
  // The layout is always computed for 640 x 300 pixels; only the target rectangle below grows with
  // the unit. A printout therefore has the same proportions as the screen picture.
  view.SetClientSize(kPictureSize);
  view.RecalcLayout(metrics);
  const Rect target{0, 0, kPictureSize.cx * unit, kPictureSize.cy * unit};
  view.Draw(dc, target, mode);
  // Scales the plot area just as the drawing was scaled, so the caller gets it in device units: at
  // unit 10 a left edge of 60 becomes 600.
  return MapRectProportional(view.PlotArea(0).GetRect(), view.GetClientRect(), target);
}

// The plot rectangle of a picture's frame.
Rect PlotOfFrame(int margin = kMargin) {
  // Draws a complete frame on a throwaway image just to learn its plot rectangle. Callers use the
  // result for pictures with other axes and captions, so the layout must not come to depend on
  // those.
  QImage scratch(kPictureSize.cx, kPictureSize.cy, QImage::Format_RGB32);
  platform::PainterContext dc(scratch);
  return DrawFrame(dc, {0, 1}, {0, 1}, L"", L"", L"", CGraphObject::kScreen, 1, margin);
}

// One picture: an image with a black background and the plot rectangle of a
// graph with its decorations.
struct Picture {
  static constexpr int kWidth = kPictureSize.cx, kHeight = kPictureSize.cy;

  // The context paints on this object's own image, so a copy could not share it. Deleting the copy
  // also leaves the type without a move, which is why Waveforms replaces its picture through a
  // unique_ptr.
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  Picture() : image(kWidth, kHeight, QImage::Format_RGB32), dc(std::make_unique<platform::PainterContext>(image)) {
    // A new QImage has undefined pixels until it is filled.
    image.fill(Qt::black);
    dc->SetBackgroundColor(kBackground);
  }
  void Save(const char* name) {
    // Ends the painting before the image is written. Nothing can be drawn on the picture after
    // Save, since dc is then null.
    dc.reset();
    const QString path = g_folder + "/" + name + ".png";
    // A failed write is reported but does not stop the run or change the exit code.
    if (!image.save(path)) std::fprintf(stderr, "cannot write %s\n", path.toUtf8().constData());
  }

  // Must stay before dc: members are built in this order and destroyed in reverse, so the image
  // exists for as long as the context paints on it.
  QImage image;
  std::unique_ptr<platform::PainterContext> dc;
};

// A chirp with a slow amplitude envelope and a little noise, like speech
// energy over a few seconds of a 16 kHz recording.
std::vector<double> Signal(size_t n) {
  std::vector<double> s(n);
  uint32_t noise = 12345;
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / n;
    // The unsigned product wraps at 2^32, which the generator relies on. Divided by 2^32 below, it
    // gives a value from 0 to just under 1, hence noise within 0.025 of zero.
    noise = noise * 1664525u + 1013904223u;
    // Three swells between 0.15 and 0.9 over the signal. With the noise added the peak stays below
    // 0.925, inside the -1 .. 1 axis.
    const double envelope = 0.15 + 0.75 * std::pow(std::sin(3.14159265 * t * 3), 2);
    s[i] = envelope * std::sin(2 * 3.14159265 * (5 + 400 * t) * t * 8) + (noise / 4294967296.0 - 0.5) * 0.05;
  }
  return s;
}

// Polls about once a millisecond until the plot has finished computing and the host's busy count
// is back at 0. It gives up after 5000 rounds without telling the caller, so a stuck worker cannot
// hang the run here.
void WaitForWorker(CFunction& plot, FakeGraphHost& host) {
  for (int i = 0; i < 5000 && (plot.IsComputing() || host.busy != 0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A recording drawn as lines and as a band, then zoomed in read mode: the
// zoom is rebuilt in a worker, with the busy text in between.
void Waveforms() {
  const std::vector<double> signal = Signal(160000);
  const Rect plot = g_plot;
  FakeGraphHost host;
  CWaveDataSet set(L"wave", nullptr, plot.Width(), static_cast<uint32_t>(signal.size()), false, true);
  set.SetInputLength(1600);
  set.SetRange(AxisBit(kAxisX), 0, 10);
  // The signal is a whole number of blocks, 160000 / 1600 = 100, so the last block ends exactly at
  // the end of the vector.
  for (size_t i = 0; i < signal.size(); i += 1600) set.AddFrames(signal.data() + i, 1600);
  // Switched on only once the whole recording has been added.
  set.SetReadMode(true);
  CWaveFunction wave(L"wave", &set, -1, 1, kYellow, 0, CWaveFunction::kLines, true);
  wave.SetRange(AxisBit(kAxisX), 0, 10);
  wave.SetHost(&host);
  wave.SetVisible(true);

  bool busyShown = false;
  auto paint = [&](const char* name, const wchar_t* title, Axis x) {
    auto picture = std::make_unique<Picture>();
    DrawFrame(*picture->dc, x, {-1, 1}, title, L"s", L"");
    // The count is taken before Paint, so that a repaint request made at any time during the work
    // shows up as a difference.
    const int before = host.invalidations;
    wave.Paint(*picture->dc, plot);  // starts the worker: the busy text (black) meanwhile
    WaitForWorker(wave, host);
    if (host.invalidations != before) {  // the worker asked for a repaint
      // The busy text is saved once, for the first plot that used a worker.
      if (!busyShown) {
        busyShown = true;
        Picture busy;
        DrawFrame(*busy.dc, x, {-1, 1}, L"busy text while a worker computes", L"s", L"");
        // A light ground, because the busy text is black and would not show on the black
        // background.
        busy.dc->FillSolidRect(plot, Rgb(200, 200, 200));
        CFunction::DrawBusyText(*busy.dc, plot);
        busy.Save("waveform_busy_text");
      }
      // The first picture may have the busy text in it, so the plot is drawn again on a fresh one.
      // Without a repaint request the first picture is already complete and is saved as it is.
      picture = std::make_unique<Picture>();
      DrawFrame(*picture->dc, x, {-1, 1}, title, L"s", L"");
      wave.Paint(*picture->dc, plot);
    }
    picture->Save(name);
  };
  paint("waveform_lines", L"waveform: envelope lines", {0, 10});
  wave.SetDrawMode(CWaveFunction::kBand);
  paint("waveform_band", L"waveform: filled band", {0, 10});
  // The data set and the function each keep a view, and both must be moved to the same interval.
  // Half a second of the ten is 8000 of the 160000 samples.
  set.SetView(AxisBit(kAxisX), 4, 4.5);
  wave.SetView(AxisBit(kAxisX), 4, 4.5);
  wave.SetDrawMode(CWaveFunction::kLines);
  paint("waveform_zoom", L"waveform: zoom 4 .. 4.5 s rebuilt from the swap file", {4, 4.5});
}

// A live set with wrap: the ring keeps the newest entries, oldest at the left.
void LiveWaveform() {
  const std::vector<double> signal = Signal(30000);
  CWaveDataSet set(L"live", nullptr, 1024, 8192, true, false);
  // 30000 is no multiple of 512: after 58 full blocks the last one has 304 samples, and the
  // minimum keeps it inside the vector.
  for (size_t i = 0; i < signal.size(); i += 512) set.AddFrames(signal.data() + i, std::min<size_t>(512, signal.size() - i));
  CWaveFunction wave(L"live", &set, -1, 1, kCyan, 0, CWaveFunction::kBand, false);
  wave.SetVisible(true);
  Picture picture;
  DrawFrame(*picture.dc, {0, 1024}, {-1, 1}, L"live waveform, wrapped ring", L"entry", L"");
  wave.Paint(*picture.dc, g_plot);
  picture.Save("waveform_live_wrap");
}

std::vector<double> Range(int n, double from, double step) {
  std::vector<double> v(n);
  // Multiplies instead of adding up the step, so rounding errors do not accumulate. The end is
  // included by the choice of n: 41 values from 0 in steps of 0.25 end at 10.
  for (int i = 0; i < n; ++i) v[i] = from + i * step;
  return v;
}

void XYPlots() {
  const std::vector<double> x = Range(41, 0, 0.25);
  std::vector<double> y(x.size());
  for (size_t i = 0; i < x.size(); ++i) y[i] = std::sin(x[i]) * std::exp(-x[i] / 8);
  // These points lie at x = 3.25, 3.5 and 6.75. The first value, sin 0, is exactly 0 as well and
  // so equals the gap value too.
  y[13] = y[14] = y[27] = 0;  // gaps with gap value 0
  CArraySource ySource(y);
  struct Kind {
    const char* file;
    const wchar_t* title;
    uint32_t style;
  };
  const Kind kinds[] = {
      {"xy_line", L"x/y: line", CXYFunction::kLine},
      {"xy_gaps", L"x/y: line broken at the gap value 0, with end squares", CXYFunction::kLine | CXYFunction::kGaps},
      {"xy_dots", L"x/y: dots of the pen width", CXYFunction::kDots},
      {"xy_area", L"x/y: filled area with gaps", CXYFunction::kArea | CXYFunction::kGaps},
      {"xy_symbols", L"x/y: squares, triangles, circles, crosses, diamonds", CXYFunction::kNoLine},
  };
  for (const Kind& kind : kinds) {
    CXYDataSet set(L"xy", nullptr, &ySource, static_cast<int>(x.size()), true);
    set.SetX(x.data());
    set.Consume(ySource);
    Picture picture;
    DrawFrame(*picture.dc, {0, 10}, {-1, 1}, kind.title, L"x", L"y");
    // This kind stands for five plots in one picture, one a symbol, each with a data set of its
    // own; the set made above is not drawn then.
    if (kind.style == CXYFunction::kNoLine) {
      const Rect plot = g_plot;
      for (int symbol = 1; symbol <= 5; ++symbol) {
        std::vector<double> shifted(y);
        // Flattens the curve and moves it to its own height: the centres run from 0.55 for symbol
        // 1 down to -0.85 for symbol 5, in steps of 0.35.
        for (double& v : shifted) v = v * 0.3 + 0.9 - symbol * 0.35;
        CArraySource source(shifted);
        CXYDataSet band(L"xy", nullptr, &source, static_cast<int>(x.size()), true);
        band.SetX(x.data());
        band.Consume(source);
        // The symbol number goes into the style from bit 3 upwards: symbol 2 adds 16, the value
        // RotationsAndMirrors uses directly.
        CXYFunction f(L"xy", &band, 0, 10, -1, 1, CXYFunction::kLine | uint32_t(symbol) << 3, 0, 1,
                      symbol % 2 ? kYellow : kCyan, 0, true);
        f.SetVisible(true);
        f.Paint(*picture.dc, plot);
      }
    } else {
      // The dots take their size from the pen, so that kind gets a pen of 5 while the lines get 1.
      CXYFunction f(L"xy", &set, 0, 10, -1, 1, kind.style, 0, kind.style == CXYFunction::kDots ? 5 : 1,
                    kYellow, 0, true);
      f.SetVisible(true);
      f.Paint(*picture.dc, g_plot);
    }
    picture.Save(kind.file);
  }
}

void ScatterPlots() {
  CArraySource xs, ys;
  CScatterDataSet set(L"cloud", &xs, &ys, 100, true);
  std::vector<double> x(300), y(300);
  uint32_t r = 99;
  // Changes r at each call and returns a value from 0 to just under 1. The order of the calls thus
  // decides the picture.
  auto next = [&] { return (r = r * 1664525u + 1013904223u) / 4294967296.0; };
  for (int i = 0; i < 300; ++i) {
    // A random angle and a radius from the logarithm give normally distributed points (the
    // Box-Muller method). The 1e-12 keeps the logarithm finite when next() returns 0 and is too
    // small to lift its argument above 1.
    const double a = next() * 6.2831853, d = std::sqrt(-2 * std::log(next() + 1e-12)) * 0.25;
    // Odd points gather around (0.4, 0.3) and even ones around (-0.3, -0.2). Connected in delivery
    // order, the line therefore jumps between the two clouds at each step.
    x[i] = std::cos(a) * d + (i % 2 ? 0.4 : -0.3);
    y[i] = std::sin(a) * d * 0.7 + (i % 2 ? 0.3 : -0.2);
  }
  xs.Set(x);
  ys.Set(y);
  set.Consume(xs);
  set.Consume(ys);
  struct Kind {
    const char* file;
    const wchar_t* title;
    uint32_t style;
  };
  // The symbol starts at bit 2 here, not at bit 3 as in the x/y styles: circles are 3 << 2 = 12
  // and diamonds 5 << 2 = 20. The lowest bit is set for separate points and clear for the
  // connected ones.
  const Kind kinds[] = {{"scatter_pixels", L"scatter: single pixels", 1},
                        {"scatter_symbols", L"scatter: circles", 1 | 12},
                        {"scatter_connected", L"scatter: connected in delivery order, diamonds", 0 | 20}};
  for (const Kind& kind : kinds) {
    CScatterFunction f(L"cloud", &set, -1, 1, -1, 1, kind.style, 0, 1, kCyan, 0, true);
    f.SetVisible(true);
    Picture picture;
    DrawFrame(*picture.dc, {-1, 1}, {-1, 1}, kind.title, L"x", L"y");
    f.Paint(*picture.dc, g_plot);
    picture.Save(kind.file);
  }
}

// The same x/y plot under every mirror code and rotation, each in a quarter
// of one picture.
void RotationsAndMirrors() {
  const std::vector<double> x = Range(21, 0, 0.5);
  std::vector<double> y(x.size());
  for (size_t i = 0; i < x.size(); ++i) y[i] = x[i] / 10;  // a rising ramp
  CArraySource ySource(y);
  CXYDataSet set(L"ramp", nullptr, &ySource, 21, true);
  set.SetX(x.data());
  set.Consume(ySource);
  for (bool rotate : {false, true}) {
    QImage image(640, 420, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
      // The inner block ends the context, and with it the painting, before the image is saved.
      platform::PainterContext dc(image);
      for (int i = 0; i < 4; ++i) {
        // Two columns 320 apart and two rows 190 apart: i = 3 gives the cell from (340, 230) to
        // (620, 390). The gap of 30 above the lower row leaves room for its text.
        const Rect cell{20 + (i % 2) * 320, 40 + (i / 2) * 190, 300 + (i % 2) * 320, 200 + (i / 2) * 190};
        CXYFunction f(L"ramp", &set, 0, 10, 0, 1, CXYFunction::kLine | 16, 0, 2, kYellow, 0, true);
        f.SetVisible(true);
        // The function is made anew for each cell, so a rotation or mirror from the cell before is
        // not carried along.
        if (rotate) f.SetRotation(i * 90);
        else f.SetMirror(i);
        dc.FillSolidRect(cell, Rgb(30, 30, 50));
        f.Paint(dc, cell);
        dc.SetTextColor(kWhite);
        const std::wstring text = rotate ? L"rotation " + std::to_wstring(i * 90)
                                         : L"mirror " + std::to_wstring(i) + (i == 0 ? L"" : i == 1 ? L": x" : i == 2 ? L": y" : L": x and y");
        dc.TextOut({cell.left, cell.top - 18}, text);
      }
    }
    image.save(g_folder + (rotate ? "/rotations.png" : "/mirrors.png"));
  }
}

// Scales and labels on every side, the slanted z axis included, and a
// bottom axis under each rotation and mirror.
void Decorations() {
  QImage image(640, 480, QImage::Format_RGB32);
  image.fill(Qt::black);
  {
    platform::PainterContext dc(image);
    dc.SetBackgroundColor(kBackground);
    const Rect plot{120, 110, 520, 310};
    dc.FillSolidRect(plot, Rgb(25, 25, 40));
    struct SideCase {
      uint32_t side;
      Rect scale, label;
      const wchar_t* caption;
    };
    // Each scale is a strip 12 pixels deep that touches its edge of the plot, and the labels lie
    // beyond it.
    const SideCase sides[] = {
        {kSideBottom, {120, 310, 520, 322}, {120, 322, 520, 342}, L"bottom"},
        {kSideTop, {120, 98, 520, 110}, {120, 76, 520, 96}, L"top"},
        {kSideLeft, {108, 110, 120, 310}, {6, 110, 106, 310}, L"left"},
        {kSideRight, {520, 110, 532, 310}, {534, 110, 634, 310}, L"right"},
    };
    for (const SideCase& s : sides) {
      CScale scale({.min = 0, .max = 100, .origin = 0, .step = 25, .side = s.side, .subdivisions = 5,
                    .pen = {platform::PS_SOLID, 0, kWhite}, .majorLength = 6, .minorLength = 3});
      scale.SetVisible(true);
      scale.Paint(dc, s.scale);
      // Minimum, maximum, origin and step must be those of the scale above, or the numbers would
      // not stand at its major ticks.
      CLabel label(0, 100, 0, 25, {}, kWhite, 0, s.side, s.caption);
      label.SetVisible(true);
      label.SetFormat(L"%0.0f");
      label.SetLabels(0, 100, 0, 25, SAxisLabels());
      label.Draw(dc, s.label, CGraphObject::kScreen);
    }
    // The slanted z axis, running to the upper right; its labels beside it.
    CLabel zLabel(0, 1, 0, 0.25, {}, kCyan, 0, kSideZLeft, L"z");
    zLabel.SetVisible(true);
    zLabel.SetAnchor(9);
    zLabel.SetLabels(0, 1, 0, 0.25, SAxisLabels());
    zLabel.Draw(dc, {20, 350, 290, 470}, CGraphObject::kScreen);
    CScale z({.min = 0, .max = 1, .origin = 0, .step = 0.25, .side = kSideZLeft,
              .pen = {platform::PS_SOLID, 0, kCyan}, .majorLength = 6, .minorLength = 3});
    z.SetVisible(true);
    z.Paint(dc, {120, 360, 280, 460});
    // A bottom axis under rotation 180 and each mirror code: labels and
    // caption follow the screen direction.
    const wchar_t* names[] = {L"plain", L"turned 180", L"mirror x", L"mirror y"};
    for (int i = 0; i < 4; ++i) {
      const Rect r{340, 360 + i * 26, 630, 386 + i * 26};
      CLabel turned(0, 3, 0, 1, {}, kYellow, 0, kSideBottom, L"end");
      turned.SetVisible(true);
      turned.SetRotation(i == 1 ? 180 : 0);
      // Only one change is tried at a time: i = 1 turns the axis, i = 2 sets mirror code 1 (x), i
      // = 3 code 2 (y), and i = 0 stays plain for comparison.
      turned.SetMirror(i == 2 ? 1 : i == 3 ? 2 : 0);
      turned.SetFormat(L"%0.0f");
      turned.SetLabels(0, 3, 0, 1, SAxisLabels());
      turned.Draw(dc, r, CGraphObject::kScreen);
      dc.SetTextColor(kWhite);
      dc.SetTextAlign(platform::TA_RIGHT);
      dc.TextOut({336, r.top + 4}, names[i]);
      // The alignment is a state of the context. Without the reset it would still apply to the
      // heading drawn after the loop.
      dc.SetTextAlign(platform::TA_LEFT);
    }
    dc.SetTextColor(kWhite);
    dc.TextOut({120, 20}, L"scales and labels on every side, the slanted z axis, a bottom axis turned and mirrored");
  }
  image.save(g_folder + "/decorations.png");
}

// One graph drawn as a printout: print colours, pens ten times as wide, ten
// units per pixel, into a PDF page and (for looking at) a PNG.
void Printout() {
  const std::vector<double> signal = Signal(48000);
  CWaveDataSet set(L"print", nullptr, 1024, static_cast<uint32_t>(signal.size()), false, true);
  set.SetInputLength(4800);
  set.SetRange(AxisBit(kAxisX), 0, 3);
  for (size_t i = 0; i < signal.size(); i += 4800) set.AddFrames(signal.data() + i, 4800);
  set.SetReadMode(true);
  CWaveFunction wave(L"print", &set, -1, 1, kYellow, Rgb(0, 0, 160), CWaveFunction::kLines, true);
  wave.SetRange(AxisBit(kAxisX), 0, 3);
  wave.SetVisible(true);
  // One drawing routine serves the PDF and the PNG, so the image shows what the page contains.
  // Both contexts must work in ten units a pixel, since 640 x 300 pixels are filled as 6400 x
  // 3000.
  auto draw = [&](platform::DrawingContext& dc) {
    dc.SetBackgroundColor(Rgb(255, 255, 255));
    dc.FillSolidRect({0, 0, 6400, 3000}, Rgb(255, 255, 255));
    const Rect plot = DrawFrame(dc, {0, 3}, {-1, 1}, L"printout: print colours, wide pens", L"s", L"", CGraphObject::kPrinter, 10);
    // The rectangle from DrawFrame is already in units of a tenth of a pixel and must not be
    // scaled again.
    wave.Draw(dc, plot, CGraphObject::kPrinter);
  };
  platform::PdfPage page(g_folder + "/printout.pdf", {640, 300});
  draw(page.Context());
  page.Finish();
  QImage image(640, 300, QImage::Format_RGB32);
  {
    platform::PainterContext dc(image, 10);
    draw(dc);
  }
  image.save(g_folder + "/printout.png");
}


// Segments in lanes and at their y values, markers with every symbol, and
// text blocks in their orientations.
void Marks() {
  Picture picture;
  const Rect plot = g_plot;
  DrawFrame(*picture.dc, {0, 10}, {0, 1}, L"segments, markers and text blocks", L"s", L"");
  const platform::Font font = MakeLogFont(80, L"", false, false, false);
  CSegments lanes(0, 10, 0, 1, font, kRed, 0, true, 12);
  lanes.SetVisible(true);
  // The first four segments overlap in time, three of them at once between 4.5 and 5, so one lane
  // cannot hold them. The last has equal ends and is a single point.
  lanes.Add({0.5, 3, 0, L"start", 0});
  lanes.Add({2, 5, 0, L"centred", 1});
  lanes.Add({4, 7.5, 0, L"end", 2});
  lanes.Add({4.5, 6, 0, L"over lane 2", 0});
  lanes.Add({8, 8, 0, L"point", 1});
  lanes.Draw(*picture.dc, plot, CGraphObject::kScreen);
  CSegments placed(0, 10, 0, 1, font, kCyan, 0, false, 10);
  placed.SetVisible(true);
  placed.Add({1, 4, 0.35, L"boundaries", 4});
  // The last number combines the placement of the text with the line style: 1 centres as in the
  // lanes above, and 8 leaves out the line.
  placed.Add({6, 9, 0.35, L"no line", 8 | 1});
  placed.Draw(*picture.dc, plot, CGraphObject::kScreen);
  CMarkers markers(0, 10, 0, 1, font, kYellow, 0, 14);
  markers.SetVisible(true);
  // The low bits choose the symbol, while 8, 16 and 32 add a stem below, above or on both sides,
  // as the texts say.
  markers.Add({1.5, 0.12, L"cross", 1});
  markers.Add({3.5, 0.12, L"stem below", 8 | 2});
  markers.Add({5.5, 0.12, L"stem above", 16 | 4});
  markers.Add({7.5, 0.12, L"stem", 32 | 2});
  markers.Add({9.0, 0.12, L"left", 0});
  markers.Draw(*picture.dc, plot, CGraphObject::kScreen);
  CText title(L"sample title\r\nline 2", font, kWhite, 0, 0x08 | 0x10);
  CText turned(L"sample y title", font, kWhite, 0, 0x01);
  for (CText* text : {&title, &turned}) text->SetVisible(true);
  title.Draw(*picture.dc, {plot.left, plot.top, plot.right - 4, plot.bottom}, CGraphObject::kScreen);
  turned.Draw(*picture.dc, {plot.right - 30, plot.top, plot.right, plot.bottom}, CGraphObject::kScreen);
  picture.Save("marks");
}

// Meta segments: framed, filled and selected, a dimension line and
// box-and-whisker figures along both axes.
void MetaSegments() {
  Picture picture;
  const Rect plot = g_plot;
  DrawFrame(*picture.dc, {0, 100}, {0, 100}, L"meta segments", L"", L"");
  SMetaSegmentInfo info;
  info.font = MakeLogFont(80, L"", false, false, false);
  info.lineColor = kYellow;
  info.fillColor = Rgb(40, 60, 140);
  info.textColor = kWhite;
  info.interactionMode = 2;
  // Copies the shared font and colours, then sets place, flags and text. The y axis points up, so
  // top is the larger number, as in 95 and 60.
  const auto place = [&](double l, double r, double t, double b, uint32_t flags, const wchar_t* text) {
    SMetaSegmentInfo record = info;
    record.left = l, record.right = r, record.top = t, record.bottom = b;
    record.flags = flags;
    record.text = text;
    return record;
  };
  std::vector<std::unique_ptr<CMetaSegment>> segments;
  const auto add = [&](const SMetaSegmentInfo& record) {
    segments.push_back(std::make_unique<CMetaSegment>(0, 100, 0, 100, record, plot, 0, 0));
  };
  // The doubled backslash passes a backslash and an n, not a newline character; the segment itself
  // has to turn them into a line break.
  add(place(3, 30, 95, 60, 0, L"framed\\ntwo lines"));
  SMetaSegmentInfo selected = place(36, 62, 95, 60, SMetaSegmentInfo::kFilled, L"filled, selected");
  selected.selected = true;
  add(selected);
  add(place(68, 97, 95, 75, SMetaSegmentInfo::kDimensionLine, L"dimension"));
  SMetaSegmentInfo box = place(5, 60, 45, 25, 0x4000 | 0x8000 | 0x10000 | 0x20000 | 0x40000 | 0x80000 | 0x100000, L"");
  // The values lie on the x axis, in rising order from 8 to 57 and within the segment's 5 .. 60.
  // Mean and median differ, so that their marks do not coincide.
  box.minimum = 8, box.lowerQuartile = 20, box.median = 28, box.mean = 31, box.upperQuartile = 40, box.maximum = 57;
  add(box);
  // Keeps the flags and colours of the horizontal box; its values now run along the y axis, from 5
  // to 55 within 2 .. 60.
  SMetaSegmentInfo vertical = box;
  vertical.left = 70, vertical.right = 90, vertical.top = 60, vertical.bottom = 2;
  vertical.flags |= SMetaSegmentInfo::kVertical;
  vertical.minimum = 5, vertical.lowerQuartile = 15, vertical.median = 24, vertical.mean = 27, vertical.upperQuartile = 35, vertical.maximum = 55;
  add(vertical);
  // Index 1 is the second segment added above, so the order of the add calls matters here.
  segments[1]->SetSelected(true);
  for (auto& segment : segments) segment->Paint(*picture.dc, plot);
  picture.Save("meta_segments");
}

// Every cursor style, single and paired, on a graph and turned by 90 degrees.
void Cursors() {
  for (int rotation : {0, 90}) {
    Picture picture;
    const Rect plot = g_plot;
    DrawFrame(*picture.dc, {0, 10}, {0, 10}, rotation ? L"cursor styles 0 .. 9, turned by 90 degrees" : L"cursor styles 0 .. 9", L"", L"");
    const int w = plot.Width() / 5, h = plot.Height() / 2;
    for (int style = 0; style < 10; ++style) {
      // Five cells a row, inset by 2 pixels: style 7 falls in column 2 of row 1.
      const Rect cell{plot.left + (style % 5) * w + 2, plot.top + (style / 5) * h + 2,
                      plot.left + (style % 5 + 1) * w - 2, plot.top + (style / 5 + 1) * h - 2};
      picture.dc->FillSolidRect(cell, Rgb(25, 25, 35));
      CCursor cursor({.xMin = 0, .xMax = 10, .yMin = 0, .yMax = 10, .x = style >= 6 ? 1.2 : 4, .y = 6, .style = style,
                      .pairIndex = style % 2 ? 1 : 0, .colors = {kRed, kYellow, 0, 0}},
                     true);
      cursor.SetRotation(rotation);
      // Styles 0 to 5 stand at (4, 6), 6 and 7 at (1.2, 6) near the left edge, and 8 and 9 are
      // moved here to (4, 1.2), near the bottom.
      if (style == 8 || style == 9) cursor.SetPosition(4, 1.2);
      cursor.Paint(*picture.dc, cell);
    }
    picture.Save(rotation ? "cursors_turned" : "cursors");
  }
  Picture picture;
  const Rect plot = g_plot;
  DrawFrame(*picture.dc, {0, 1}, {0, 1}, L"cursor pair: crosshairs with connector, second dragged", L"", L"");
  CCursorPair pair(0, 1, 0, 1, 0.3, 0.35, 0.7, 0.75, 1, kRed, kYellow, 0, 0, true);
  pair.Enable(true, true);
  pair.SetConnector(true);
  // Has to come before Paint, so that the second cursor is drawn in its dragged state.
  pair.BeginDrag(2);
  pair.Paint(*picture.dc, plot);
  picture.Save("cursor_pair");
}

// Moving a cursor on the overlay (copy of the back buffer, cursor drawn on
// the copy) gives the same picture as drawing it fresh at the new place.
bool CursorMoveMatchesFreshDrawing() {
  Picture back;
  DrawFrame(*back.dc, {0, 1}, {0, 1}, L"cursor overlay", L"", L"");
  // Ends the painting on the back buffer. From here on it is only copied, so each overlay starts
  // from the same pixels.
  back.dc.reset();
  const SCursorSettings settings{.x = 0.2, .y = 0.3, .style = 5, .pairIndex = 1, .colors = {kRed, kYellow, 0, 0}};
  CCursor cursor(settings, true);
  QImage overlay = back.image.copy();
  {
    platform::PainterContext dc(overlay);
    cursor.Paint(dc, g_plot);
  }
  cursor.BeginDrag();
  cursor.MoveByPixels(g_plot, 37, -21, true);
  overlay = back.image.copy();  // erasing: the back buffer again
  {
    platform::PainterContext dc(overlay);
    cursor.Paint(dc, g_plot);
  }
  SCursorSettings moved = settings;
  // The new place is read back from the moved cursor, not computed from the pixel offsets, so both
  // cursors stand at the same coordinates whatever rounding the move did.
  moved.x = cursor.GetX(), moved.y = cursor.GetY();
  CCursor fresh(moved, true);
  // The moved cursor is still being dragged, so the fresh one must be too, or the two could be
  // drawn differently.
  fresh.BeginDrag();
  QImage drawn = back.image.copy();
  {
    platform::PainterContext dc(drawn);
    fresh.Paint(dc, g_plot);
  }
  overlay.save(g_folder + "/cursor_moved.png");
  // Compares the images pixel by pixel. The overlay has been saved before, so there is a picture
  // to look at when they differ.
  return overlay == drawn;
}

// Parameter tracks as a line, steps with gaps, a filled area and points with symbols.
void ParamTracks() {
  Picture picture;
  const Rect plot = g_plot;
  DrawFrame(*picture.dc, {0, 100}, {0, 4}, L"parameter tracks: line, steps with gaps, area, symbols", L"", L"");
  struct Track {
    unsigned flags;
    Color color;
    double offset;
  };
  const Track tracks[] = {{CParamFunction::kFilled, Rgb(40, 70, 120), 0},
                          {CParamFunction::kLine, kYellow, 1},
                          {CParamFunction::kSteps | CParamFunction::kGaps, kCyan, 2},
                          {CParamFunction::kPoints | 8, kRed, 3}};
  for (const Track& t : tracks) {
    CParamDataSet set(L"track", nullptr, 100, false);
    for (int i = 0; i < 150; ++i) {
      const bool gap = (t.flags & CParamFunction::kGaps) && i % 25 < 4;
      // Each track stays in a band of its own, its offset plus 0.1 to 0.9, so offset 2 gives 2.1
      // to 2.9. The gap value 0 lies outside that band and cannot be mistaken for a sample.
      set.AddValue(gap ? 0 : t.offset + 0.5 + 0.4 * std::sin(i * 0.15 + t.offset));
    }
    CParamFunction track(L"track", &set, 0, 4, t.flags, {platform::PS_SOLID, 1, t.color}, 0, true);
    track.SetVisible(true);
    track.Paint(*picture.dc, plot);
  }
  picture.Save("param_tracks");
}

// Spectra of a chirp with harmonics over noise, in dB.
std::vector<double> ChirpSpectrum(int frame, int bins) {
  std::vector<double> s(bins);
  const double f0 = 12 + 40 * (0.5 + 0.5 * std::sin(frame * 0.01));
  // The seed depends on the frame, so the noise changes from frame to frame, yet a frame asked for
  // twice gives the same spectrum.
  uint32_t noise = 777u + 31u * uint32_t(frame);
  for (int j = 0; j < bins; ++j) {
    noise = noise * 1664525u + 1013904223u;
    // The distance to the nearest multiple of f0, from below or above: bin 20 with f0 = 12 is 8
    // past one and 4 before the next, hence 4.
    const double harmonic = std::fmod(j, f0), distance = std::min(harmonic, f0 - harmonic);
    // The floor lies between -135 and -120, and a harmonic adds at most 120, less towards the high
    // bins, so no value rises above 0.
    s[j] = -135 + 15 * (noise / 4294967296.0) + 120 * std::exp(-distance * distance * 0.3) * std::exp(-j / 180.0);
  }
  return s;
}

// A recording shown whole (from the thinned file), zoomed (rebuilt in a
// worker), the palette's colour bar, and a live circular picture.
void Spectrograms() {
  constexpr int kBins = 256, kFrames = 4000;
  constexpr int kPaletteMargin = 50;  // room for the palette's bar
  // The wider margin moves the right edge of the plot, so g_plot does not fit these pictures.
  const Rect plot = PlotOfFrame(kPaletteMargin);
  FakeGraphHost host;
  CSpecPalette palette;
  palette.SetVisible(true);
  CSpecDataSet set(L"spectrum", nullptr, nullptr, kFrames, plot.Width(), kBins, true);
  set.SetDisplayFrames(kFrames);
  set.SetRange(AxisBit(kAxisX), 0, 40);
  for (int k = 0; k < kFrames; ++k) set.AddSpectrum(ChirpSpectrum(k, kBins));
  set.SetReadMode(true);
  CSpectrogram spectrogram(L"spectrum", &set, 0, &palette, CSpectrogram::kLinear, true);
  spectrogram.SetRange(AxisBit(kAxisX), 0, 40);
  spectrogram.SetRangeAndView(AxisBit(kAxisY), 0, kBins - 1, 0, kBins - 1);
  spectrogram.SetHost(&host);
  spectrogram.SetVisible(true);
  auto paint = [&](const char* name, const wchar_t* title, Axis x) {
    // The first Paint may only start a worker. The second round then paints the finished result on
    // a new picture; one is saved only if nothing is being computed after Paint.
    for (int attempt = 0; attempt < 2; ++attempt) {
      Picture picture;
      DrawFrame(*picture.dc, x, {0, kBins - 1}, title, L"s", L"bin", CGraphObject::kScreen, 1, kPaletteMargin);
      spectrogram.Paint(*picture.dc, plot);
      // The bar takes 12 to 36 pixels to the right of the plot, inside the margin of 50.
      palette.Draw(*picture.dc, {plot.right + 12, plot.top, plot.right + 36, plot.bottom}, CGraphObject::kScreen);
      if (!spectrogram.IsComputing()) {
        picture.Save(name);
        return;
      }
      WaitForWorker(spectrogram, host);
    }
  };
  paint("spectrogram", L"spectrogram: 4000 frames, the whole recording", {0, 40});
  // The recording has 4000 frames over 40 s, so this view covers 500 of them. As with the
  // waveform, the set and the function must get the same view.
  set.SetView(AxisBit(kAxisX), 10, 15);
  spectrogram.SetView(AxisBit(kAxisX), 10, 15);
  paint("spectrogram_zoom", L"spectrogram: zoom 10 .. 15 s rebuilt from the swap file", {10, 15});

  CSpecDataSet live(L"live", nullptr, nullptr, plot.Width(), plot.Width(), kBins, false);
  live.SetActive(true);
  CSpectrogram scrolling(L"live", &live, 0, &palette, CSpectrogram::kCircular, true);
  scrolling.SetRangeAndView(AxisBit(kAxisY), 0, kBins - 1, 0, kBins - 1);
  scrolling.SetVisible(true);
  Picture picture;
  DrawFrame(*picture.dc, {0, double(plot.Width())}, {0, kBins - 1}, L"live spectrogram, circular picture shown unrolled", L"line", L"bin",
            CGraphObject::kScreen, 1, kPaletteMargin);
  for (int k = 0; k < 700; ++k) {
    live.AddSpectrum(ChirpSpectrum(k * 3, kBins));
    // Paints after every 50 spectra, as a running display would, so that the circular picture is
    // updated in steps and not filled in one go.
    if (k % 50 == 49) scrolling.Paint(*picture.dc, plot);
  }
  scrolling.Paint(*picture.dc, plot);
  picture.Save("spectrogram_live");
}

// Two resonances drifting apart over a falling floor, in dB.
std::vector<double> SmoothSpectrum(int frame, int bins) {
  std::vector<double> s(bins);
  // The first peak moves between bins 6 and 18 and the second between 30 and 50, so they never
  // cross.
  const double a = 12 + 6 * std::sin(frame * 0.05), b = 40 + 10 * std::sin(frame * 0.03 + 1);
  for (int j = 0; j < bins; ++j)
    s[j] = -120 + 20 * std::exp(-j / 20.0) + 70 * std::exp(-(j - a) * (j - a) / 8) + 50 * std::exp(-(j - b) * (j - b) / 18);
  return s;
}

void Waterfall() {
  constexpr int kBins = 64;
  const Rect plot = g_plot;
  CSpecDataSet set(L"waterfall", nullptr, nullptr, 100, 50, kBins, false);
  set.SetActive(true);
  C3DSpectrogram::Colors colors;
  colors.background = Rgb(250, 250, 245);
  colors.fill = Rgb(150, 170, 200);
  C3DSpectrogram waterfall(L"waterfall", &set, 0.5, C3DSpectrogram::kDefaultHeightFraction, {0, 1, 0}, colors, true);
  waterfall.SetRangeAndView(AxisBit(kAxisX), 0, kBins - 1, 0, kBins - 1);
  waterfall.SetRangeAndView(AxisBit(kAxisY), -140, 0, -140, 0);
  waterfall.SetVisible(true);
  {
    // This picture is thrown away. The Paint has to come before the set is asked for its history
    // length below, and before the first spectrum is added.
    Picture sizing;
    waterfall.Paint(*sizing.dc, plot);
  }
  set.SetDisplayFrames(set.GetHistoryLength());
  for (int k = 0; k < 150; ++k) set.AddSpectrum(SmoothSpectrum(k, kBins));
  Picture picture;
  waterfall.Paint(*picture.dc, plot);
  picture.Save("waterfall");
  QImage image(640, 300, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    platform::PainterContext dc(image, 10);
    // The context has ten units a pixel, so the screen rectangle is multiplied by 10 to land in
    // the same place.
    waterfall.Draw(dc, {plot.left * 10, plot.top * 10, plot.right * 10, plot.bottom * 10}, CGraphObject::kPrinter);
  }
  image.save(g_folder + "/waterfall_print.png");
}

}  // namespace

int main(int argc, char** argv) {
  // Without an X or Wayland display Qt is told to render offscreen. The last argument 0 keeps a
  // platform that is already set, and the call must precede the QGuiApplication, which reads the
  // variable.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  // Measures text, so it needs the application object for the fonts, and it must come before the
  // first picture.
  g_plot = PlotOfFrame();
  g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(ZEQ_GALLERY_DIR);
  if (!QDir().mkpath(g_folder)) {
    std::fprintf(stderr, "cannot make %s\n", g_folder.toUtf8().constData());
    return 1;
  }
  Waveforms();
  LiveWaveform();
  XYPlots();
  ScatterPlots();
  RotationsAndMirrors();
  Decorations();
  Printout();
  Marks();
  MetaSegments();
  Cursors();
  // A difference ends the run at once, so the parameter tracks, spectrograms and waterfall are not
  // written then.
  if (!CursorMoveMatchesFreshDrawing()) {
    std::fprintf(stderr, "a moved cursor differs from one drawn fresh\n");
    return 1;
  }
  ParamTracks();
  Spectrograms();
  Waterfall();
  if (!GraphViewPictures(g_folder)) return 1;
  std::printf("gallery written to %s\n", g_folder.toUtf8().constData());
  return 0;
}
