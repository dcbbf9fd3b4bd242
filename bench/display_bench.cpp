// Speed of a graph window's repaint, offscreen: the hour waveform of the
// graph benchmark in the plot area of a graph view on a 1600 x 400 graph
// surface. A full repaint invalidates the whole surface: the view paints
// the back buffer (frame, plot area, the waveform from its envelope) and
// the surface puts it on the screen. Beside it the waveform's own draw on
// the shared canvas, and the same repaint with title, labels, scales and
// grids around the plot. Then a whole graph window: a new one to its first
// complete paint of the hour, and a settings commit changing the title and
// the colours, applied and repainted. Last whole displays: a new display of
// four graphs, from the shell's NEW to its first complete paint, and a
// resize of such a display, relaid and repainted, and a DISPLAY command's
// round trip from a shell thread. Between them, saving the hour's graph as
// PNG, bitmap and EMF files, recording it for a page of its size and one
// five times as wide, printing it on a PDF page, and the colour table of a
// full HD picture.
// Then the user's view changes on the hour in a graph window, each to its
// complete picture: a zoom to ten minutes (given to the view, to the graph
// as the overview gives it, and committed as a macro's XScale /V; also
// without the paint), a scroll of such a view by a tenth, and a drag of a
// cursor, one synthetic mouse move at a time (the overlay only).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QMainWindow>
#include <QPixmap>
#include <QPrinter>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <thread>
#include <vector>

#include "bench/hour_waveform.h"
#include "display/display_thread.h"
#include "display/graph_picture.h"
#include "display/print_job.h"
#include "display/sp_display.h"
#include "display/sp_graph.h"
#include "display_items/display_command.h"
#include "display_items/display_proxy.h"
#include "graph/cursor_pair.h"
#include "graph/go_cursor_wnd.h"
#include "graph/graph_settings.h"
#include "graph/graph_view.h"
#include "graph/grid.h"
#include "graph/label.h"
#include "graph/scale.h"
#include "graph/text_block.h"
#include "platform/draw/color_table.h"
#include "platform/gdi/picture_file.h"
#include "platform/ui/graph_surface.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_services.h"
#include "shell/language/command_words.h"

namespace {

using namespace hour_waveform;

class NoDisplay : public CGraphDisplay {
 public:
  bool IsClosing() const override { return false; }
  void ChangeBusyCount(int) override {}
  void PostDataSetLoaded(const std::wstring&) override {}
};

// Repaints until a paint draws the hour's data. A paint that finds the data
// out of date shows the busy text and starts the plot's worker; once the
// worker has ended and its report is handled as a window handles it, in the
// event loop, the next paint draws what the worker computed, or starts
// another where the view changed meanwhile. A paint that starts no worker
// while none runs draws the data.
void RepaintUntilDrawn(const std::function<void()>& repaint) {
  HourPlot& plot = Hour().plot;
  for (int i = 0; i < 100; ++i) {
    plot.JoinWorker();
    const int runs = plot.workerRuns;
    repaint();
    plot.JoinWorker();
    QApplication::processEvents();
    plot.JoinWorker();  // one a paint in the event loop started
    if (plot.workerRuns == runs) return;
  }
}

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
      m_view.SetAxisTicks(0, kAxisX, 0, 3600);
      m_view.SetAxisTicks(0, kAxisY, -1, 1);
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
    // The first paint starts the worker that maps the envelope to the new
    // plot rectangle; then every repaint draws it.
    RepaintUntilDrawn([this] { Repaint(); });
  }
  ~Window() {
    Hour().plot.JoinWorker();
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
  hour.plot.JoinWorker();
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
    Hour().set.SetView(AxisBit(kAxisX), 0, 3600);  // the whole hour
    m_graph.Create(&display, kWidth, kHeight);
    SSPGraphSettings* pSettings = m_graph.GetEditSettings();
    pSettings->m_axes[kAxisX].range = {0.0, 3600.0, false, {}};
    pSettings->SetVisibleRange(kAxisX, {0.0, 3600.0});
    m_graph.CommitSettings(true);
    m_graph.View().PlotArea(0).AddObject(&Hour().plot, true);
    m_graph.GetSurface()->show();
    QApplication::processEvents();
    PaintUntilDrawn();
  }
  ~GraphWindowOfHour() {
    Hour().plot.JoinWorker();
    m_graph.View().PlotArea(0).RemoveObject(&Hour().plot, false);
    Hour().plot.SetHost(&Hour().host);
  }
  void Repaint() {
    m_graph.View().InvalidateRect(m_graph.View().GetClientRect());
    m_graph.GetSurface()->repaint();
  }
  // The first paint starts the worker that maps the envelope to the plot
  // rectangle; the paint is complete when the waveform is drawn.
  void PaintUntilDrawn() {
    RepaintUntilDrawn([this] { Repaint(); });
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
    pSettings->m_appearance.m_title.bShown = 1;
    pSettings->m_strTitle = bOdd ? L"one hour\nof 16 kHz audio" : L"the same hour\nagain";
    pSettings->m_appearance.m_frameBack.screen = bOdd ? platform::Rgb(0, 0, 64) : 0;
    pSettings->m_appearance.m_viewBack.screen = bOdd ? platform::Rgb(0, 32, 0) : 0;
    graph.CommitSettings(true);
    window.Repaint();
    if (bOdd && window.TitleColor() != qRgb(0, 0, 64)) state.SkipWithError("the commit is not on the screen");
  }
}

