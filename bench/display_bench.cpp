// Speed of displays, offscreen: a new display of four graphs from the
// shell's NEW to its first complete paint, and a resize of such a display,
// relaid and repainted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QPixmap>
#include <cstdlib>
#include <thread>

#include "display/display_command.h"
#include "display/display_proxy.h"
#include "display/display_thread.h"
#include "display/sp_display.h"
#include "platform/ui/gui_thread.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_services.h"
#include "shell/language/command_options.h"
#include "shell/language/command_words.h"

namespace {

constexpr int kGraphs = 4;

// What a macro does: NEW DISPLAY, four rows, a graph in each, shown.
platform::WindowHandle NewDisplayOfFourGraphs() {
  SDisplayCreation creation;
  creation.m_strCaption = L"bench";
  const platform::WindowHandle hDisplay = CSPDisplayThread::CreateDisplay(creation);
  {
    CDisplayProxy proxy(hDisplay);
    SDisplayLayout* pLayout = proxy.ModifyLayout();
    if (!pLayout) return 0;
    pLayout->m_nCellCount = kGraphs;
    for (int i = 0; i < kGraphs; ++i) pLayout->m_cells[static_cast<size_t>(i)] = SGraphCell{(i + 1.0) / kGraphs};
  }
  CDisplayProxy proxy(hDisplay);
  for (int i = 0; i < kGraphs; ++i) proxy.NewGraph(1, 0, i, 0, 0, nullptr);
  std::array<int32_t, 4> place{0, 0, 800, 600};
  proxy.Placement(place, true);
  proxy.ShowAndEnable(3, false);
  return hDisplay;
}

// Paints the whole frame, every graph in it, as the screen would get it.
void PaintAll(platform::WindowHandle hDisplay, int width = 0) {
  platform::RunInGuiThread([&] {
    CSPDisplay* pDisplay = CSPDisplayThread::FindDisplay(hDisplay);
    if (!pDisplay) return;
    if (width > 0) pDisplay->Frame()->resize(width, 600);
    benchmark::DoNotOptimize(pDisplay->Frame()->grab());
  });
}

void NewDisplayToFirstPaint(benchmark::State& state) {
  for (auto _ : state) {
    const platform::WindowHandle hDisplay = NewDisplayOfFourGraphs();
    PaintAll(hDisplay);
    state.PauseTiming();
    CSPDisplayThread::CloseDisplay(hDisplay);
    state.ResumeTiming();
  }
}

void ResizeFourGraphs(benchmark::State& state) {
  const platform::WindowHandle hDisplay = NewDisplayOfFourGraphs();
  int nWidth = 800;
  for (auto _ : state) {
    nWidth = nWidth == 800 ? 820 : 800;
    PaintAll(hDisplay, nWidth);
  }
  CSPDisplayThread::CloseDisplay(hDisplay);
}

// A DISPLAY command from a shell thread, parsed, sent and answered: SET d *
// SHOW is one request; SET d Title on * * x fetches the appearance copy,
// sets the caption and commits the copy.
void DisplayCommandRoundTrip(benchmark::State& state, std::vector<CommandWord> words) {
  const platform::WindowHandle hDisplay = NewDisplayOfFourGraphs();
  CShellServices services;
  CShellEnv env(0, &services);
  CShell shell(&env, &services);
  for (auto _ : state) benchmark::DoNotOptimize(SetDisplayCommand(shell, words, {}, hDisplay));
  CSPDisplayThread::CloseDisplay(hDisplay);
}

BENCHMARK_CAPTURE(DisplayCommandRoundTrip, ShowState, {{CommandWord::kPlain, L"d"}, {CommandWord::kPlain, L"*"},
                                                       {CommandWord::kPlain, L"SHOW"}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(DisplayCommandRoundTrip, Title, {{CommandWord::kPlain, L"d"}, {CommandWord::kPlain, L"Title"},
                                                   {CommandWord::kPlain, L"on"}, {CommandWord::kPlain, L"*"},
                                                   {CommandWord::kPlain, L"*"}, {CommandWord::kPlain, L"x"}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(NewDisplayToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ResizeFourGraphs)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The benchmarks run in a thread of their own, as a shell does; the main
// thread is the GUI thread and waits in its event loop.
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  platform::InitWindowMessages();
  benchmark::Initialize(&argc, argv);
  std::thread shell([&] {
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QMetaObject::invokeMethod(&application, &QCoreApplication::quit, Qt::QueuedConnection);
  });
  application.exec();
  shell.join();
  return 0;
}
