#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display_items/menu_items.h"

// A dialog's named popup menus. A popup's index is its place in order of
// first definition; a chosen item reaches the script as popup index x 100
// + item number.
class CDialogPopups {
 public:
  // The first command id of a shown popup; ids up to kLastCommand report.
  static constexpr uint32_t kFirstCommand = 3000;
  static constexpr uint32_t kLastCommand = 3100;

  // A popup of that name (ignoring case) gets the items anew, else a new one
  // is added; false for an empty name or no items.
  bool Define(const std::wstring& name, const std::vector<std::wstring>& items);
  // The index of the popup of that name (ignoring case), -1 for none.
  int32_t Find(const std::wstring& name) const;
  // Code: popup x 100 + item; -1 keeps a state. False when there is no such item.
  bool SetItemState(int32_t code, int32_t enable, int32_t check);
  void Clear() { m_popups.clear(); }
  // The menu of popup `index`; empty when there is none or it has no items.
  std::vector<SMenuEntry> Entries(int32_t index) const;
  // The script's code of command id `id` of popup `index`; -1 for ids that
  // cannot be reported.
  static int32_t CodeOf(int32_t index, uint32_t id);

 private:
  struct SPopup {
    std::wstring m_strName;
    CMenuItemList m_items;
  };
  std::vector<SPopup> m_popups;
};
