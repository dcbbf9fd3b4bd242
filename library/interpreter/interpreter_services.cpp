#include "library/interpreter/interpreter_services.h"

#include "audio/wave/shell_wave.h"
#include "audio/wave/wave_attribute.h"
#include "items/file/shell_file.h"
#include "items/item_attribute_readers.h"
#include "items/table/shell_table.h"
#include "library/interpreter/frame.h"
#include "library/interpreter/interpreter.h"
#include "library/interpreter/shell_instance_view.h"
#include "shell/core/shell.h"
#include "shell/items/link_item_attributes.h"
#include "shell/items/shell_instance.h"
#include "shell/items/shell_value.h"
#include "shell/items/value_attribute.h"
#include "shell/language/macro_code.h"
#include "shell/language/macro_markers.h"

bool CInterpreterServices::HasFrame(CShell& shell) { return GetTopFrame(shell) != nullptr; }

bool CInterpreterServices::RunNextStatement(CShell& shell) {
  CFrame* pFrame = GetTopFrame(shell);
  const MacroStatement* pStatement = nullptr;
  if (!pFrame || !pFrame->NextStatement(pStatement)) return false;
  if (pFrame->IsInlineStatement(pStatement)) {
    // The frame may take a new inline command while this one runs.
    MacroStatement copy = *pStatement;
    Interpret(shell, copy, nullptr);
    return true;
  }
  // The statement may pop its own frame (EXIT); its section stays in use,
  // and so loaded, until the statement has ended.
  CMacroCode* pSection = pFrame->GetSection();
  pSection->ChangeUseCount(1);
  Interpret(shell, *pStatement, nullptr);
  pSection->ChangeUseCount(-1);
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
  std::wstring line = text;
  EncodeSpecialChars(line, true);
  MacroStatement statement;
  statement.m_words.emplace_back(MacroWord::kText, std::move(line));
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

VariableTable* CInterpreterServices::GetMemberVariables(void* pInstance) {
  return pInstance ? &static_cast<CShellInstance*>(pInstance)->GetMembers() : nullptr;
}

bool CInterpreterServices::OnValueTimer(void* pValue, uint32_t nTimerId, uintptr_t* pElapsed) {
  auto* pItem = static_cast<CShellValue*>(pValue);
  if (!pItem || !pItem->OnTimer(nTimerId)) return false;
  *pElapsed = pItem->GetElapsed(true);
  return true;
}

bool CInterpreterServices::OnValuePortMessage(void* pValue, CSPIn* pInput, uint32_t& nMessage, uintptr_t wParam) {
  return pValue && static_cast<CShellValue*>(pValue)->OnPortMessage(pInput, nMessage, wParam);
}

bool CInterpreterServices::GetValueText(void* pValue, std::wstring& text) {
  return pValue && GetValueItemText(*static_cast<CShellValue*>(pValue), text);
}

std::wstring CInterpreterServices::GetCountText(int nType, void* pItem) {
  if (!pItem) return CShellServices::GetCountText(nType, pItem);
  switch (nType) {
    case CShell::kTable: {
      // An extended table that does not count rows as entries counts fields.
      auto* pTable = static_cast<CShellTable*>(static_cast<CShellItem*>(pItem));
      bool bFields = pTable->IsExtended() && !(pTable->GetMode() & CShellTable::kModeEntries);
      return std::to_wstring(bFields ? pTable->GetFieldCount(false) : pTable->GetEntryCount());
    }
    case CShell::kFile: {
      std::wstring size = static_cast<CShellFile*>(static_cast<CShellItem*>(pItem))->GetSizeText();
      return size.empty() ? L"0" : size;
    }
    case CShell::kValue:
      return GetValueRowCountText(*static_cast<CShellValue*>(pItem));
    default:
      return CShellServices::GetCountText(nType, pItem);
  }
}

void CInterpreterServices::GetAttribute(CShell& shell, int nType, void* pItem, const std::wstring&,
                                        const std::vector<std::wstring>& args, std::wstring& text) {
  std::wstring attribute;
  int nCount = static_cast<int>(args.size());
  if (nType == CShell::kInstance && pItem) {
    CShellInstanceView view(shell, *static_cast<CShellInstance*>(static_cast<CShellItem*>(pItem)));
    ReadInstanceAttribute(shell, attribute, nCount, args.data(), view);
  } else if (nType == CShell::kWave && pItem) {
    ReadWaveAttribute(shell, attribute, nCount, args.data(), *static_cast<CShellWave*>(pItem));
  } else if (!ReadDataItemAttribute(shell, nType, pItem, nCount, args.data(), attribute)) {
    return;
  }
  text += attribute;
}

CSPOut* CInterpreterServices::GetOutPort(int nType, void* pItem, std::wstring_view port, bool* pSpu) {
  if (nType == CShell::kValue && pItem) return &static_cast<CShellValue*>(pItem)->GetOutput();
  return CShellServices::GetOutPort(nType, pItem, port, pSpu);
}

int CInterpreterServices::CheckItemDeletion(CShell&, SNamedNode& node) {
  constexpr int kWaveInUse = 375;  // "cannot delete wave item (no reason given)"
  if ((node.m_nFlags & CShell::kTypeMask) != CShell::kWave) return 0;
  // A WAVE item whose stream is still read or used stays.
  auto* pWave = static_cast<CShellWave*>(node.m_pValue);
  if (pWave && !pWave->CanRelease()) return kWaveInUse;
  delete pWave;
  node.m_pValue = nullptr;
  return 0;
}

void CInterpreterServices::DeleteItemObject(CShell& shell, SNamedNode& node) {
  int nType = static_cast<int>(node.m_nFlags & CShell::kTypeMask);
  if (nType == CShell::kValue) {
    delete static_cast<CShellValue*>(node.m_pValue);
    node.m_pValue = nullptr;
    return;
  }
  if (nType == CShell::kWave) {
    delete static_cast<CShellWave*>(node.m_pValue);
    node.m_pValue = nullptr;
    return;
  }
  // Methods of a deleted instance run on without it; the instance's own
  // destructor gives its class's use back once the last holder lets go.
  if (nType == CShell::kInstance)
    for (CFrame* pFrame = GetTopFrame(shell); pFrame; pFrame = pFrame->GetCaller())
      if (pFrame->GetInstance() == node.m_pValue) pFrame->ForgetInstance();
  CShellServices::DeleteItemObject(shell, node);
}

void* CInterpreterServices::MakeTableFromMatrix(CShell& shell, const CNumMatrix& matrix) {
  return CShellTable::CShellTableFromMatrix(&shell, matrix, false, L"X", 0, 0).release();
}

void* CInterpreterServices::MakeFileNameTable(CShell& shell, const std::vector<std::wstring>& names) {
  auto pTable = std::make_unique<CShellTable>(&shell, 1, 0u, static_cast<int32_t>(names.size()) + 2, 10);
  for (const std::wstring& name : names) {
    int32_t nRow = 0;
    int nCode = 0;
    if (!pTable->AppendRows(nRow, 1) || !pTable->SetCellText(nRow, 0, name, &nCode)) return nullptr;
  }
  return pTable.release();
}
