// Speed of script-dialog controls, offscreen: 200 controls of mixed types
// added and made into widgets, a transfer of all of them, a burst of port
// values that a static takes once, and a static fed at 1 kHz while the GUI
// thread runs its event loop.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <thread>

#include "dialogs/controls/dialog_controls.h"
#include "dialogs/controls/fake_control_host.h"
#include "dialogs/controls/sp_static.h"
#include "shell/values/sp_out.h"

namespace {

using namespace dialogs;

// Types in turn: statics, edits (half of them labelled), buttons, check
// boxes, sliders, progress bars, spin controls, combo and list boxes.
SControlInfo MixedControl(int index) {
  static constexpr int kTypes[] = {kStaticControl, kEditControl,   kButtonControl, kCheckBoxControl,
                                   kSliderControl, kProgressControl, kSpinControl,  kComboBoxControl,
                                   kListBoxControl, kEditControl};
  SControlInfo info;
  info.m_nType = kTypes[index % 10];
  info.m_nIndex = index;
  info.m_dX = (index % 4) * 16;
  info.m_dY = (index / 4) * 1.5;
  info.m_strText = (info.m_nType == kEditControl && index % 20 == 1) ? L"" : L"Name";
  info.m_strVariable = L"v";
  info.m_strSecondName = L"list";
  return info;
}

void AddMixed(CDialogControls& controls, int count) {
  for (int i = 0; i < count; ++i) controls.AddControl(MixedControl(i));
}

void BM_Add200ControlsAndMakeWidgets(benchmark::State& state) {
  for (auto _ : state) {
    CFakeControlHost host;
    CDialogControls controls(host);
    QWidget dialog;
    AddMixed(controls, 200);
    controls.CreateWindows(&dialog);
    benchmark::DoNotOptimize(controls.GetWindowCount());
  }
}
BENCHMARK(BM_Add200ControlsAndMakeWidgets)->Unit(benchmark::kMillisecond);

void BM_Put200Controls(benchmark::State& state) {
  CFakeControlHost host;
  host.m_variables = {{L"v", L"1"}, {L"list", L"red green blue"}};
  CDialogControls controls(host);
  QWidget dialog;
  AddMixed(controls, 200);
  controls.CreateWindows(&dialog);
  for (auto _ : state) {
    int largest = 0;
    controls.ForEach([&](const SDialogItem&, CSPCtrl& ctrl) { largest = std::max(largest, ctrl.Put()); });
    benchmark::DoNotOptimize(largest);
  }
}
BENCHMARK(BM_Put200Controls)->Unit(benchmark::kMicrosecond);

// One static bound to no variable, its window made in the dialog: what a
// port alone drives.
void AddUnboundStatic(CDialogControls& controls, QWidget& dialog) {
  SControlInfo info = MixedControl(0);
  info.m_strVariable.clear();
  controls.AddControl(info);
  controls.CreateWindows(&dialog);
}

// 1000 values written to a static's port, then the GUI thread's turn: the
// control takes the newest once.
void BM_PortBurstOf1000(benchmark::State& state) {
  CFakeControlHost host;
  CDialogControls controls(host);
  QWidget dialog;
  AddUnboundStatic(controls, dialog);
  CSPOut out;
  controls.GetCtrl(1000)->Connect(&out, false);
  double value = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      out.Lock();
      out.GetValue().SetScalar(++value);
      out.Unlock(true);
    }
    QApplication::processEvents();
  }
  controls.GetCtrl(1000)->Connect(nullptr, false);
}
BENCHMARK(BM_PortBurstOf1000)->Unit(benchmark::kMicrosecond);

// The GUI thread's processor time in seconds.
double GuiThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A producer thread writes 1, 2, 3 ... to a shown static's port once a
// millisecond for a second while the GUI thread runs its event loop. At
// every 16 ms frame the static must show at least the value written by the
// frame before ("stale_frames" counts those that do not); "gui_busy_pct" is
// the GUI thread's processor time over the second.
void BM_PortAt1kHzToStatic(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  constexpr int kValues = 1000;
  CFakeControlHost host;
  CDialogControls controls(host);
  QWidget dialog;
  AddUnboundStatic(controls, dialog);
  dialog.resize(200, 60);
  dialog.show();
  QApplication::processEvents();
  auto& shown = dynamic_cast<CSPStatic&>(*controls.GetCtrl(1000));
  CSPOut out;
  shown.Connect(&out, false);
  double busy = 0, stale = 0, frames = 0;
  for (auto _ : state) {
    std::atomic<int> written{0};
    std::atomic<bool> bDone{false};
    int nFrameBefore = 0;
    QEventLoop loop;
    QTimer frame;
    frame.setTimerType(Qt::PreciseTimer);
    QObject::connect(&frame, &QTimer::timeout, [&] {
      const long nShown = std::wcstol(shown.GetText().c_str(), nullptr, 10);
      if (nShown < nFrameBefore) ++stale;
      ++frames;
      nFrameBefore = written.load();
      if (bDone) loop.quit();
    });
    const double cpuStart = GuiThreadSeconds();
    const Clock::time_point start = Clock::now();
    std::thread producer([&] {
      for (int i = 1; i <= kValues; ++i) {
        out.Lock();
        out.GetValue().SetScalar(i);
        out.Unlock(true);
        written = i;
        std::this_thread::sleep_until(start + std::chrono::milliseconds(i));
      }
      bDone = true;
    });
    frame.start(16);
    loop.exec();
    producer.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    busy += (GuiThreadSeconds() - cpuStart) / seconds;
  }
  shown.Connect(nullptr, false);
  state.counters["gui_busy_pct"] = benchmark::Counter(100.0 * busy, benchmark::Counter::kAvgIterations);
  state.counters["stale_frames"] = stale;
  state.counters["frames"] = frames;
}
BENCHMARK(BM_PortAt1kHzToStatic)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
