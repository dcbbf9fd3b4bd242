#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A script-defined menu item: "*" a separator, ">" + title opens a submenu,
// "<" closes it, anything else is selectable. Selectable items are numbered
// from 0 in list order; the markers do not count.
struct SMenuItemInfo {
  std::wstring m_strText;
  int32_t m_nEnable = 1;
  int32_t m_nCheck = 0;
};

// The entries of a menu built from such a list.
struct SMenuEntry {
  enum Kind { kItem, kSeparator, kSubmenu };
  Kind m_kind = kItem;
  std::wstring m_strText;
  uint32_t m_nId = 0;  // items: the first id + the item's number
  bool m_bEnabled = true;
  bool m_bChecked = false;
  std::vector<SMenuEntry> m_children;  // submenus
};

// The script's items of a popup menu (graphs, displays, dialogs).
class CMenuItemList {
 public:
  // The texts as new items, enabled and unchecked; none empties the list.
  void Replace(const std::optional<std::vector<std::wstring>>& texts);
  // Sets the states of selectable item `item` (-1 keeps a state); false when
  // there is no such item.
  bool SetItemState(int32_t item, int32_t enable, int32_t check);
  std::span<const SMenuItemInfo> Items() const { return m_items; }
  bool IsEmpty() const { return m_items.empty(); }

 private:
  std::vector<SMenuItemInfo> m_items;
};

// The menu tree of the items; selectable item n gets the id firstId + n. A
// "<" without an open submenu is ignored, an unclosed submenu ends with the list.
std::vector<SMenuEntry> BuildMenuEntries(std::span<const SMenuItemInfo> items, uint32_t firstId);
