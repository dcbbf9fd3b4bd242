#pragma once

#include <QListWidget>

#include "dialogs/controls/sp_ctrl.h"

namespace dialogs {

// A list of words of a variable, or of the rows of a TABLE item. With
// single selection the bound variable holds the selected index; with
// multiple selection (TABLE lists only) the rows' tags are the selection
// and the variable gets their count. A selection is an update, a double
// click a command.
class CSPListBox : public QListWidget, public CSPCtrl {
 public:
  CSPListBox(IControlHost& host, int windowId, std::wstring variable, std::wstring secondName, bool bTable,
             bool bMultiple);
  int Put() override;
  int Get() override;
  QWidget* GetWnd() override { return this; }

 private:
  std::wstring m_strSecondName;
  bool m_bTable;
  bool m_bMultiple;
};

}  // namespace dialogs