BENCHMARK(NewGraphWindowFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(SettingsCommitRepaint)->Unit(benchmark::kMillisecond);

// Saving the hour's graph window as a picture file, as SET g Print does:
// the graph recorded, then written as an enhanced metafile, or played at
// 1600 x 400 and reduced to 256 colours for the bitmap and the PNG file;
// each file written under a new name, flushed to disk and renamed (in
// TMPDIR, else /tmp).
void SaveGraphPicture(benchmark::State& state, int format, const char* extension) {
  platform::InitWindowMessages();
  Hour();
  GraphWindowOfHour window(Display());
  if (!window.ShowsWaveform()) state.SkipWithError("the waveform is not on the screen");
  const char* folder = std::getenv("TMPDIR");
  const std::string path = std::string(folder && *folder ? folder : "/tmp") + "/zeq_display_bench_" +
                           std::to_string(getpid()) + extension;
  for (auto _ : state)
    if (!window.Graph().Picture().SaveToFile(path, 0, format)) state.SkipWithError("the file was not written");
  std::remove(path.c_str());
}

BENCHMARK_CAPTURE(SaveGraphPicture, Png, platform::kPicturePng, ".png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SaveGraphPicture, Bmp, platform::kPictureBmp, ".bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SaveGraphPicture, Emf, platform::kPictureEmf, ".emf")->Unit(benchmark::kMillisecond);

// Recording the hour's graph window for a page of the window's size and
// for one five times as wide, as printing does: the waveform is computed
// for the page's pixel columns, its ring rebuilt from the recording for
// the wider page. Between the iterations, untimed, the window's own
// columns come back, as the screen's next paint brings them.
void RecordGraphPictureForAPage(benchmark::State& state, int widthFactor) {
  platform::InitWindowMessages();
  Hour();
  GraphWindowOfHour window(Display());
  if (!window.ShowsWaveform()) state.SkipWithError("the waveform is not on the screen");
  const platform::Rect client = window.Graph().View().GetClientRect();
  const platform::Size page{widthFactor * client.Width(), client.Height()};
  uint32_t columns = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(window.Graph().Picture().CreateMetafile(0, page));
    state.PauseTiming();
    columns = Hour().set.GetCapacity();
    window.Graph().Picture().CreateMetafile(0);
    state.ResumeTiming();
  }
  state.counters["columns"] = columns;
}

BENCHMARK_CAPTURE(RecordGraphPictureForAPage, ScreenWidth, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RecordGraphPictureForAPage, FiveTimesWide, 5)->Unit(benchmark::kMillisecond);

