#pragma once

#include <QComboBox>

#include "dialogs/controls/sp_list_source_ctrl.h"

namespace dialogs {

// A drop-down list or an editable combo box. The list comes from the
// variable named by the second name (a text cut at the delimiter) or from
// the rows of a TABLE item; the bound variable holds the selected index, or
// the text of the editable kind. A choice or leaving the editable field is
// an update, Return with the list closed a command.
class CSPComboBox : public QComboBox, public CSPListSourceCtrl {
 public:
  CSPComboBox(IControlHost& host, int windowId, std::wstring variable, std::wstring secondName, bool bTable,
              wchar_t delimiter, bool bEditable);
  int Get() override;
  QWidget* GetWnd() override { return this; }
  // Escape in the open list closes the list and nothing more.
  bool KeepsKey(const QWidget& receiver, int virtualKey) const override;
  // Return is a command while the list is closed, a choice in the open list.
  bool TakesReturn() const override { return true; }

 protected:
  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
  void ClearEntries() override { clear(); }
  void ShowEntries(const STableRows& rows) override;
};

}  // namespace dialogs
