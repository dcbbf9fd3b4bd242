// Milliseconds for a script dialog of 200 controls of mixed types (20 edit
// fields, half of them labelled) to be added and shown with its controls
// loaded (a macro's "m ENABLED /W"), for that show alone on a built
// dialog, and for loading one control ("m i /W"). Then the edit control:
// a "code" view loaded from a TABLE item of 20,000 lines and painted (its
// visible lines coloured), and a log loaded 10,000 times with one line
// under its limit of 1,000 lines. A shell thread asks, as in a macro; the
// GUI thread serves a real display, offscreen.
// Also a list view's Put of a 50,000-row TABLE of 8 fields (two of them
// formatted numbers) and its Get with 1,000 rows selected, in the GUI
// thread.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <cstdlib>
#include <string>
#include <thread>

#include "dialogs/controls/control_test_dialog.h"
#include "dialogs/controls/sp_edit.h"
#include "dialogs/controls/sp_list_ctrl.h"
#include "dialogs/dialog_proxy.h"
#include "dialogs/sp_dialog.h"
#include "display/display_thread.h"
#include "display_items/display_proxy.h"
#include "items/table/shell_table.h"
#include "items/table/table_row.h"
#include "items/table/table_test_support.h"
#include "platform/ui/gui_thread.h"
#include "platform/ui/window.h"
#include "shell/core/shell.h"
#include "shell/core/shell_services.h"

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
  CDialogProxy(g_hDisplay).SetControlStates(-1, 1, -1, dialog_req::SSetControlStates::kPut, std::nullopt, 0);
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
  for (auto _ : state) dialog.SetControlStates(42, 1, -1, dialog_req::SSetControlStates::kPut, std::nullopt, 0);
}

// --- the edit control -----------------------------------------------------------------

CShell* g_pShell = nullptr;
constexpr int kSourceLines = 20000;
constexpr int kLogPuts = 10000;

CShellTable& AddTable(const std::wstring& name, std::initializer_list<const wchar_t*> fields) {
  auto* pTable = new CShellTable(g_pShell, static_cast<int32_t>(fields.size()), 0, 0, 0);
  int32_t slot = 0;
  for (const wchar_t* field : fields) pTable->DefineField(false, nullptr, slot++, kFieldString, field, 0, 0);
  g_pShell->AddItem(name, pTable, CShell::kTable);
  return *pTable;
}

// A settings table whose one tagged row sets the mode.
void SetMode(const std::wstring& name, const wchar_t* mode) {
  CShellTable* pTable = g_pShell->FindItemOf<CShellTable>(name);
  if (!pTable) pTable = &AddTable(name, {L"parameter", L"string"});
  pTable->ModifyAllRows(-1);
  int32_t row = 0;
  // A bench table takes what it is given.
  (void)pTable->AppendRows(row, 1);
  // A bench table takes what it is given.
  (void)pTable->SetCellText(row, 0, L"type", nullptr);
  // A bench table takes what it is given.
  (void)pTable->SetCellText(row, 1, mode, nullptr);
  pTable->SetRowTag(row, 1, nullptr);
}

// A new dialog with one large EDIT control, shown.
bool ShowEditDialog(const std::wstring& variable, const std::wstring& settings) {
  CDisplayProxy(g_hDisplay).SetDialogPane(true, 0);
  dialogs::SControlInfo info;
  info.m_nType = dialogs::kEditControl;
  info.m_nIndex = 0;
  info.m_dWidth = 60;
  info.m_dHeight = 30;
  info.m_strVariable = variable;
  info.m_strSecondName = settings;
  if (!CDialogProxy(g_hDisplay, g_pShell).AddControl(info)) return false;
  CDisplayProxy(g_hDisplay).SetDialogPane(true, 3);
  return true;
}

int PutEdit(CDialogProxy& dialog) {
  return dialog.SetControlStates(0, 1, -1, dialog_req::SSetControlStates::kPut, std::nullopt, 0);
}

// The editor of the EDIT control with those settings.
QPointer<QsciScintillaBase> FindEditor(const std::wstring& settings) {
  QPointer<QsciScintillaBase> pFound;
  platform::RunInGuiThread([&] {
    for (QWidget* pWidget : QApplication::allWidgets())
      if (auto* pEdit = dynamic_cast<dialogs::CSPEdit*>(pWidget); pEdit && pEdit->SecondName() == settings)
        pFound = pEdit->Editor().Editor().Widget();
  });
  return pFound;
}

