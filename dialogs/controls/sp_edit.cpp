#include "dialogs/controls/sp_edit.h"

namespace dialogs {

CSPEdit::CSPEdit(IControlHost& host, int windowId, std::wstring variable, std::wstring secondName, uint32_t flags,
                 bool bPassword)
    : CSPCtrl(host, windowId, std::move(variable)), m_strSecondName(std::move(secondName)), m_nFlags(flags) {
  if (bPassword) setEchoMode(QLineEdit::Password);
}

}  // namespace dialogs
