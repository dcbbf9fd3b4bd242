#include "dialogs/controls/control_value_store.h"

#include "dialogs/controls/table_rows.h"
#include "items/table/shell_table.h"
#include "shell/core/shell.h"

namespace dialogs {

int StoreControlValue(CShell& shell, const shell_msg::SControlValue& value) {
  if (!value.m_bTable) {
    shell.SetVariable(value.m_strName, value.m_texts.empty() ? std::wstring() : value.m_texts.front());
    return 0;
  }
  CShellTable* pTable = shell.FindItemOf<CShellTable>(value.m_strName);
  return pTable ? WriteTableRowTexts(*pTable, LockOwnerOf(shell), value.m_texts) : 0;
}

}  // namespace dialogs
