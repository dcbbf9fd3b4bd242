#include <cwchar>

#include "shell/core/shell.h"
#include "shell/core/shell_services.h"
#include "shell/items/shell_item.h"
#include "shell/values/num_matrix.h"
#include "shell/values/number_text.h"

namespace {

struct TypeInfo {
  const wchar_t* m_pszName;
  const wchar_t* m_pszPrefix;
};

// By type code from 2 (TABLE); the numeric temporary has no type name.
constexpr TypeInfo kTypes[] = {
    {L"TABLE", L"T"},   {L"FILE", L"F"},      {L"MENU", L"M"},   {L"VALUE", L"V"}, {L"SPU", L"S"},
    {L"DISPLAY", L"D"}, {L"GRAPH", L"G"},     {L"WAVE", L"W"},   {L"INSTANCE", L"I"},
    {L"DDECONV", L"DDE"}, {L"IP", L"IP"},     {L"DCOM", L"DCOM"}, {nullptr, L"N"},
};
constexpr int kFirstType = 2;
constexpr int kLastType = 14;

bool IsSharedItemType(int nType) {
  return nType == CShell::kTable || nType == CShell::kFile || nType == CShell::kInstance ||
         nType == CShell::kDdeConv || nType == CShell::kIp || nType == CShell::kDcom;
}

}  // namespace

void CShellServices::DeleteItemObject(CShell& shell, SNamedNode& node) {
  int nType = static_cast<int>(node.m_nFlags & CShell::kTypeMask);
  if (nType == CShell::kNumericTemp)
    delete static_cast<CNumMatrix*>(node.m_pValue);
  else if (IsSharedItemType(nType) && node.m_pValue)
    ReleaseSharedItem(shell, node.m_pValue);
  node.m_pValue = nullptr;
}

void CShellServices::ReleaseSharedItem(CShell& shell, void* pItem) {
  auto* pShared = static_cast<CShellItem*>(pItem);
  pShared->Lock(&shell, false);
  if (!pShared->Release()) pShared->Unlock(false);
}

const wchar_t* CShell::GetTypeName(int nType) {
  return nType >= kFirstType && nType <= kLastType ? kTypes[nType - kFirstType].m_pszName : nullptr;
}

const wchar_t* CShell::GetTypePrefix(int nType) {
  return nType >= kFirstType && nType <= kLastType ? kTypes[nType - kFirstType].m_pszPrefix : nullptr;
}

SNamedNode* CShell::AddItem(const std::wstring& name, void* pItem, uint32_t nFlags) {
  if (name.empty() || m_items.FindKey(name)) return nullptr;
  nFlags = (nFlags & ~kDepthMask) | ((static_cast<uint32_t>(m_nDepth) << kDepthShift) & kDepthMask);
  SNamedNode* pNode = m_items.Add(name.c_str(), pItem, nFlags);
  if (pNode) NoteSweepCandidate(pNode);
  return pNode;
}

bool CShell::MakeUniqueItemName(const std::wstring* pProposed, std::wstring& name, int nType) {
  if (pProposed && *pProposed != L"*") {
    if (m_items.FindKey(*pProposed)) return false;
    name = *pProposed;
    return true;
  }
  const wchar_t* pszPrefix = GetTypePrefix(nType);
  if (!pszPrefix) return false;
  do {
    wchar_t buffer[32];
    swprintf(buffer, 32, L"%ls#%X", pszPrefix, m_naNameCounters[nType]++);
    name = buffer;
  } while (m_items.FindKey(name));
  return true;
}

SNamedNode* CShell::FindItemNode(std::wstring_view name, int nType) {
  SNamedNode* pNode = m_items.FindKey(name);
  if (pNode && nType != 0 && static_cast<int>(pNode->m_nFlags & kTypeMask) != nType) return nullptr;
  return pNode;
}

void* CShell::FindItem(std::wstring_view name, int nType) {
  SNamedNode* pNode = FindItemNode(name, nType);
  return pNode ? pNode->m_pValue : nullptr;
}

SNamedNode* CShell::FindItemByValue(const void* pItem, int nType) const {
  if (!pItem) return nullptr;
  for (SNamedNode* p = m_items.GetHead(); p; p = p->m_pNext)
    if (p->m_pValue == pItem && (nType == 0 || static_cast<int>(p->m_nFlags & kTypeMask) == nType)) return p;
  return nullptr;
}

