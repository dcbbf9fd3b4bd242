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

#include "graph/fake_graph_host.h"
#include "graph/grid.h"
#include "graph/label.h"
#include "graph/scale.h"
#include "graph/scatter_function.h"
#include "graph/tick_values.h"
#include "graph/wave_function.h"
#include "graph/xy_function.h"
#include "platform/gdi/painter_context.h"
#include "platform/gdi/pdf_page.h"

namespace {

using platform::Color;
using platform::Rect;
using platform::Rgb;

constexpr Color kBackground = Rgb(0, 0, 0);
constexpr Color kWhite = Rgb(255, 255, 255);
constexpr Color kGridColor = Rgb(90, 90, 90);
constexpr Color kYellow = Rgb(255, 220, 0);
constexpr Color kCyan = Rgb(0, 220, 255);
constexpr Color kRed = Rgb(255, 60, 60);

QString g_folder;

struct Axis {
  double min, max;
};

// The decorations of one graph around its plot rectangle: grids, scales on
// the bottom and left, tick labels with captions, and a title.
void DrawFrame(platform::DrawingContext& dc, const Rect& plot, Axis x, Axis y, const wchar_t* title,
               const wchar_t* xCaption, const wchar_t* yCaption, int mode = CGraphObject::kScreen,
               int unit = 1) {
  double xStart, xStep, yStart, yStep;
  ComputeNiceTicks(x.min, x.max, 5, xStart, xStep);
  ComputeNiceTicks(y.min, y.max, 5, yStart, yStep);

  CGrid xGrid(x.min, x.max, xStart, xStep, CLabellingObject::kTop, {0, 1, kGridColor}, Rgb(160, 160, 160));
  CGrid yGrid(y.min, y.max, yStart, yStep, CLabellingObject::kLeft, {0, 1, kGridColor}, Rgb(160, 160, 160));
  for (CGrid* grid : {&xGrid, &yGrid}) {
    grid->SetVisible(true);
    grid->SetWidths(unit, unit);
    grid->Draw(dc, plot, mode);
  }

  const int tick = 6 * unit;
  CScale bottom(x.min, x.max, xStart, xStep, 5, CLabellingObject::kBottom, 0, 0, kWhite, 0, 6, 3);
  CScale left(y.min, y.max, yStart, yStep, 5, CLabellingObject::kLeft, 0, 0, kWhite, 0, 6, 3);
  bottom.SetVisible(true);
  left.SetVisible(true);
  const Rect bottomRect{plot.left, plot.bottom, plot.right, plot.bottom + 2 * tick};
  const Rect leftRect{plot.left - 2 * tick, plot.top, plot.left, plot.bottom};
  if (mode == CGraphObject::kScreen) {
    bottom.Paint(dc, bottomRect);
    left.Paint(dc, leftRect);
  } else {
    bottom.Draw(dc, bottomRect, mode);
    left.Draw(dc, leftRect, mode);
  }

  platform::Font font;
  font.height = 90;
  CLabel xLabels(x.min, x.max, xStart, xStep, font, kWhite, 0, CLabellingObject::kBottom, xCaption);
  CLabel yLabels(y.min, y.max, yStart, yStep, font, kWhite, 0, CLabellingObject::kLeft, yCaption);
  xLabels.SetFormat(L"");
  yLabels.SetFormat(L"");
  xLabels.SetLabels(x.min, x.max, xStart, xStep, SAxisLabels());
  yLabels.SetLabels(y.min, y.max, yStart, yStep, SAxisLabels());
  xLabels.SetVisible(true);
  yLabels.SetVisible(true);
  xLabels.Draw(dc, {plot.left, plot.bottom + 2 * tick, plot.right, plot.bottom + 2 * tick + 20 * unit}, mode);
  yLabels.Draw(dc, {plot.left - 2 * tick - 100 * unit, plot.top, plot.left - 2 * tick - 2 * unit, plot.bottom}, mode);

  platform::SavedContext saved(dc);
  font.height = 110;
  font.weight = 700;
  dc.SetFont(font);
  dc.SetTextColor(mode == CGraphObject::kScreen ? kWhite : Rgb(0, 0, 0));
  dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
  dc.TextOut({plot.left, 4 * unit}, title);
}

// One picture: an image with a black background and the plot rectangle of a
// graph with its decorations.
struct Picture {
  static constexpr int kWidth = 640, kHeight = 300;
  static constexpr Rect kPlot{110, 30, 620, 250};

  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  Picture() : image(kWidth, kHeight, QImage::Format_RGB32), dc(std::make_unique<platform::PainterContext>(image)) {
    image.fill(Qt::black);
    dc->SetBackgroundColor(kBackground);
  }
  void Save(const char* name) {
    dc.reset();
    const QString path = g_folder + "/" + name + ".png";
    if (!image.save(path)) std::fprintf(stderr, "cannot write %s\n", path.toUtf8().constData());
  }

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
    noise = noise * 1664525u + 1013904223u;
    const double envelope = 0.15 + 0.75 * std::pow(std::sin(3.14159265 * t * 3), 2);
    s[i] = envelope * std::sin(2 * 3.14159265 * (5 + 400 * t) * t * 8) + (noise / 4294967296.0 - 0.5) * 0.05;
  }
  return s;
}

