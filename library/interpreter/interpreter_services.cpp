#include "library/interpreter/interpreter_services.h"

#include <optional>

#include "items/table/shell_table.h"
#include "library/commands/item_kinds.h"
#include "library/interpreter/frame.h"
#include "library/interpreter/interpreter.h"
#include "platform/memory/memory_reserve.h"
#include "platform/memory/out_of_memory.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/items/shell_instance.h"
#include "shell/language/macro_code.h"
#include "shell/language/macro_markers.h"

namespace {

// Inside a catch block: a statement that memory refused before it could
// start answers 1 as one refused within; anything else is rethrown.
void AnswerOutOfMemory(CShell& shell) {
  if (!platform::IsOutOfMemory()) throw;
  SetReturnCode(shell, rc::kOutOfMemory);
}

}  // namespace

CInterpreterServices::CInterpreterServices() {
  ItemKinds();
  platform::HoldMemoryReserve();
  platform::CLineReserve::Hold();
}

bool CInterpreterServices::HasFrame(CShell& shell) { return GetTopFrame(shell) != nullptr; }

bool CInterpreterServices::RunNextStatement(CShell& shell) {
  CFrame* pFrame = GetTopFrame(shell);
  const MacroStatement* pStatement = nullptr;
  if (!pFrame || !pFrame->NextStatement(pStatement)) return false;
  // The one test a shell without a debugger pays per statement.
  if (IMacroDebugger* pDebugger = shell.GetDebugger()) {
    pDebugger->OnStatement();
    // The debugger may have held the statement while the program was told
    // to end: it does not run then.
    shell.TakeEnvironmentStop();
    if (shell.IsStopping()) return true;
  }
  if (pFrame->IsInlineStatement(pStatement)) {
    // The frame may take a new inline command while this one runs.
    std::optional<MacroStatement> copy;
    try {
      copy.emplace(*pStatement);
    } catch (...) {
      AnswerOutOfMemory(shell);
      return true;
    }
    Interpret(shell, *copy, nullptr);
    return true;
  }
  // A statement that may pop its own frame keeps its section loaded itself.
  Interpret(shell, *pStatement, nullptr);
  return true;
}

bool CInterpreterServices::PopFrame(CShell& shell) {
  CFrame* pFrame = GetTopFrame(shell);
  if (!pFrame) return false;
  CFrame* pCaller = pFrame->Pop();
  shell.SetTopFrame(pCaller);
  return pCaller != nullptr;
}

void CInterpreterServices::RunCommandLine(CShell& shell, const std::wstring& text) {
  // Split into words and dispatched, not parsed: only its quotes count.
  MacroStatement statement;
  try {
    std::wstring line = text;
    EncodeSpecialChars(line, true);
    statement.m_words.emplace_back(MacroWord::kText, std::move(line));
  } catch (...) {
    AnswerOutOfMemory(shell);
    return;
  }
  Interpret(shell, statement, nullptr);
}

VariableTable* CInterpreterServices::GetLocalVariables(CShell& shell) {
  CFrame* pFrame = GetTopFrame(shell);
  return pFrame ? &pFrame->GetLocals() : nullptr;
}

VariableTable* CInterpreterServices::GetInstanceVariables(CShell& shell) {
  CFrame* pFrame = GetTopFrame(shell);
  return pFrame && pFrame->GetInstance() ? &pFrame->GetInstance()->GetMembers() : nullptr;
}

void CInterpreterServices::ForgetInstance(CShell& shell, const CItem& instance) {
  for (CFrame* pFrame = GetTopFrame(shell); pFrame; pFrame = pFrame->GetCaller())
    if (pFrame->GetInstance() == &instance) pFrame->ForgetInstance();
}

CItem* CInterpreterServices::MakeTableFromMatrix(CShell& shell, const CNumMatrix& matrix) {
  return CShellTable::CShellTableFromMatrix(&shell, matrix, false, L"X", 0, 0).release();
}

CItem* CInterpreterServices::MakeFileNameTable(CShell& shell, const std::vector<std::wstring>& names) {
  auto pTable = std::make_unique<CShellTable>(&shell, 1, 0u, static_cast<int32_t>(names.size()) + 2, 10);
  for (const std::wstring& name : names) {
    int32_t nRow = 0;
    int nCode = 0;
    if (!pTable->AppendRows(nRow, 1) || !pTable->SetCellText(nRow, 0, name, &nCode)) return nullptr;
  }
  return pTable.release();
}
