#pragma once

#include <QLineEdit>

#include "dialogs/controls/sp_ctrl.h"

namespace dialogs {

// An edit field bound to a variable. Only made here: its transfers and its
// editor come with the editor control.
class CSPEdit : public QLineEdit, public CSPCtrl {
 public:
  CSPEdit(IControlHost& host, int windowId, std::wstring variable, std::wstring secondName, uint32_t flags,
          bool bPassword);
  QWidget* GetWnd() override { return this; }
  uint32_t Flags() const { return m_nFlags; }
  const std::wstring& SecondName() const { return m_strSecondName; }

 private:
  std::wstring m_strSecondName;
  uint32_t m_nFlags;
};

}  // namespace dialogs