void WaitForWorker(CFunction& plot, FakeGraphHost& host) {
  for (int i = 0; i < 5000 && (plot.IsComputing() || host.busy != 0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A recording drawn as lines and as a band, then zoomed in read mode: the
// zoom is rebuilt in a worker, with the busy text in between.
void Waveforms() {
  const std::vector<double> signal = Signal(160000);
  const Rect plot = Picture::kPlot;
  FakeGraphHost host;
  CWaveDataSet set(L"wave", nullptr, plot.Width(), static_cast<uint32_t>(signal.size()), false, true);
  set.SetInputLength(1600);
  set.SetRange(CCoordinateObject::kX, 0, 10);
  for (size_t i = 0; i < signal.size(); i += 1600) set.AddFrames(signal.data() + i, 1600);
  set.SetReadMode(true);
  CWaveFunction wave(L"wave", &set, -1, 1, kYellow, 0, CWaveFunction::kLines, true);
  wave.SetRange(CCoordinateObject::kX, 0, 10);
  wave.SetHost(&host);
  wave.SetVisible(true);

  bool busyShown = false;
  auto paint = [&](const char* name, const wchar_t* title, Axis x) {
    auto picture = std::make_unique<Picture>();
    DrawFrame(*picture->dc, plot, x, {-1, 1}, title, L"s", L"");
    const int before = host.invalidations;
    wave.Paint(*picture->dc, plot);  // starts the worker: the busy text (black) meanwhile
    WaitForWorker(wave, host);
    if (host.invalidations != before) {  // the worker asked for a repaint
      if (!busyShown) {
        busyShown = true;
        Picture busy;
        busy.image.fill(QColor(200, 200, 200));
        DrawFrame(*busy.dc, plot, x, {-1, 1}, L"busy text while a worker computes", L"s", L"");
        CFunction::DrawBusyText(*busy.dc, plot);
        busy.Save("waveform_busy_text");
      }
      picture = std::make_unique<Picture>();
      DrawFrame(*picture->dc, plot, x, {-1, 1}, title, L"s", L"");
      wave.Paint(*picture->dc, plot);
    }
    picture->Save(name);
  };
  paint("waveform_lines", L"waveform: envelope lines", {0, 10});
  wave.SetDrawMode(CWaveFunction::kBand);
  paint("waveform_band", L"waveform: filled band", {0, 10});
  set.SetView(CCoordinateObject::kX, 4, 4.5);
  wave.SetView(CCoordinateObject::kX, 4, 4.5);
  wave.SetDrawMode(CWaveFunction::kLines);
  paint("waveform_zoom", L"waveform: zoom 4 .. 4.5 s rebuilt from the swap file", {4, 4.5});
}

// A live set with wrap: the ring keeps the newest entries, oldest at the left.
void LiveWaveform() {
  const std::vector<double> signal = Signal(30000);
  CWaveDataSet set(L"live", nullptr, 1024, 8192, true, false);
  for (size_t i = 0; i < signal.size(); i += 512) set.AddFrames(signal.data() + i, std::min<size_t>(512, signal.size() - i));
  CWaveFunction wave(L"live", &set, -1, 1, kCyan, 0, CWaveFunction::kBand, false);
  wave.SetVisible(true);
  Picture picture;
  DrawFrame(*picture.dc, Picture::kPlot, {0, 1024}, {-1, 1}, L"live waveform, wrapped ring", L"entry", L"");
  wave.Paint(*picture.dc, Picture::kPlot);
  picture.Save("waveform_live_wrap");
}

std::vector<double> Range(int n, double from, double step) {
  std::vector<double> v(n);
  for (int i = 0; i < n; ++i) v[i] = from + i * step;
  return v;
}

void XYPlots() {
  const std::vector<double> x = Range(41, 0, 0.25);
  std::vector<double> y(x.size());
  for (size_t i = 0; i < x.size(); ++i) y[i] = std::sin(x[i]) * std::exp(-x[i] / 8);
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
    DrawFrame(*picture.dc, Picture::kPlot, {0, 10}, {-1, 1}, kind.title, L"x", L"y");
    if (kind.style == CXYFunction::kNoLine) {
      const Rect plot = Picture::kPlot;
      for (int symbol = 1; symbol <= 5; ++symbol) {
        std::vector<double> shifted(y);
        for (double& v : shifted) v = v * 0.3 + 0.9 - symbol * 0.35;
        CArraySource source(shifted);
        CXYDataSet band(L"xy", nullptr, &source, static_cast<int>(x.size()), true);
        band.SetX(x.data());
        band.Consume(source);
        CXYFunction f(L"xy", &band, 0, 10, -1, 1, CXYFunction::kLine | uint32_t(symbol) << 3, 0, 1,
                      symbol % 2 ? kYellow : kCyan, 0, true);
        f.SetVisible(true);
        f.Paint(*picture.dc, plot);
      }
    } else {
      CXYFunction f(L"xy", &set, 0, 10, -1, 1, kind.style, 0, kind.style == CXYFunction::kDots ? 5 : 1,
                    kYellow, 0, true);
      f.SetVisible(true);
      f.Paint(*picture.dc, Picture::kPlot);
    }
    picture.Save(kind.file);
  }
}

void ScatterPlots() {
  CArraySource xs, ys;
  CScatterDataSet set(L"cloud", &xs, &ys, 100, true);
  std::vector<double> x(300), y(300);
  uint32_t r = 99;
  auto next = [&] { return (r = r * 1664525u + 1013904223u) / 4294967296.0; };
  for (int i = 0; i < 300; ++i) {
    const double a = next() * 6.2831853, d = std::sqrt(-2 * std::log(next() + 1e-12)) * 0.25;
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
  const Kind kinds[] = {{"scatter_pixels", L"scatter: single pixels", 1},
                        {"scatter_symbols", L"scatter: circles", 1 | 12},
                        {"scatter_connected", L"scatter: connected in delivery order, diamonds", 0 | 20}};
  for (const Kind& kind : kinds) {
    CScatterFunction f(L"cloud", &set, -1, 1, -1, 1, kind.style, 0, 1, kCyan, 0, true);
    f.SetVisible(true);
    Picture picture;
    DrawFrame(*picture.dc, Picture::kPlot, {-1, 1}, {-1, 1}, kind.title, L"x", L"y");
    f.Paint(*picture.dc, Picture::kPlot);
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
      platform::PainterContext dc(image);
      for (int i = 0; i < 4; ++i) {
        const Rect cell{20 + (i % 2) * 320, 40 + (i / 2) * 190, 300 + (i % 2) * 320, 200 + (i / 2) * 190};
        CXYFunction f(L"ramp", &set, 0, 10, 0, 1, CXYFunction::kLine | 16, 0, 2, kYellow, 0, true);
        f.SetVisible(true);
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
    const SideCase sides[] = {
        {CLabellingObject::kBottom, {120, 310, 520, 322}, {120, 322, 520, 342}, L"bottom"},
        {CLabellingObject::kTop, {120, 98, 520, 110}, {120, 76, 520, 96}, L"top"},
        {CLabellingObject::kLeft, {108, 110, 120, 310}, {6, 110, 106, 310}, L"left"},
        {CLabellingObject::kRight, {520, 110, 532, 310}, {534, 110, 634, 310}, L"right"},
    };
    for (const SideCase& s : sides) {
      CScale scale(0, 100, 0, 25, 5, s.side, 0, 0, kWhite, 0, 6, 3);
      scale.SetVisible(true);
      scale.Paint(dc, s.scale);
      CLabel label(0, 100, 0, 25, {}, kWhite, 0, s.side, s.caption);
      label.SetVisible(true);
      label.SetFormat(L"%0.0f");
      label.SetLabels(0, 100, 0, 25, SAxisLabels());
      label.Draw(dc, s.label, CGraphObject::kScreen);
    }
    // The slanted z axis, running to the upper right; its labels beside it.
    CLabel zLabel(0, 1, 0, 0.25, {}, kCyan, 0, CLabellingObject::kSlantLeft, L"z");
    zLabel.SetVisible(true);
    zLabel.SetAnchor(9);
    zLabel.SetLabels(0, 1, 0, 0.25, SAxisLabels());
    zLabel.Draw(dc, {20, 350, 290, 470}, CGraphObject::kScreen);
    CScale z(0, 1, 0, 0.25, 2, CLabellingObject::kSlantLeft, 0, 0, kCyan, 0, 6, 3);
    z.SetVisible(true);
    z.Paint(dc, {120, 360, 280, 460});
    // A bottom axis under rotation 180 and each mirror code: labels and
    // caption follow the screen direction.
    const wchar_t* names[] = {L"plain", L"turned 180", L"mirror x", L"mirror y"};
    for (int i = 0; i < 4; ++i) {
      const Rect r{340, 360 + i * 26, 630, 386 + i * 26};
      CLabel turned(0, 3, 0, 1, {}, kYellow, 0, CLabellingObject::kBottom, L"end");
      turned.SetVisible(true);
      turned.SetRotation(i == 1 ? 180 : 0);
      turned.SetMirror(i == 2 ? 1 : i == 3 ? 2 : 0);
      turned.SetFormat(L"%0.0f");
      turned.SetLabels(0, 3, 0, 1, SAxisLabels());
      turned.Draw(dc, r, CGraphObject::kScreen);
      dc.SetTextColor(kWhite);
      dc.SetTextAlign(platform::TA_RIGHT);
      dc.TextOut({336, r.top + 4}, names[i]);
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
  set.SetRange(CCoordinateObject::kX, 0, 3);
  for (size_t i = 0; i < signal.size(); i += 4800) set.AddFrames(signal.data() + i, 4800);
  set.SetReadMode(true);
  CWaveFunction wave(L"print", &set, -1, 1, kYellow, Rgb(0, 0, 160), CWaveFunction::kLines, true);
  wave.SetRange(CCoordinateObject::kX, 0, 3);
  wave.SetVisible(true);
  const Rect plot{1100, 300, 6200, 2500};
  auto draw = [&](platform::DrawingContext& dc) {
    dc.SetBackgroundColor(Rgb(255, 255, 255));
    dc.FillSolidRect({0, 0, 6400, 3000}, Rgb(255, 255, 255));
    DrawFrame(dc, plot, {0, 3}, {-1, 1}, L"printout: print colours, wide pens", L"s", L"", CGraphObject::kPrinter, 10);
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

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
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
  std::printf("gallery written to %s\n", g_folder.toUtf8().constData());
  return 0;
}