bool CShell::AddNumericTemp(std::wstring& name, CNumMatrix* pMatrix) {
  if (!pMatrix || pMatrix->GetRows() < 1 || pMatrix->GetColumns() < 1) {
    delete pMatrix;
    return false;
  }
  if (!MakeUniqueItemName(nullptr, name, kNumericTemp) || !AddItem(name, pMatrix, kNumericTemp | kTemporaryFlag)) {
    delete pMatrix;
    return false;
  }
  return true;
}

bool CShell::AddNumericTempFromTable(std::wstring& name, const CTableNumberReader* pTable, int nRow, int nColumn) {
  auto* pMatrix = new CNumMatrix();
  pMatrix->SetFromTable(pTable, nRow, nColumn);
  return AddNumericTemp(name, pMatrix);
}

bool CShell::AddNumericTempFromValue(std::wstring& name, const CShellData* pValue, int nRow, int nColumn) {
  auto* pMatrix = new CNumMatrix();
  pMatrix->AssignFromValue(pValue, nRow, nColumn);
  return AddNumericTemp(name, pMatrix);
}

void CShell::NumericTempToText(SNamedNode* pNode, std::wstring& text) {
  text.clear();
  if (!pNode || (pNode->m_nFlags & kTypeMask) != kNumericTemp) return;
  const auto* pMatrix = static_cast<const CNumMatrix*>(pNode->m_pValue);
  if (pMatrix && pMatrix->GetRows() == 1 && pMatrix->GetColumns() == 1) {
    text = FormatNumber(pMatrix->GetAt(0, 0));
  } else if (pMatrix && pMatrix->GetRows() > 0 && pMatrix->GetColumns() > 0) {
    if (void* pTable = m_pServices->MakeTableFromMatrix(*this, *pMatrix)) {
      std::wstring name;
      MakeUniqueItemName(nullptr, name, kTable);
      if (AddItem(name, pTable, kTable | kTemporaryFlag)) text = name;
    }
  }
  DeleteItem(pNode);
}

void CShell::DeleteItem(SNamedNode* pNode, SNamedNode** ppNext) {
  if (ppNext) *ppNext = pNode ? pNode->m_pNext : nullptr;
  if (!pNode) return;
  m_pServices->DeleteItemObject(*this, *pNode);
  m_items.Remove(pNode);
}

CSPOut* CShell::FindOutPort(std::wstring_view text, bool* pSpu, int* pType) {
  if (pSpu) *pSpu = false;
  size_t nPoint = text.find(L'.');
  SNamedNode* pNode = m_items.FindKey(text.substr(0, nPoint));
  if (!pNode) return nullptr;
  int nType = static_cast<int>(pNode->m_nFlags & kTypeMask);
  if (pType) *pType = nType;
  if (nType == kValue) return m_pServices->GetOutPort(nType, pNode->m_pValue, {}, nullptr);
  if (nPoint == std::wstring_view::npos || (nType != kGraph && nType != kSpu)) return nullptr;
  bool bSpu = false;
  CSPOut* pPort = m_pServices->GetOutPort(nType, pNode->m_pValue, text.substr(nPoint + 1), &bSpu);
  if (pSpu) *pSpu = pPort && nType == kSpu;
  return pPort;
}

void CShell::ItemValueText(std::wstring_view name, std::wstring& text) {
  SNamedNode* pNode = m_items.FindKey(name);
  if (!pNode) {
    text += L'*';
    return;
  }
  int nType = static_cast<int>(pNode->m_nFlags & kTypeMask);
  std::wstring value;
  if (nType == kValue && m_pServices->GetValueText(pNode->m_pValue, value))
    text += value;
  else if (const wchar_t* pszName = GetTypeName(nType))
    text += pszName;
}

void CShell::ItemCountText(std::wstring_view name, std::wstring& text) {
  SNamedNode* pNode = m_items.FindKey(name);
  if (!pNode)
    text += L"-1";
  else
    text += m_pServices->GetCountText(static_cast<int>(pNode->m_nFlags & kTypeMask), pNode->m_pValue);
}

void CShell::GetItemAttribute(std::wstring_view name, const std::vector<std::wstring>& args, std::wstring& text) {
  SNamedNode* pNode = m_items.FindKey(name);
  if (args.empty() || !pNode) return;
  int nType = static_cast<int>(pNode->m_nFlags & kTypeMask);
  if (nType == kDcom || nType == kNumericTemp) return;
  m_pServices->GetAttribute(*this, nType, pNode->m_pValue, std::wstring(name), args, text);
}
