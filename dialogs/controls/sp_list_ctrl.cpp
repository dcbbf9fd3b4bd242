#include "dialogs/controls/sp_list_ctrl.h"

namespace dialogs {

CSPListCtrl::CSPListCtrl(IControlHost& host, int windowId, std::wstring variable, std::wstring secondName,
                         uint32_t flags, int rowsPerRow)
    : CSPCtrl(host, windowId, std::move(variable)),
      m_strSecondName(std::move(secondName)),
      m_nFlags(flags),
      m_nRowsPerRow(rowsPerRow) {}

}  // namespace dialogs
