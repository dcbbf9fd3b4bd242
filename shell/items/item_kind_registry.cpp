/*
 * Keeps the item kinds in an array indexed by type code. Names and prefixes go through Find, which
 * turns codes out of range or without a kind into null.
 */
#include "shell/items/item_kind_registry.h"

#include "shell/items/numeric_temp.h"

CItemKindRegistry::CItemKindRegistry() { Register(CNumericTemp::Kind()); }

CItemKindRegistry& CItemKindRegistry::Get() {
  static CItemKindRegistry registry;
  return registry;
}

void CItemKindRegistry::Register(const SItemKind& kind) {
  // A code outside 1 to 63 is dropped without notice.
  if (kind.m_nType > 0 && kind.m_nType < kTypeCount) m_kinds[static_cast<size_t>(kind.m_nType)] = kind;
}

const SItemKind* CItemKindRegistry::Find(int nType) const {
  if (nType <= 0 || nType >= kTypeCount) return nullptr;
  const SItemKind& kind = m_kinds[static_cast<size_t>(nType)];
  // A slot nobody filled still has type 0, which never equals an nType that passed the range
  // check.
  return kind.m_nType == nType ? &kind : nullptr;
}

const wchar_t* CItemKindRegistry::GetName(int nType) const {
  const SItemKind* pKind = Find(nType);
  return pKind ? pKind->m_pszName : nullptr;
}

const wchar_t* CItemKindRegistry::GetPrefix(int nType) const {
  const SItemKind* pKind = Find(nType);
  return pKind ? pKind->m_pszPrefix : nullptr;
}

std::vector<const wchar_t*> CItemKindRegistry::GetNamesFrom(int nFirstType) const {
  std::vector<const wchar_t*> names;
  // Ends at 64 at the latest, where Find gives none; a gap hides the named kinds after it.
  for (int nType = nFirstType; const wchar_t* pszName = GetName(nType); ++nType) names.push_back(pszName);
  return names;
}
