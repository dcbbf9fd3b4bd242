// Milliseconds for a script dialog of 200 controls of mixed types (20 edit
// fields, half of them labelled) to be added and shown with its controls
// loaded (a macro's "m ENABLED /W"), for that show alone on a built
// dialog, and for loading one control ("m i /W"). A shell thread asks, as
// in a macro; the GUI thread serves a real display, offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMetaObject>
#include <cstdlib>
#include <string>
#include <thread>

#include "dialogs/dialog_proxy.h"
#include "dialogs/sp_dialog.h"
#include "display/display_proxy.h"
#include "display/display_thread.h"
#include "platform/ui/window.h"

namespace {

constexpr int kControls = 200;
platform::WindowHandle g_hDisplay = 0;

dialogs::SControlInfo ControlOf(int i) {
  static constexpr int kTypes[] = {dialogs::kStaticControl,   dialogs::kButtonControl, dialogs::kCheckBoxControl,
                                   dialogs::kSliderControl,   dialogs::kProgressControl, dialogs::kRadioButtonControl,
                                   dialogs::kSpinControl,     dialogs::kComboBoxControl, dialogs::kListBoxControl};
  dialogs::SControlInfo info;
  info.m_nIndex = i;
  info.m_dX = (i % 10) * 14;
  info.m_dY = (i / 10) * 2;
  info.m_dWidth = 8;
  info.m_dHeight = 1;
  info.m_strVariable = L"v" + std::to_wstring(i);
  if (i % 10 == 0) {
    info.m_nType = dialogs::kEditControl;
    if (i % 20 == 0) info.m_strText = L"Name";
  } else {
    info.m_nType = kTypes[i % std::size(kTypes)];
    info.m_strSecondName = L"items";
    // Texts of their own, not labels: a dialog holds 255 windows.
    if (info.m_nType == dialogs::kStaticControl || info.m_nType == dialogs::kButtonControl ||
        info.m_nType == dialogs::kCheckBoxControl || info.m_nType == dialogs::kRadioButtonControl)
      info.m_strText = L"c" + std::to_wstring(i);
  }
  return info;
}

// A new empty dialog with the 200 controls.
bool BuildDialog() {
  CDisplayProxy(g_hDisplay).SetDialogPane(true, 0);
  CDialogProxy dialog(g_hDisplay);
  for (int i = 0; i < kControls; ++i)
    if (!dialog.AddControl(ControlOf(i))) return false;
  return true;
}

void ShowAndLoad() {
  CDisplayProxy(g_hDisplay).SetDialogPane(true, 3);
  CDialogProxy(g_hDisplay).SetControlStates(-1, 1, -1, dlg_req::SSetControlStates::kPut, std::nullopt, 0);
}

void AddAndShow200(benchmark::State& state) {
  for (auto _ : state) {
    if (!BuildDialog()) state.SkipWithError("a control was refused");
    ShowAndLoad();
  }
}

void Show200(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    if (!BuildDialog()) state.SkipWithError("a control was refused");
    state.ResumeTiming();
    ShowAndLoad();
  }
}

void LoadOneControl(benchmark::State& state) {
  if (!BuildDialog()) state.SkipWithError("a control was refused");
  ShowAndLoad();
  CDialogProxy dialog(g_hDisplay);
  for (auto _ : state) dialog.SetControlStates(42, 1, -1, dlg_req::SSetControlStates::kPut, std::nullopt, 0);
}

BENCHMARK(AddAndShow200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Show200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadOneControl)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The benchmarks run in a thread of their own, as a shell does; the main
// thread is the GUI thread and waits in its event loop.
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  platform::InitWindowMessages();
  SetHostedDialogFactory(dialogs::MakeScriptDialog);
  benchmark::Initialize(&argc, argv);
  std::thread shell([&] {
    SDisplayCreation creation;
    creation.m_strCaption = L"bench";
    creation.m_nKind = 1;
    g_hDisplay = CSPDisplayThread::CreateDisplay(creation);
    if (g_hDisplay != 0) {
      benchmark::RunSpecifiedBenchmarks();
      CSPDisplayThread::CloseDisplay(g_hDisplay);
    }
    benchmark::Shutdown();
    QMetaObject::invokeMethod(&application, &QCoreApplication::quit, Qt::QueuedConnection);
  });
  application.exec();
  shell.join();
  return g_hDisplay != 0 ? 0 : 1;
}
