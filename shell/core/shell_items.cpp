/*
 * Adds, names, finds and removes the shell's items, which live in the keyed list m_items as nodes
 * carrying type, depth and state flags. New items pass through AddItemNode, which stamps type and
 * depth and files the node for the sweep that DeleteTemporaries runs. Numeric results enter as
 * temporaries under generated names, and NumericTempToText later turns them into text and deletes
 * them. The last methods append the text that ExpandItemReferences puts in place of a reference.
 */
#include <cwchar>
#include <memory>
#include <new>

#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/core/shell_services.h"
#include "shell/items/item_kind_registry.h"
#include "shell/items/numeric_temp.h"
#include "shell/values/num_matrix.h"
#include "shell/values/number_text.h"

namespace {

int TypeOf(const SItemNode* pNode) { return static_cast<int>(pNode->m_nFlags & CShell::kTypeMask); }

}  // namespace

// On nullptr the item was not taken over and still belongs to the caller, who must free it.
SItemNode* CShell::AddItem(const std::wstring& name, CItem* pItem, uint32_t nFlags) {
  if (!pItem || name.empty() || m_items.FindKey(name)) return nullptr;
  return AddItemNode(name, pItem, nFlags);
}

// The old node goes only once the new one stands, so a failed add leaves the old item in place.
// Deletion is by node, since both share the key.
SItemNode* CShell::ReplaceItem(SItemNode& old, CItem* pItem, uint32_t nFlags) {
  // The list takes a key twice, the newer first, for as long as both stand.
  SItemNode* pNode = pItem ? AddItemNode(std::wstring(old.GetKey()), pItem, nFlags) : nullptr;
  if (pNode) DeleteItem(&old);
  return pNode;
}

SItemNode* CShell::AddItemNode(const std::wstring& name, CItem* pItem, uint32_t nFlags) {
  // Type and depth bits passed by the caller are discarded: the type comes from the item, the
  // depth from m_nDepth. Masking the shifted depth keeps it out of the neighbouring flags.
  nFlags = (nFlags & ~(kDepthMask | kTypeMask)) | (static_cast<uint32_t>(pItem->GetTypeCode()) & kTypeMask) |
           ((static_cast<uint32_t>(m_nDepth) << kDepthShift) & kDepthMask);
  SItemNode* pNode = m_items.Add(name.c_str(), pItem, nFlags);
  if (!pNode) return nullptr;
  // An item the sweep cannot find would outlive its statement: without
  // the memory to file it, it is not added.
  try {
    FileForSweep(pNode);
  } catch (const std::bad_alloc&) {
    // Remove only unlinks the node; the item survives for the caller to free.
    m_items.Remove(pNode);
    return nullptr;
  }
  return pNode;
}

// A null or "*" proposal asks for a generated name; any other is accepted only if free. The name
// is not reserved until an item is added under it.
bool CShell::MakeUniqueItemName(const std::wstring* pProposed, std::wstring& name, int nType) {
  if (pProposed && *pProposed != L"*") {
    if (m_items.FindKey(*pProposed)) return false;
    name = *pProposed;
    return true;
  }
  const wchar_t* pszPrefix = CItemKindRegistry::Get().GetPrefix(nType);
  // This also stops a type without a prefix before it indexes m_naNameCounters.
  if (!pszPrefix) return false;
  do {
    wchar_t buffer[32];
    // The counter is written in hex, so 26 ends the name in "#1A". It advances on each try, which
    // moves the loop past names already taken.
    swprintf(buffer, 32, L"%ls#%X", pszPrefix, m_naNameCounters[nType]++);
    name = buffer;
  } while (m_items.FindKey(name));
  return true;
}

// Type 0 matches any item; a name found with another type counts as not found.
SItemNode* CShell::FindItemNode(std::wstring_view name, int nType) {
  SItemNode* pNode = m_items.FindKey(name);
  if (pNode && nType != 0 && TypeOf(pNode) != nType) return nullptr;
  return pNode;
}

CItem* CShell::FindItem(std::wstring_view name, int nType) {
  SItemNode* pNode = FindItemNode(name, nType);
  return pNode ? pNode->m_pValue : nullptr;
}

SItemNode* CShell::FindItemByValue(const CItem* pItem, int nType) const {
  if (!pItem) return nullptr;
  for (SItemNode* p = m_items.GetHead(); p; p = p->m_pNext)
    if (p->m_pValue == pItem && (nType == 0 || TypeOf(p) == nType)) return p;
  return nullptr;
}

