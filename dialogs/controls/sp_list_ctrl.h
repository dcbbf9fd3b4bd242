#pragma once

#include <QTableWidget>

#include "dialogs/controls/sp_ctrl.h"

namespace dialogs {

// A list view of a TABLE item's rows in columns. Only made here: its
// transfers and cell editing come with the list view control.
class CSPListCtrl : public QTableWidget, public CSPCtrl {
 public:
  CSPListCtrl(IControlHost& host, int windowId, std::wstring variable, std::wstring secondName, uint32_t flags,
              int rowsPerRow);
  QWidget* GetWnd() override { return this; }
  uint32_t Flags() const { return m_nFlags; }
  int RowsPerRow() const { return m_nRowsPerRow; }
  const std::wstring& SecondName() const { return m_strSecondName; }

 private:
  std::wstring m_strSecondName;
  uint32_t m_nFlags;
  int m_nRowsPerRow;
};

}  // namespace dialogs