// Printing the hour's graph window on a page of a PDF file, as SET g
// Print PRINTER does with a PDF printer: the picture recorded for the
// print area's pixel columns and played there (A4 landscape at 1200 dpi,
// the full page below the header), the file written. Between the
// iterations, untimed, the window's own columns come back.
void PrintGraphPageToPdf(benchmark::State& state) {
  platform::InitWindowMessages();
  Hour();
  GraphWindowOfHour window(Display());
  if (!window.ShowsWaveform()) state.SkipWithError("the waveform is not on the screen");
  const char* folder = std::getenv("TMPDIR");
  const std::string path =
      std::string(folder && *folder ? folder : "/tmp") + "/zeq_display_bench_" + std::to_string(getpid()) + ".pdf";
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(path));
  printer.setPageOrientation(QPageLayout::Landscape);
  CGraphPicture& picture = window.Graph().Picture();
  for (auto _ : state) {
    if (!PrintPage(printer, GetPrintSettings(), kGraphPrintTitle,
                   RecordedPicture([&](platform::Size output) { return picture.CreateMetafile(0, output); })))
      state.SkipWithError("the page was not printed");
    state.PauseTiming();
    picture.CreateMetafile(0);
    state.ResumeTiming();
  }
  std::remove(path.c_str());
}

BENCHMARK(PrintGraphPageToPdf)->Unit(benchmark::kMillisecond);

// The colour table of a 1920 x 1080 picture: with 256 colours in blocks,
// as a graph's picture has them, and with a horizontal gradient of 1920
// colours, whose pixels beyond the first 256 colours take the nearest.
std::vector<uint8_t> FullHdPixels(bool gradient) {
  constexpr int kW = 1920, kH = 1080;
  std::vector<uint8_t> pixels(static_cast<size_t>(kW) * 3 * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = &pixels[(static_cast<size_t>(y) * kW + x) * 3];
      const int n = gradient ? x : (x / 30 + y / 30 * 64) % 256;
      p[0] = static_cast<uint8_t>(n * 37), p[1] = static_cast<uint8_t>(n / 8 * 20), p[2] = static_cast<uint8_t>(n);
    }
  return pixels;
}

void BuildColorTableFullHd(benchmark::State& state, bool gradient) {
  const std::vector<uint8_t> pixels = FullHdPixels(gradient);
  size_t colours = 0;
  for (auto _ : state) {
    const platform::IndexedPicture picture = platform::BuildColorTable(1920, 1080, pixels.data(), 1920 * 3);
    colours = picture.colors.size();
    benchmark::DoNotOptimize(picture.indices.data());
  }
  state.counters["colours"] = static_cast<double>(colours);
}

BENCHMARK_CAPTURE(BuildColorTableFullHd, Colours256, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildColorTableFullHd, Gradient, true)->Unit(benchmark::kMillisecond);

// How a zoom reaches the hour's window: straight to the graph's view, as
// the user's overview gives it (the overview switched on, its rectangle
// moved, switched off), or as a shell commits XScale /V.
enum class ZoomPath { kView, kOverview, kMacro };

void SetOverview(CSPGraph& graph, bool on) {
  graph.GetEditSettings()->m_bOverview = on;
  graph.CommitSettings(true);
}

void Zoom(CSPGraph& graph, double from, double to, ZoomPath path) {
  switch (path) {
    case ZoomPath::kView: graph.View().SetView({SViewRange{from, to}}); return;
    case ZoomPath::kOverview: {
      SetOverview(graph, true);
      graph.PlotView(0).GetOverviewSegment().SetBounds(from, to, 1, -1);
      SetOverview(graph, false);
      return;
    }
    case ZoomPath::kMacro: {
      SSPGraphSettings* pSettings = graph.GetEditSettings();
      pSettings->SetVisibleRange(kAxisX, {from, to});
      graph.CommitSettings(true);
      return;
    }
  }
}

// The visible x range of the hour's plot and its data set, painted until
// the window shows it: the first paint starts the plot's worker, which
// rebuilds the envelope.
void ShowRange(GraphWindowOfHour& window, double from, double to, ZoomPath path = ZoomPath::kView) {
  Hour().set.SetView(AxisBit(kAxisX), from, to);  // the recording lies outside the graph's data
  Zoom(window.Graph(), from, to, path);
  window.PaintUntilDrawn();
}