bool CShell::AddNumericTemp(std::wstring& name, CNumMatrix matrix) {
  if (matrix.GetRows() < 1 || matrix.GetColumns() < 1) return false;
  if (!MakeUniqueItemName(nullptr, name, kNumericTemp)) return false;
  auto pTemp = std::make_unique<CNumericTemp>(std::move(matrix));
  // A temporary memory cannot hold fails the statement, as its matrix
  // would have: no reader takes it for an empty value.
  if (!AddItem(name, pTemp.get(), kTemporaryFlag)) throw std::bad_alloc();
  // The list holds the item now; releasing earlier would leak it when AddItem fails and the
  // exception is thrown.
  pTemp.release();
  return true;
}

bool CShell::AddNumericTempFromTable(std::wstring& name, const CTableNumberReader* pTable, int nRow, int nColumn) {
  CNumMatrix matrix;
  matrix.SetFromTable(pTable, nRow, nColumn);
  return AddNumericTemp(name, std::move(matrix));
}

bool CShell::AddNumericTempFromValue(std::wstring& name, const CShellData* pValue, int nRow, int nColumn) {
  CNumMatrix matrix;
  matrix.AssignFromValue(pValue, nRow, nColumn);
  return AddNumericTemp(name, std::move(matrix));
}

// Uses up the temporary: a 1x1 matrix becomes its number, a larger one a temporary table whose
// name is the text. A node of another kind is left alone, with empty text and code 0.
int32_t CShell::NumericTempToText(SItemNode* pNode, std::wstring& text) {
  text.clear();
  CNumericTemp* pTemp = ItemAs<CNumericTemp>(pNode);
  if (!pTemp) return 0;
  const CNumMatrix& matrix = pTemp->GetMatrix();
  int32_t code = 0;
  if (matrix.GetRows() == 1 && matrix.GetColumns() == 1) {
    text = FormatNumber(matrix.GetAt(0, 0));
  } else if (matrix.GetRows() > 0 && matrix.GetColumns() > 0) {
    if (CItem* pTable = m_pServices->MakeTableFromMatrix(*this, matrix)) {
      std::wstring name;
      MakeUniqueItemName(nullptr, name, kTable);
      if (AddItem(name, pTable, kTemporaryFlag))
        text = name;
      else
        pTable->Destroy(*this);
    } else {
      code = rc::kOutOfMemory;
    }
  }
  // This must come last, as matrix refers into the item. The caller's pNode is invalid afterwards,
  // even when an error code is returned.
  DeleteItem(pNode);
  return code;
}

// Unlike DeleteItemNode, this ignores the hold and protected flags and calls neither CheckDeletion
// nor Finish.
void CShell::DeleteItem(SItemNode* pNode, SItemNode** ppNext) {
  if (ppNext) *ppNext = pNode ? pNode->m_pNext : nullptr;
  if (!pNode) return;
  // Unfiling reads the node's flags to find its place, so it has to precede the removal.
  UnfileForSweep(pNode);
  CItem* pItem = m_items.Remove(pNode);
  if (pItem) pItem->Destroy(*this);
}

// Splits at the first point: "A.B.C" asks item A for port "B.C". Without a point the item gets a
// null port name, whereas "A." passes an empty one.
CSPOut* CShell::FindOutPort(std::wstring_view text, bool* pSpu, int* pType) {
  if (pSpu) *pSpu = false;
  size_t nPoint = text.find(L'.');
  SItemNode* pNode = m_items.FindKey(text.substr(0, nPoint));
  if (!pNode) return nullptr;
  if (pType) *pType = TypeOf(pNode);
  std::wstring_view port = nPoint == std::wstring_view::npos ? std::wstring_view() : text.substr(nPoint + 1);
  bool bSpu = false;
  CSPOut* pPort = pNode->m_pValue->GetOutPort(nPoint == std::wstring_view::npos ? nullptr : &port, &bSpu);
  if (pSpu) *pSpu = pPort && bSpu;
  return pPort;
}

// Appends "*" for an unknown item, and the name of its kind for one that has no value text.
void CShell::ItemValueText(std::wstring_view name, std::wstring& text) {
  SItemNode* pNode = m_items.FindKey(name);
  if (!pNode) {
    text += L'*';
    return;
  }
  std::wstring value;
  if (pNode->m_pValue->GetValueText(value))
    text += value;
  else if (const wchar_t* pszName = CItemKindRegistry::Get().GetName(TypeOf(pNode)))
    text += pszName;
}

void CShell::ItemCountText(std::wstring_view name, std::wstring& text) {
  SItemNode* pNode = m_items.FindKey(name);
  if (!pNode)
    text += L"-1";
  else
    text += pNode->m_pValue->GetCountText();
}

// An unknown item or an empty argument list appends nothing, so the reference vanishes from the
// expanded text.
void CShell::GetItemAttribute(std::wstring_view name, const std::vector<std::wstring>& args, std::wstring& text) {
  SItemNode* pNode = m_items.FindKey(name);
  if (args.empty() || !pNode) return;
  pNode->m_pValue->AppendAttribute(*this, args, text);
}
