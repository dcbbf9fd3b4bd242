#pragma once

#include <QWidget>
#include <cmath>

#include "dialogs/controls/dialog_controls.h"
#include "dialogs/controls/dialog_test_driver.h"
#include "dialogs/controls/fake_control_host.h"

namespace dialogs {

// A dialog for control tests: controls added to a fake host's dialog, then
// made and placed as a dialog font of 7 x 16 pixels places them.
class CControlTestDialog {
 public:
  CFakeControlHost m_host;
  CDialogControls m_controls{m_host};
  QWidget m_window;
  CDialogTestDriver m_driver{m_controls};

  static SControlInfo Info(int type, int index, double x, double y, std::wstring variable = L"v",
                           std::wstring secondName = L"") {
    SControlInfo info;
    info.m_nType = type;
    info.m_nIndex = index;
    info.m_dX = x;
    info.m_dY = y;
    info.m_strVariable = std::move(variable);
    info.m_strSecondName = std::move(secondName);
    return info;
  }
  bool Add(const SControlInfo& info) { return m_controls.AddControl(info); }
  // Makes the windows and shows the dialog.
  void Create() {
    m_controls.CreateWindows(&m_window);
    m_controls.ForEach([](const SDialogItem& item, CSPCtrl& ctrl) {
      constexpr double sx = 7 * 0.017, sy = 16 * 0.017;
      const int l = static_cast<int>(item.m_nX * sx) + 1, t = static_cast<int>(item.m_nY * sy) + 1;
      const int r = static_cast<int>(item.Right() * sx) - 1, b = static_cast<int>(item.Bottom() * sy) - 1;
      ctrl.GetWnd()->setGeometry(l, t, r - l, b - t);
    });
    m_window.resize(600, 400);
    m_window.show();
  }
  CSPCtrl& Ctrl(int index) { return *m_controls.GetCtrl(kFirstControlId + index); }
  template <class T>
  T& As(int index) {
    return dynamic_cast<T&>(Ctrl(index));
  }
  std::wstring& Var(const std::wstring& name) { return m_host.m_variables[name]; }
  std::vector<CFakeControlHost::SReport> TakeReports() { return std::exchange(m_host.m_reports, {}); }
};

}  // namespace dialogs
