#pragma once

#include <map>
#include <memory>
#include <vector>

#include "dialogs/controls/control_geometry.h"
#include "dialogs/controls/control_host.h"
#include "dialogs/controls/control_info.h"
#include "dialogs/controls/dialog_template.h"
#include "dialogs/controls/sp_ctrl.h"

class QWidget;

namespace dialogs {

class CSPPushButton;

// The controls of a script-built dialog: its template items and a control
// object (a widget with the CSPCtrl mixin) per item, labels included. They
// are added while the dialog window does not exist; CreateWindows then puts
// every widget into the dialog once. The controls are deleted with this
// object, or before it with their dialog window.
class CDialogControls {
 public:
  explicit CDialogControls(IControlHost& host);
  ~CDialogControls();
  CDialogControls(const CDialogControls&) = delete;
  CDialogControls& operator=(const CDialogControls&) = delete;

  static constexpr int kMaxWindows = 255;

  // Adds a control and its label; false when refused: after CreateWindows,
  // an index outside 0..999 or taken, no room for it (255 windows, labels
  // included), a type above 12, a missing name, a bad rectangle, a group
  // range without controls.
  bool AddControl(const SControlInfo& info);
  // Makes the widgets children of the dialog widget, in the order they were
  // added, shown and enabled as their items say, and lets them reach their
  // variables.
  void CreateWindows(QWidget* pDialog);
  bool IsCreated() const { return m_bCreated; }

  CDialogTemplate& Template() { return m_template; }
  const CDialogTemplate& Template() const { return m_template; }
  // By window id (1000 + index, 2000 + index for labels); null when none.
  CSPCtrl* GetCtrl(int id) const;
  // The class code of a window id's item: 128 to 133, 134 list view, 135
  // tree view, 142 progress bar, 147 anything else and ids without item.
  int GetCtrlClass(int id) const;
  // Every control with its template item, in the order added.
  template <class Visit>
  void ForEach(Visit visit) const {
    for (const SDialogItem& item : m_template.Items())
      if (CSPCtrl* pCtrl = GetCtrl(item.m_nId)) visit(item, *pCtrl);
  }
  // Where Tab moves the focus from the widget that has it (Shift+Tab:
  // backwards): to the next control in the order added, round again at the
  // end, that is a tab stop, shown and enabled (a radio group's stop is its
  // marked button, else its first that can take the focus). Null when there
  // is none.
  CSPCtrl* NextTabStop(const QWidget* pFocus, bool backwards) const;
  // The first default push button; null when there is none.
  CSPPushButton* DefaultButton() const;
  int GetWindowCount() const { return m_nWindows; }
  int GetHighestIndex() const { return m_nHighestIndex; }

  // Colours of a control: a flag below 0 keeps that colour, 0 switches it
  // off, above 0 on with the colour. Applied at once once created.
  void SetCtrlColours(int id, int textFlag, platform::Color text, int backFlag, platform::Color back);

 private:
  bool AddLabel(const SControlInfo& info, SUnitRect& control);
  std::optional<SUnitRect> GroupRect(const SControlInfo& info, const SUnitRect& own) const;
  std::unique_ptr<CSPCtrl> MakeControl(const SControlInfo& info, int id);
  void Enter(SDialogItem item, std::unique_ptr<CSPCtrl> pCtrl);
  void LinkRadioGroups();

  IControlHost& m_host;
  CDialogTemplate m_template;
  std::map<int, std::unique_ptr<CSPCtrl>> m_controls;
  int m_nWindows = 0;
  int m_nHighestIndex = -1;
  bool m_bCreated = false;
};

}  // namespace dialogs
