/*
 * Keeps a script's flat list of menu items and builds the nested menu from it. SetItemState and
 * BuildMenuEntries count selectable items by the same rule, so that item n is the entry with id
 * firstId + n.
 */
#include "display_items/menu_items.h"

namespace {

// Must agree with the branches of BuildMenuEntries, or states would reach the wrong entry.
bool IsSelectable(const std::wstring& text) { return text != L"*" && text != L"<" && !text.starts_with(L'>'); }

SMenuEntry MakeEntry(SMenuEntry::Kind kind, std::wstring text, uint32_t id, bool enabled, bool checked) {
  SMenuEntry entry;
  entry.m_kind = kind;
  entry.m_strText = std::move(text);
  entry.m_nId = id;
  entry.m_bEnabled = enabled;
  entry.m_bChecked = checked;
  return entry;
}

}  // namespace

void CMenuItemList::Replace(const std::optional<std::vector<std::wstring>>& texts) {
  m_items.clear();
  if (!texts) return;
  m_items.reserve(texts->size());
  for (const std::wstring& text : *texts) m_items.push_back({text, 1, 0});
}

bool CMenuItemList::SetItemState(int32_t item, int32_t enable, int32_t check) {
  int32_t nNumber = 0;
  for (SMenuItemInfo& info : m_items) {
    if (!IsSelectable(info.m_strText)) continue;
    // Each selectable item raises the number, matching or not; a negative item matches none.
    if (nNumber++ != item) continue;
    if (enable != -1) info.m_nEnable = enable;
    if (check != -1) info.m_nCheck = check;
    return true;
  }
  return false;
}

std::vector<SMenuEntry> BuildMenuEntries(std::span<const SMenuItemInfo> items, uint32_t firstId) {
  std::vector<SMenuEntry> root;
  // The pointers stay valid because only the innermost open menu grows: a parent's vector gets no
  // new entry until its submenu has left the stack.
  std::vector<std::vector<SMenuEntry>*> open{&root};  // the current menu and its parents
  uint32_t nId = firstId;
  for (const SMenuItemInfo& info : items) {
    std::vector<SMenuEntry>& current = *open.back();
    if (info.m_strText == L"*") {
      current.push_back(MakeEntry(SMenuEntry::kSeparator, L"", 0, true, false));
    } else if (info.m_strText == L"<") {
      // The root is never popped, so open.back() always exists.
      if (open.size() > 1) open.pop_back();
    } else if (info.m_strText.starts_with(L'>')) {
      current.push_back(MakeEntry(SMenuEntry::kSubmenu, info.m_strText.substr(1), 0, true, false));
      open.push_back(&current.back().m_children);
    } else {
      current.push_back(MakeEntry(SMenuEntry::kItem, info.m_strText, nId++, info.m_nEnable != 0, info.m_nCheck != 0));
    }
  }
  return root;
}
