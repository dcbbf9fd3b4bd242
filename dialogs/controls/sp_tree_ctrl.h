#pragma once

#include <QTreeWidget>

#include "dialogs/controls/sp_ctrl.h"

namespace dialogs {

// A tree of an XML file item or a variable. Only made here: its transfers
// come with the tree control.
class CSPTreeCtrl : public QTreeWidget, public CSPCtrl {
 public:
  CSPTreeCtrl(IControlHost& host, int windowId, std::wstring variable, std::wstring secondName, uint32_t flags);
  QWidget* GetWnd() override { return this; }
  uint32_t Flags() const { return m_nFlags; }
  const std::wstring& SecondName() const { return m_strSecondName; }

 private:
  std::wstring m_strSecondName;
  uint32_t m_nFlags;
};

}  // namespace dialogs