// Whether the window shows the whole ring of the range [from, to].
bool ShowsRange(double from, double to) {
  HourRecording& hour = Hour();
  return hour.set.GetXMin() == from && hour.set.GetXMax() == to && !hour.plot.IsComputing() &&
         hour.set.GetCount() == hour.set.GetCapacity();
}

// A zoom of the hour's window to ten minutes, to its complete picture or
// without the paint (what the graph's settings and view do).
void ZoomToTenMinutes(benchmark::State& state, ZoomPath path, bool paint) {
  platform::InitWindowMessages();
  Hour();
  GraphWindowOfHour window(Display());
  double start = 0;
  for (auto _ : state) {
    start = std::fmod(start + 437, 3000);
    if (paint) ShowRange(window, start, start + 600, path);
    else Zoom(window.Graph(), start, start + 600, path);
  }
  if (paint && !ShowsRange(start, start + 600)) state.SkipWithError("the ten minutes are not on the screen");
  ShowRange(window, 0, 3600);
}

// A ten-minute view scrolled by a tenth of its span, forth and back.
void ScrollTenMinutesByATenth(benchmark::State& state) {
  platform::InitWindowMessages();
  Hour();
  GraphWindowOfHour window(Display());
  double start = 1200;
  ShowRange(window, start, start + 600);
  int n = 0;
  for (auto _ : state) {
    start += n++ % 20 < 10 ? 60 : -60;
    ShowRange(window, start, start + 600);
  }
  if (!ShowsRange(start, start + 600)) state.SkipWithError("the ten minutes are not on the screen");
  ShowRange(window, 0, 3600);
}

// Cursor 1 pressed and dragged over the hour, one mouse move per frame:
// the surface puts the back buffer and the cursors' overlay on the screen;
// the plots are not drawn again.
void CursorDragMouseMove(benchmark::State& state) {
  platform::InitWindowMessages();
  Hour();
  GraphWindowOfHour window(Display());
  CSPGraph& graph = window.Graph();
  SSPGraphSettings* pSettings = graph.GetEditSettings();
  pSettings->m_bCursor1 = pSettings->m_bCursor2 = 1;
  graph.CommitSettings(true);
  graph.Marks().MoveCursor(1, 1800, 0, 0);
  window.PaintUntilDrawn();
  QWidget& surface = *graph.GetSurface();
  const platform::Rect plot = graph.View().PlotArea(0).GetRect();
  const int y = (plot.top + plot.bottom) / 2;
  const auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
    const QPointF at(x, y);
    QMouseEvent event(type, at, surface.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(&surface, &event);
  };
  const int middle = (plot.left + plot.right) / 2;
  send(QEvent::MouseButtonPress, middle, Qt::LeftButton);
  surface.repaint();
  CCursor& first = graph.PlotView(0).GetCursorPair().First();
  int x = middle;
  for (auto _ : state) {
    x = x >= plot.right - 10 ? plot.left + 10 : x + 3;
    send(QEvent::MouseMove, x, Qt::LeftButton);
    surface.repaint();
  }
  const double dragged = first.GetX();
  send(QEvent::MouseButtonRelease, x, Qt::NoButton);
  if (std::abs(dragged - 1800) < 1e-9) state.SkipWithError("the cursor did not follow the mouse");
}

BENCHMARK_CAPTURE(ZoomToTenMinutes, View, ZoomPath::kView, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ZoomToTenMinutes, Overview, ZoomPath::kOverview, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ZoomToTenMinutes, MacroCommit, ZoomPath::kMacro, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ZoomToTenMinutes, ViewWithoutPaint, ZoomPath::kView, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ZoomToTenMinutes, OverviewWithoutPaint, ZoomPath::kOverview, false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ZoomToTenMinutes, MacroCommitWithoutPaint, ZoomPath::kMacro, false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ScrollTenMinutesByATenth)->Unit(benchmark::kMillisecond);
BENCHMARK(CursorDragMouseMove)->Unit(benchmark::kMillisecond);

constexpr int kDisplayGraphs = 4;

