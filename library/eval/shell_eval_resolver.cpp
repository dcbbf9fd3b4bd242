#include "library/eval/shell_eval_resolver.h"

#include <algorithm>
#include <memory>

#include "library/commands/table_item.h"
#include "library/eval/expression_syntax.h"
#include "library/eval/fed_port_note.h"
#include "library/eval/function_name_map.h"
#include "library/eval/port_value_reader.h"
#include "platform/process/end_signal.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell_env.h"
#include "shell/items/numeric_temp.h"
#include "shell/values/num_matrix.h"

// Inline at both of its calls: a function's name reaches it on every load.
[[gnu::always_inline]] inline bool CShellEvalResolver::LoadPort(std::wstring_view name, CNumMatrix& value) {
  int portType = 0;
  CSPOut* port = m_shell.FindOutPortByName(name, &portType);
  return port && port->GetInputCount(false) == 0 &&
         ReadPortValue(*port, [&value](const CShellData& data) { return value.AssignFromValue(&data, -1, -1); });
}

bool CShellEvalResolver::LoadOperand(std::wstring_view name, CNumMatrix& value, SItemNode** tableNode) {
  SItemNode* node = m_shell.FindItemNode(name);
  // Most names that find no item are functions': they pay no more.
  if (!node) return LoadPort(name, value);
  if (CShellTable* table = TableOfNode(node)) {
    if (!value.SetFromTable(table, -1, -1)) return RefuseUnread(node, name);
    *tableNode = node;
    return true;
  }
  if (CNumericTemp* temp = ItemAs<CNumericTemp>(node)) return value.Copy(temp->GetMatrix()) || RefuseUnread(node, name);
  return LoadPort(name, value) || RefuseUnread(node, name);
}

bool CShellEvalResolver::RefuseUnread(SItemNode* node, std::wstring_view name) {
  // The evaluator reads the name's letters and digits as a function's name.
  const auto end = std::find_if_not(name.begin() + 1, name.end(), IsExpressionAlphanumeric);
  const std::wstring_view function(name.begin(), end);
  if (FunctionNameMap().Find(function)) TellNameReadAsFunction(m_shell, node, name, function);
  return false;
}

void CShellEvalResolver::TellUnknownName(std::wstring_view name) { TellPortFeedsAnInput(m_shell, name, L"EVAL"); }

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
