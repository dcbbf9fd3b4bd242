#include "library/eval/shell_eval_resolver.h"

#include <memory>

#include "library/commands/table_item.h"
#include "library/eval/fed_port_note.h"
#include "library/eval/port_value_reader.h"
#include "platform/process/end_signal.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell_env.h"
#include "shell/items/numeric_temp.h"
#include "shell/values/num_matrix.h"

bool CShellEvalResolver::LoadOperand(std::wstring_view name, CNumMatrix& value, SItemNode** tableNode) {
  SItemNode* node = m_shell.FindItemNode(name);
  // Set on success, and on failure the item that held nothing to read.
  if (CShellTable* table = TableOfNode(node)) {
    *tableNode = node;
    return value.SetFromTable(table, -1, -1);
  }
  if (CNumericTemp* temp = ItemAs<CNumericTemp>(node)) {
    if (value.Copy(temp->GetMatrix())) return true;
    *tableNode = node;
    return false;
  }
  int portType = 0;
  CSPOut* port = m_shell.FindOutPortByName(name, &portType);
  if (port && port->GetInputCount(false) == 0 &&
      ReadPortValue(*port, [&value](const CShellData& data) { return value.AssignFromValue(&data, -1, -1); }))
    return true;
  *tableNode = node;
  return false;
}

void CShellEvalResolver::TellUnknownName(std::wstring_view name) { TellPortFeedsAnInput(m_shell, name, L"EVAL"); }

void CShellEvalResolver::TellNameReadAsFunction(SItemNode* node, std::wstring_view name, std::wstring_view function) {
  ::TellNameReadAsFunction(m_shell, node, name, function);
}

int32_t CShellEvalResolver::WriteBackTable(SItemNode* tableNode, const CNumMatrix& value) {
  CShellTable* old = TableOfNode(tableNode);
  if (!old) return rc::kInternalParserError;
  // The new table belongs to the shell whose node holds it: a table taken
  // over from another shell must not tie its replacement to that shell.
  std::unique_ptr<CShellTable> table =
      CShellTable::CShellTableFromMatrix(&m_shell, value, false, L"X", value.GetRows() + 2, -1);
  if (!table) return rc::kOutOfMemory;  // the old table stays
  tableNode->m_pValue = table.release();
  old->Release();
  return 0;
}

void CShellEvalResolver::ReportInternalError(const std::wstring& text) { m_shell.Trace(text); }

void CShellEvalResolver::WriteLog(const std::wstring& text) {
  CShellEnv* env = m_shell.GetEnvironment();
  if (!env) return;
  platform::CriticalSectionLock lock(env->GetLock());
  CShellLog& log = env->GetLog();
  log.m_strText = text;
  (void)log.Post();  // without the master window there is no log to tell
  log.m_strText.clear();
}

std::wstring CShellEvalResolver::TempFolder() const {
  std::wstring folder;
  CShellEnv* env = m_shell.GetEnvironment();
  if (!env || !env->GetGlobalVariable(L"TEMPDIR", &folder) || folder.empty()) folder = L"/tmp";
  return folder;
}

bool CShellEvalResolver::IsStopping() const { return platform::GetEndSignal() != 0 || m_shell.IsStopping(); }