// What a macro does: NEW DISPLAY, four rows, a graph in each, shown. The
// requests are answered at once, the GUI thread asking itself.
platform::WindowHandle NewDisplayOfFourGraphs() {
  SDisplayCreation creation;
  creation.m_strCaption = L"bench";
  const platform::WindowHandle hDisplay = CSPDisplayThread::CreateDisplay(creation);
  {
    CDisplayProxy proxy(hDisplay);
    SDisplayLayout* pLayout = proxy.ModifyLayout();
    if (!pLayout) return 0;
    pLayout->m_nCellCount = kDisplayGraphs;
    for (int i = 0; i < kDisplayGraphs; ++i)
      pLayout->m_cells[static_cast<size_t>(i)] = SGraphCell{(i + 1.0) / kDisplayGraphs};
  }
  CDisplayProxy proxy(hDisplay);
  for (int i = 0; i < kDisplayGraphs; ++i) proxy.NewGraph(1, 0, i, 0, 0, nullptr);
  std::array<int32_t, 4> place{0, 0, 800, 600};
  proxy.Placement(place, true);
  proxy.ShowAndEnable(3, false);
  return hDisplay;
}

// Paints the whole frame with every graph in it, as the screen gets it.
void PaintDisplay(platform::WindowHandle hDisplay) {
  if (CSPDisplay* pDisplay = CSPDisplayThread::FindDisplay(hDisplay))
    benchmark::DoNotOptimize(pDisplay->Frame()->grab());
}

void NewDisplayToFirstPaint(benchmark::State& state) {
  for (auto _ : state) {
    const platform::WindowHandle hDisplay = NewDisplayOfFourGraphs();
    PaintDisplay(hDisplay);
    state.PauseTiming();
    CSPDisplayThread::CloseDisplay(hDisplay);
    while (CSPDisplayThread::FindDisplay(hDisplay)) QApplication::processEvents();
    state.ResumeTiming();
  }
}

void ResizeDisplayOfFourGraphs(benchmark::State& state) {
  const platform::WindowHandle hDisplay = NewDisplayOfFourGraphs();
  CSPDisplay* pDisplay = CSPDisplayThread::FindDisplay(hDisplay);
  int nWidth = 800;
  for (auto _ : state) {
    nWidth = nWidth == 800 ? 820 : 800;
    pDisplay->Frame()->resize(nWidth, 600);
    PaintDisplay(hDisplay);
  }
  CSPDisplayThread::CloseDisplay(hDisplay);
  while (CSPDisplayThread::FindDisplay(hDisplay)) QApplication::processEvents();
}

// A DISPLAY command from a shell thread, parsed, sent and answered: SET d *
// SHOW is one request; SET d Title on * * x fetches the appearance copy,
// sets the caption and commits the copy. The shell runs a batch of commands
// in a thread of its own while this thread serves the display; the time
// is a command's, so a fixed count of batches keeps the run short.
void DisplayCommandRoundTrip(benchmark::State& state, std::vector<CommandWord> words) {
  constexpr int kBatch = 1000;
  const platform::WindowHandle hDisplay = NewDisplayOfFourGraphs();
  for (auto _ : state) {
    double dSeconds = 0.0;
    // The GUI thread waits in its event loop, as it does for a real shell.
    QEventLoop loop;
    std::thread shellThread([&] {
      CShellServices services;
      CShellEnv env(0, &services);
      CShell shell(&env, &services);
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(SetDisplayCommand(shell, words, {}, hDisplay));
      dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kBatch;
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    shellThread.join();
    state.SetIterationTime(dSeconds);
  }
  CSPDisplayThread::CloseDisplay(hDisplay);
  while (CSPDisplayThread::FindDisplay(hDisplay)) QApplication::processEvents();
}

BENCHMARK(NewDisplayToFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(ResizeDisplayOfFourGraphs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DisplayCommandRoundTrip, ShowState, {{CommandWord::kPlain, L"d"}, {CommandWord::kPlain, L"*"},
                                                       {CommandWord::kPlain, L"SHOW"}})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(20);
BENCHMARK_CAPTURE(DisplayCommandRoundTrip, Title, {{CommandWord::kPlain, L"d"}, {CommandWord::kPlain, L"Title"},
                                                   {CommandWord::kPlain, L"on"}, {CommandWord::kPlain, L"*"},
                                                   {CommandWord::kPlain, L"*"}, {CommandWord::kPlain, L"x"}})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  platform::InitWindowMessages();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
