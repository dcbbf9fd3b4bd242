#pragma once

#include <QListWidget>

#include "dialogs/controls/sp_list_source_ctrl.h"

namespace dialogs {

// A list of words of a variable, or of the rows of a TABLE item. With
// single selection the bound variable holds the selected index; with
// multiple selection (TABLE lists only) the rows' tags are the selection
// and the variable gets their count. A selection is an update, a double
// click a command.
class CSPListBox : public QListWidget, public CSPListSourceCtrl {
 public:
  CSPListBox(IControlHost& host, int windowId, std::wstring variable, std::wstring secondName, bool bTable,
             bool bMultiple);
  int Get() override;
  QWidget* GetWnd() override { return this; }

 protected:
  void ClearEntries() override { clear(); }
  void ShowEntries(const STableRows& rows) override;

 private:
  // The selected row, -1 for none.
  int SelectedRow() const;

  bool m_bMultiple;
};

}  // namespace dialogs