void CodeViewOf20000Lines(benchmark::State& state) {
  CShellTable& source = AddTable(L"src", {L"line"});
  int32_t row = 0;
  // A bench table takes what it is given.
  (void)source.AppendRows(row, kSourceLines);
  for (int32_t i = 0; i < kSourceLines; ++i) {
    const std::wstring line = i % 50 == 0 ? L"[section" + std::to_wstring(i) + L"]"
                                          : L"label" + std::to_wstring(i) + L": play x " + std::to_wstring(i) +
                                                L" // note";
    // A bench table takes what it is given.
    (void)source.SetCellText(i, 0, line, nullptr);
  }
  SetMode(L"codeSettings", L"code");
  if (!ShowEditDialog(L"src", L"codeSettings")) state.SkipWithError("the edit control was refused");
  const QPointer<QsciScintillaBase> pEditor = FindEditor(L"codeSettings");
  if (!pEditor) state.SkipWithError("no editor");
  CDialogProxy dialog(g_hDisplay, g_pShell);
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A bench table takes what it is given.
    (void)source.SetCellText(0, 0, L"[run" + std::to_wstring(n++) + L"]", nullptr);  // a new text each time
    state.ResumeTiming();
    if (PutEdit(dialog) != 0) state.SkipWithError("the transfer failed");
    platform::RunInGuiThread([&] {
      if (pEditor) benchmark::DoNotOptimize(pEditor->grab());  // painting colours the visible lines
    });
  }
}

void Log10000PutsWithLimit1000(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    SetMode(L"logSettings", L"log");
    if (!ShowEditDialog(L"#line", L"logSettings")) state.SkipWithError("the edit control was refused");
    CDialogProxy dialog(g_hDisplay, g_pShell);
    state.ResumeTiming();
    for (int i = 0; i < kLogPuts; ++i) {
      g_pShell->SetVariable(L"#line", L"log line " + std::to_wstring(i));
      if (PutEdit(dialog) != 0) state.SkipWithError("the transfer failed");
    }
  }
}

// A list view over a table of 50,000 rows and 8 fields, made and run in
// the GUI thread.
class CListViewBench {
 public:
  static constexpr int kRows = 50000;

  CListViewBench() {
    const std::wstring format = L"%.3f";
    for (int32_t field : {2, 5}) m_table->SetFieldFormat(field, -1, -1, 0, &format, -1, nullptr, 0.0);
    int32_t row = 0;
    // A bench table takes what it is given.
    (void)m_table->AppendRows(row, kRows);
    for (int32_t r = 0; r < kRows; ++r) {
      const std::wstring n = std::to_wstring(r);
      (void)m_table->SetRowFromText(r, L"name" + n + L";" + n + L";" + n + L".25;x" + n + L";" + n + L";0." + n +
                                     L";" + n + L";last");
    }
    m_dialog.m_host.m_items[L"t"] = m_table.get();
    dialogs::SControlInfo info = dialogs::CControlTestDialog::Info(dialogs::kListViewControl, 0, 0, 0, L"n", L"t");
    info.m_dWidth = 80;
    info.m_dHeight = 20;
    info.m_nOptions = dialogs::option::kMultipleSelection;
    m_dialog.Add(info);
    m_dialog.Create();
  }
  dialogs::CSPListCtrl& List() { return m_dialog.As<dialogs::CSPListCtrl>(0); }
  // The table changed: the next Put loads every row.
  void Touch() { (void)m_table->SetCellText(0, 0, L"name0", nullptr); }  // A bench table takes what it is given
  void SelectEvery50th() {
    for (int32_t r = 0; r < kRows; ++r) m_table->SetRowTag(r, r % 50 == 0 ? 1 : 0, nullptr);
  }

 private:
  std::unique_ptr<CShellTable> m_table =
      MakeTable({{kFieldString, L"name"}, {kFieldInt, L"i"}, {kFieldNum, L"x"}, {kFieldString, L"s"},
                 {kFieldInt, L"j"}, {kFieldNum, L"y"}, {kFieldInt, L"k"}, {kFieldString, L"t"}});
  dialogs::CControlTestDialog m_dialog;
};

CListViewBench* g_pListView = nullptr;

void ListViewPut50000(benchmark::State& state) {
  platform::RunInGuiThread([] { g_pListView = new CListViewBench; });
  for (auto _ : state) {
    state.PauseTiming();
    platform::RunInGuiThread([] { g_pListView->Touch(); });
    state.ResumeTiming();
    platform::RunInGuiThread([] {
      if (g_pListView->List().Put() != 0) std::abort();
    });
  }
  platform::RunInGuiThread([] { delete std::exchange(g_pListView, nullptr); });
}

void ListViewGet1000Selected(benchmark::State& state) {
  platform::RunInGuiThread([] {
    g_pListView = new CListViewBench;
    g_pListView->SelectEvery50th();
    g_pListView->List().Put();
  });
  for (auto _ : state)
    platform::RunInGuiThread([] {
      if (g_pListView->List().Get() != 0) std::abort();
    });
  platform::RunInGuiThread([] { delete std::exchange(g_pListView, nullptr); });
}

BENCHMARK(AddAndShow200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Show200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadOneControl)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CodeViewOf20000Lines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Log10000PutsWithLimit1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(ListViewPut50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ListViewGet1000Selected)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The benchmarks run in a thread of their own, as a shell does; the main
// thread is the GUI thread and waits in its event loop.
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  // The list views' dialogs come and go; the loop ends only when asked.
  QApplication::setQuitOnLastWindowClosed(false);
  platform::InitWindowMessages();
  SetHostedDialogFactory(dialogs::MakeScriptDialog);
  benchmark::Initialize(&argc, argv);
  std::thread shell([&] {
    CShellServices services;
    CShell macroShell(nullptr, &services);
    g_pShell = &macroShell;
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
