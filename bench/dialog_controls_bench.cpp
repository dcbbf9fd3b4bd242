// Speed of script-dialog controls, offscreen: 200 controls of mixed types
// added and made into widgets, a transfer of all of them, and a burst of
// port values that a static takes once.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>

#include "dialogs/controls/dialog_controls.h"
#include "dialogs/controls/fake_control_host.h"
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

// 1000 values written to a static's port, then the GUI thread's turn: the
// control takes the newest once.
void BM_PortBurstOf1000(benchmark::State& state) {
  CFakeControlHost host;
  CDialogControls controls(host);
  SControlInfo info = MixedControl(0);
  info.m_strVariable.clear();
  controls.AddControl(info);
  QWidget dialog;
  controls.CreateWindows(&dialog);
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

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
