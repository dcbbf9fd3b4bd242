// Speed of a graph window's repaint, offscreen: the hour waveform of the
// graph benchmark in the plot area of a graph view on a 1600 x 400 graph
// surface. A full repaint invalidates the whole surface: the view paints
// the back buffer (frame, plot area, the waveform from its envelope) and
// the surface puts it on the screen. Beside it the waveform's own draw on
// the shared canvas, and the same repaint with title, labels, scales and
// grids around the plot. Then a whole graph window: a new one to its first
// complete paint of the hour, and a settings commit changing the title and
// the colours, applied and repainted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "bench/hour_waveform.h"
#include "display/sp_graph.h"
#include "graph/graph_settings.h"
#include "graph/graph_view.h"
#include "graph/grid.h"
#include "graph/label.h"
#include "graph/scale.h"
#include "graph/text_block.h"
#include "platform/ui/graph_surface.h"

namespace {

using namespace hour_waveform;

class NoDisplay : public CGraphDisplay {
 public:
  bool IsClosing() const override { return false; }
  void ChangeBusyCount(int) override {}
  void PostDataSetLoaded(const std::wstring&) override {}
};

// The hour's plot in view 1 of a shown surface, its envelope computed.
class Window {
 public:
  explicit Window(bool decorated) : m_surface(m_view) {
    SGraphLayoutSettings s;
    s.marginTop = s.marginSide = 0;
    if (decorated) {
      s.marginTop = s.marginSide = 4;
      s.titleFont = {110, L"Arial", 700};
      s.labelFont = {85, L"Arial"};
      s.shownTitles = s.shownLabels = s.shownScales = kSideLeft | kSideBottom;
      m_view.Title().SetText(L"one hour of 16 kHz audio");
      m_view.Title().SetFont(s.titleFont);
      m_view.Title().SetVisible(true);
      for (CLabel* labels : {&m_view.XLabels(false), &m_view.YLabels(0, kSideLeft)}) {
        labels->SetFont(s.labelFont);
        labels->SetVisible(true);
      }
      m_view.XTitle().SetVisible(true);
      m_view.YTitle().SetVisible(true);
      for (uint32_t side : {kSideLeft, kSideBottom}) m_view.Scale(0, side).SetVisible(true);
      for (bool xTicks : {true, false}) {
        m_view.Grid(0, xTicks).SetPen({platform::PS_SOLID, 1, platform::Rgb(90, 90, 90)});
        m_view.Grid(0, xTicks).SetVisible(true);
      }
      m_view.SetAxisTicks(0, CCoordinateObject::kX, 0, 3600);
      m_view.SetAxisTicks(0, CCoordinateObject::kY, -1, 1);
    } else {
      s.title = false;
      s.activationBarWidth = 0;
    }
    m_view.SetLayoutSettings(s);
    m_view.SetDisplay(&m_display);
    m_view.PlotArea(0).AddObject(&Hour().plot, true);
    m_surface.resize(kWidth, kHeight);
    m_surface.show();
    QApplication::processEvents();
    {
      QImage scratch(1, 1, QImage::Format_RGB32);
      platform::PainterContext measure(scratch);
      m_view.RecalcLayout(measure);
    }
    // The first paints start the worker that maps the envelope to the new
    // plot rectangle; then every repaint draws it.
    for (int i = 0; i < 5000; ++i) {
      Repaint();
      if (!Hour().plot.IsComputing() && i > 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Repaint();
  }
  ~Window() {
    m_view.PlotArea(0).RemoveObject(&Hour().plot, false);
    Hour().plot.SetHost(&Hour().host);
  }
  // Whether the screen shows the waveform (white lines across the plot)
  // rather than a busy text.
  bool ShowsWaveform() {
    const QImage& shown = m_surface.Composed();
    const platform::Rect plot = m_view.PlotArea(0).GetRect();
    int columns = 0;
    for (int x = plot.left + 1; x < plot.right - 1; x += 8)
      for (int y = plot.top + 1; y < plot.bottom - 1; ++y)
        if (shown.pixel(x, y) == qRgb(255, 255, 255)) {
          ++columns;
          break;
        }
    return columns > plot.Width() / 8 * 9 / 10;
  }
  void Repaint() {
    m_view.InvalidateRect(m_view.GetClientRect());
    m_surface.repaint();
  }

 private:
  NoDisplay m_display;
  CGraphView m_view;
  platform::GraphSurface m_surface;
};

void WaveformDrawAlone(benchmark::State& state) {
  HourRecording& hour = Hour();
  Canvas canvas;
  hour.host.updateRect = kPlot;  // as in a window's paint: the envelope is drawn, not recomputed
  hour.plot.Paint(canvas.dc, kPlot);
  while (hour.plot.IsComputing()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  for (auto _ : state) {
    canvas.image.fill(Qt::black);
    hour.plot.Paint(canvas.dc, kPlot);
  }
  hour.host.updateRect = {};
}

void Repaints(benchmark::State& state, bool decorated) {
  Window window(decorated);
  if (!window.ShowsWaveform()) state.SkipWithError("the waveform is not on the screen");
  for (auto _ : state) window.Repaint();
}

void SurfaceFullRepaint(benchmark::State& state) { Repaints(state, false); }
void SurfaceFullRepaintDecorated(benchmark::State& state) { Repaints(state, true); }

BENCHMARK(WaveformDrawAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(SurfaceFullRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(SurfaceFullRepaintDecorated)->Unit(benchmark::kMillisecond);

// A graph window as a shell gets it: created in a display that is on the
// screen already, with its default settings (title, axis titles, labels,
// scales and grids around view 1), the hour's waveform in view 1, painted
// until the waveform is on the screen.
class GraphWindowOfHour {
 public:
  explicit GraphWindowOfHour(QWidget& display) {
    Hour().set.SetView(CCoordinateObject::kX, 0, 3600);  // the whole hour
    m_graph.Create(&display, kWidth, kHeight);
    m_graph.View().PlotArea(0).AddObject(&Hour().plot, true);
    m_graph.GetSurface()->show();
    QApplication::processEvents();
    PaintUntilDrawn();
  }
  ~GraphWindowOfHour() {
    m_graph.View().PlotArea(0).RemoveObject(&Hour().plot, false);
    Hour().plot.SetHost(&Hour().host);
  }
  void Repaint() {
    m_graph.View().InvalidateRect(m_graph.View().GetClientRect());
    m_graph.GetSurface()->repaint();
  }
  // The first paints start the worker that maps the envelope to the plot
  // rectangle; the paint is complete when the waveform is drawn.
  void PaintUntilDrawn() {
    for (int i = 0; i < 5000; ++i) {
      Repaint();
      if (i > 0 && !Hour().plot.IsComputing()) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    Repaint();
  }
  CSPGraph& Graph() { return m_graph; }
  // Whether the screen shows the waveform: bright pixels above the centre
  // line (the grid is grey) in most columns of the plot.
  bool ShowsWaveform() {
    const QImage& shown = m_graph.GetSurface()->Composed();
    const platform::Rect plot = m_graph.View().PlotArea(0).GetRect();
    const int centre = (plot.top + plot.bottom) / 2;
    int columns = 0;
    for (int x = plot.left + 1; x < plot.right - 1; x += 8)
      for (int y = plot.top + 1; y < centre - 2; ++y)
        if (qGray(shown.pixel(x, y)) > 160) {
          ++columns;
          break;
        }
    return columns > plot.Width() / 8 * 3 / 4;
  }
  // The colour the screen shows at the right end of the title window, beyond the text.
  QRgb TitleColor() {
    const platform::Rect r = m_graph.View().Single(SingleWindow::kTitle).GetRect();
    return m_graph.GetSurface()->Composed().pixel(r.right - 3, (r.top + r.bottom) / 2);
  }

 private:
  CSPGraph m_graph;
};

// The display's window, shown once.
QWidget& Display() {
  static QWidget* display = [] {
    auto* widget = new QWidget;
    widget->resize(kWidth, kHeight);
    widget->show();
    QApplication::processEvents();
    return widget;
  }();
  return *display;
}

void NewGraphWindowFirstPaint(benchmark::State& state) {
  platform::InitWindowMessages();
  Hour();
  Display();
  for (auto _ : state) {
    GraphWindowOfHour window(Display());
    if (!window.ShowsWaveform()) state.SkipWithError("the waveform is not on the screen");
  }
}

// A shell's settings commit that changes the title and the background
// colours, applied and repainted.
void SettingsCommitRepaint(benchmark::State& state) {
  platform::InitWindowMessages();
  Hour();
  GraphWindowOfHour window(Display());
  CSPGraph& graph = window.Graph();
  int n = 0;
  for (auto _ : state) {
    SSPGraphSettings* pSettings = graph.GetEditSettings();
    const bool bOdd = ++n % 2 != 0;
    pSettings->m_bTitle = 1;
    pSettings->m_strTitle = bOdd ? L"one hour\nof 16 kHz audio" : L"the same hour\nagain";
    pSettings->m_crFrameBack = bOdd ? platform::Rgb(0, 0, 64) : 0;
    pSettings->m_crViewBack = bOdd ? platform::Rgb(0, 32, 0) : 0;
    graph.CommitSettings(true);
    window.Repaint();
    if (bOdd && window.TitleColor() != qRgb(0, 0, 64)) state.SkipWithError("the commit is not on the screen");
  }
}

BENCHMARK(NewGraphWindowFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(SettingsCommitRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
