#include "dialogs/controls/sp_tree_ctrl.h"

namespace dialogs {

CSPTreeCtrl::CSPTreeCtrl(IControlHost& host, int windowId, std::wstring variable, std::wstring secondName,
                         uint32_t flags)
    : CSPCtrl(host, windowId, std::move(variable)), m_strSecondName(std::move(secondName)), m_nFlags(flags) {
  setHeaderHidden(true);
}

}  // namespace dialogs
