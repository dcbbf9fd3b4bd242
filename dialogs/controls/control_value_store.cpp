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
  if (!pTable) return 0;
  std::wstring lost;
  const int code = WriteTableRowTexts(*pTable, LockOwnerOf(shell), value.m_texts, lost);
  // The dialog goes on; the log says what the table did not keep.
  if (!lost.empty()) shell.LogLine(L"dialog value into table " + value.m_strName + L": " + lost);
  return code;
}

}  // namespace dialogs
