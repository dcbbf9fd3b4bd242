#pragma once

// The library's trace window on real (offscreen) dialogs, started as the
// program starts it, for the end-to-end tests of the debugger and of the
// dialogs macros build.
#include <QApplication>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/interpreter_setup.h"
#include "app/master_dialog.h"
#include "debugger/breakpoint_list.h"
#include "debugger/trace_controls.h"
#include "dialogs/controls/sp_ctrl.h"
#include "dialogs/controls/sp_list_ctrl.h"
#include "platform/ui/event_loop_test_support.h"
#include "platform/ui/window.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"

namespace trace_window_test {

inline const QString kMainTitle = QStringLiteral("Debug /");

// Serves the GUI thread until the condition holds, for at most the limit.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::seconds limit = std::chrono::seconds(20)) {
  return platform::RunEventLoopUntil(condition, limit);
}

// The visible top-level window whose title begins with the text.
inline QWidget* FindWindow(const QString& title) {
  for (QWidget* pWidget : QApplication::topLevelWidgets())
    if (pWidget->isVisible() && pWidget->windowTitle().startsWith(title)) return pWidget;
  return nullptr;
}

// The widget of a control of the dialog in that window, by its index.
inline QWidget* Control(const QString& window, int index) {
  QWidget* pWindow = FindWindow(window);
  if (!pWindow) return nullptr;
  for (QWidget* pChild : pWindow->findChildren<QWidget*>()) {
    auto* pCtrl = dynamic_cast<dialogs::CSPCtrl*>(pChild);
    if (pCtrl && pCtrl->GetId() == dialogs::kFirstControlId + index) return pChild;
  }
  return nullptr;
}

inline dialogs::CSPListCtrl* MainList(int index) {
  return dynamic_cast<dialogs::CSPListCtrl*>(Control(kMainTitle, index));
}

// A cell of a list of the main dialog, without the blank that ends the
// stored cells of a table.
inline std::wstring Cell(int list, int row, int column) {
  dialogs::CSPListCtrl* pList = MainList(list);
  if (!pList || row >= pList->model()->rowCount()) return {};
  return pList->model()->data(pList->model()->index(row, column)).toString().trimmed().toStdWString();
}

inline std::wstring TopOfStack() { return Cell(trace_ctrl::kStack, 0, 0); }

// A macro file in a folder of its own, which is also ROOT (where the
// settings file goes), and the program started on it with the library from
// the source tree.
class CTraceWindowSession : public ::testing::Test {
 protected:
  // As the program starts: window messages reach their windows through Qt's
  // loop (without it no dialog would ever answer the shell).
  static void SetUpTestSuite() {
    platform::InitWindowMessages();
    InstallInterpreter();
  }

  CTraceWindowSession(const std::string& name, const std::string& macroText)
      : folder(std::filesystem::path(testing::TempDir()) / ("zeq_" + name + "_" + std::to_string(getpid()))),
        macro(folder / (name + ".mac")) {
    std::filesystem::create_directories(folder);
    std::ofstream(macro) << macroText;
  }
  ~CTraceWindowSession() override {
    // The shells end while the GUI thread still answers their dialogs.
    if (dialog) WaitUntil([this] { return dialog->IsEnded(); });
    dialog.reset();
    g_BreakpointList.RemoveAll();
    std::filesystem::remove_all(folder);
  }

  // Runs the macro as the master shell's first command; false when the
  // program could not be started.
  bool Start() {
    dialog = std::make_unique<MasterDialog>(L"", false);
    auto env = std::make_unique<CShellEnv>(dialog->GetHandle(), &GetInterpreterServices(), &GetEnvironmentHooks());
    env->SetGlobalVariable(L"ROOT", folder.wstring());
    if (!env->LoadSourceFile(ZEQ_LIBRARY_FILE, false)) return false;
    CShell* master = env->CreateShell(nullptr, nullptr);
    if (!master) return false;
    dialog->SetEnvironment(std::move(env));
    dialog->SetStarted(true);
    master->PostCommand(L"MASTERSHELL " + macro.wstring());
    return true;
  }

  // Waits until the macro writes the line to the log.
  bool Logged(const std::wstring& text) {
    return WaitUntil([&] {
      for (const std::wstring& line : dialog->GetLogLines())
        if (line == text) return true;
      return false;
    });
  }

  std::filesystem::path folder;
  std::filesystem::path macro;
  std::unique_ptr<MasterDialog> dialog;
};

}  // namespace trace_window_test
