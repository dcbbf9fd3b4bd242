/*
 * Stores popups in a vector whose positions serve as popup indexes, and splits or builds the
 * script codes made of popup and item. Definition and lookup go by name. State changes and menu
 * building go by number, so an entry must keep its place while others are added.
 */
#include "dialogs/dialog_popups.h"

#include <cwctype>

namespace {

bool SameName(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towupper(a[i]) != std::towupper(b[i])) return false;
  return true;
}

}  // namespace

bool CDialogPopups::Define(const std::wstring& name, const std::vector<std::wstring>& items) {
  if (name.empty() || items.empty()) return false;
  const int32_t nIndex = Find(name);
  if (nIndex >= 0) {
    // Only the items change: the stored name keeps its first spelling and the index stays, so the
    // popup part of the codes holds.
    m_popups[static_cast<size_t>(nIndex)].m_items.Replace(items);
  } else {
    m_popups.push_back({name, {}});
    m_popups.back().m_items.Replace(items);
  }
  return true;
}

int32_t CDialogPopups::Find(const std::wstring& name) const {
  if (name.empty()) return -1;
  for (size_t i = 0; i < m_popups.size(); ++i)
    if (SameName(m_popups[i].m_strName, name)) return static_cast<int32_t>(i);
  return -1;
}

bool CDialogPopups::SetItemState(int32_t code, int32_t enable, int32_t check) {
  if (code < 0) return false;
  // Code 203 is popup 2, item 3.
  const size_t nPopup = static_cast<size_t>(code / 100);
  if (nPopup >= m_popups.size()) return false;
  return m_popups[nPopup].m_items.SetItemState(code % 100, enable, check);
}

std::vector<SMenuEntry> CDialogPopups::Entries(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_popups.size()) return {};
  return BuildMenuEntries(m_popups[static_cast<size_t>(index)].m_items.Items(), kFirstCommand);
}

int32_t CDialogPopups::CodeOf(int32_t index, uint32_t id) {
  if (index < 0 || id < kFirstCommand || id > kLastCommand) return -1;
  return index * 100 + static_cast<int32_t>(id - kFirstCommand);
}
