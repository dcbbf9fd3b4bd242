#include <memory>
#include <vector>

#include "items/file/file_attribute.h"
#include "items/file/shell_file.h"
#include "items/table/shell_table.h"
#include "library/interpreter/interpreter.h"
#include "library/interpreter/value_assignment.h"
#include "shell/core/item_name.h"
#include "shell/core/shell.h"
#include "shell/core/shell_services.h"
#include "shell/items/shell_instance.h"
#include "shell/language/macro_markers.h"
#include "shell/values/num_matrix.h"
#include "shell/values/number_parser.h"

namespace {

constexpr int32_t kAssignedToItself = 179;

int NodeType(const SNamedNode* pNode) { return pNode ? static_cast<int>(pNode->m_nFlags & CShell::kTypeMask) : 0; }

// An item named by the value that can be a source: TABLE, VALUE, WAVE or
// a numeric temporary.
SNamedNode* FindSourceItem(CShell& shell, const std::wstring& value) {
  SNamedNode* pNode = value.empty() ? nullptr : shell.FindItemNode(value);
  int nType = NodeType(pNode);
  bool bSource = nType == CShell::kTable || nType == CShell::kValue || nType == CShell::kWave ||
                 nType == CShell::kNumericTemp;
  return bSource ? pNode : nullptr;
}

std::unique_ptr<CShellTable> TableFromText(CShell& shell, const std::wstring& text, int32_t nStart, int32_t nChunk) {
  double dValue = 0.0;
  if (ParseNumber(text, dValue)) {
    CNumMatrix matrix;
    matrix.CreateFilled(dValue, 1, 1);
    return CShellTable::CShellTableFromMatrix(&shell, matrix, false, L"X", nStart, nChunk);
  }
  auto pTable = std::make_unique<CShellTable>(&shell, 1, 0u, nStart, nChunk);
  int32_t nRow = 0;
  int nCode = 0;
  if (!pTable->AppendRows(nRow, 1) || !pTable->SetCellText(nRow, 0, text, &nCode)) return nullptr;
  return pTable;
}

// Replaces a TABLE item by a new table of the same name at the current
// depth, keeping its result and temporary flags.
void ReplaceTable(CShell& shell, SNamedNode* pTarget, SNamedNode* pSource, const std::wstring& value) {
  auto* pOld = static_cast<CShellTable*>(pTarget->m_pValue);
  int32_t nStart = pOld->GetStartSize();
  int32_t nChunk = pOld->GetChunkSize();
  std::unique_ptr<CShellTable> pNew;
  int nSourceType = NodeType(pSource);
  if (nSourceType == CShell::kTable) {
    auto* pFrom = static_cast<CShellTable*>(pSource->m_pValue);
    bool bHeld = pFrom->Lock(&shell, false);
    pNew = CShellTable::CShellTableFromTable(&shell, *pFrom, 2, false, L"X", nStart > 0 ? nStart : pFrom->GetStartSize(),
                                             nChunk > 0 ? nChunk : pFrom->GetChunkSize());
    pFrom->Unlock(bHeld);
  } else if (nSourceType == CShell::kNumericTemp) {
    pNew = CShellTable::CShellTableFromMatrix(&shell, *static_cast<CNumMatrix*>(pSource->m_pValue), false, L"X",
                                              nStart, nChunk);
    shell.DeleteItem(pSource);
  } else if (!pSource && !value.empty()) {
    pNew = TableFromText(shell, value, nStart, nChunk);
  }
  if (!pNew) return;
  uint32_t nFlags = CShell::kTable | (pTarget->m_nFlags & (CShell::kResultFlag | CShell::kTemporaryFlag));
  std::wstring name(pTarget->GetKey());
  shell.DeleteItem(pTarget);
  shell.AddItem(name, pNew.release(), nFlags);
}

int32_t AssignToItem(CShell& shell, SNamedNode* pTarget, SNamedNode* pSource, const std::wstring& value) {
  if (pSource == pTarget) return kAssignedToItself;
  switch (NodeType(pTarget)) {
    case CShell::kTable:
      ReplaceTable(shell, pTarget, pSource, value);
      return 0;
    case CShell::kValue:
      return AssignWholeValue(shell, *static_cast<CShellValue*>(pTarget->m_pValue), pSource, value);
    default:
      return 0;
  }
}

int32_t AssignElements(CShell& shell, SNamedNode* pTarget, const std::vector<std::wstring>& args,
                       SNamedNode* pSource, const std::wstring& value) {
  switch (NodeType(pTarget)) {
    case CShell::kTable: {
      auto* pTable = static_cast<CShellTable*>(pTarget->m_pValue);
      int nSourceType = NodeType(pSource);
      if (nSourceType == CShell::kNumericTemp) {
        int32_t nCode = pTable->AssignValue(args, *static_cast<CNumMatrix*>(pSource->m_pValue));
        shell.DeleteItem(pSource);
        return nCode;
      }
      if (nSourceType == CShell::kTable && pSource != pTarget)
        return pTable->AssignTable(args, *static_cast<CShellTable*>(pSource->m_pValue));
      return pTable->AssignText(args, value);
    }
    case CShell::kValue:
      // The item's own value cannot be read while it is being written.
      return AssignValueElements(shell, *static_cast<CShellValue*>(pTarget->m_pValue), args,
                                 pSource == pTarget ? nullptr : pSource, value);
    case CShell::kFile:
      AssignFileAttribute(args.data(), static_cast<int>(args.size()), value,
                          *static_cast<CShellFile*>(pTarget->m_pValue));
      return 0;
    case CShell::kInstance: {
      std::wstring_view member = args[0];
      if (!member.empty() && member[0] == L'&') member.remove_prefix(1);
      std::wstring text = value;
      if (NodeType(pSource) == CShell::kNumericTemp) shell.NumericTempToText(pSource, text);
      static_cast<CShellInstance*>(pTarget->m_pValue)->GetMembers().Set(member, text);
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace

void Assign(CShell& shell, const std::wstring& target, std::wstring value) {
  SNamedNode* pSource = FindSourceItem(shell, value);
  size_t nEnd = FindNameEnd(target);
  int32_t nCode = 0;
  if (nEnd < target.size() && target[nEnd] == kMarkerOpenBracket) {
    std::vector<std::wstring> args;
    SNamedNode* pTarget = shell.FindItemNode(std::wstring_view(target).substr(0, nEnd));
    if (!pTarget || shell.ParseBracketArgs(target, nEnd, args) == std::wstring::npos) return;
    bool bWhole = (args.empty() || args[0] == L"*") && (args.size() <= 1 || args[1] == L"*");
    nCode = bWhole ? AssignToItem(shell, pTarget, pSource, value) : AssignElements(shell, pTarget, args, pSource, value);
  } else if (SNamedNode* pTarget = nEnd == target.size() ? shell.FindItemNode(target) : nullptr) {
    nCode = AssignToItem(shell, pTarget, pSource, value);
  } else {
    // A variable, a member ("item.member") or a name holding "_" or ":".
    if (NodeType(pSource) == CShell::kNumericTemp) {
      shell.NumericTempToText(pSource, value);
    } else if (pSource) {
      pSource->m_nFlags &= ~CShell::kResultFlag;
    }
    shell.SetVariable(target, value);
  }
  if (nCode != 0) SetReturnCode(shell, nCode);
}
