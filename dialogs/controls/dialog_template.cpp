/*
 * Maps class codes to window class names and keeps the font and items of a dialog template. Items
 * sit in a std::list, so what AddItem and GetItem hand out stays valid as further items are added.
 */
#include "dialogs/controls/dialog_template.h"

#include <array>

namespace dialogs {

const wchar_t* GetDialogClassName(int classCode) {
  static constexpr std::array<const wchar_t*, 19> kNames = {
      L"BUTTON",           L"EDIT",
      L"STATIC",           L"LISTBOX",
      L"SCROLLBAR",        L"COMBOBOX",
      L"SysListView32",    L"SysTreeView32",
      L"ComboBoxEx32",     L"SysTabControl32",
      L"SysIPAddress32",   L"RichEdit20W",
      L"msctls_trackbar32", L"msctls_updown32",
      L"msctls_progress32", L"SysAnimate32",
      L"SysMonthCal32",    L"SysDateTimePick32",
      L"msctls_statusbar32"};
  // The 19 names cover 128 to 146, so kClassOther (147) yields an empty string, not null.
  if (classCode < 128 || classCode >= 128 + static_cast<int>(kNames.size())) return L"";
  return kNames[static_cast<size_t>(classCode - 128)];
}

void CDialogTemplate::SetFont(int pointSize, std::wstring faceName) {
  m_strFace = std::move(faceName);
  // Tests the member, since faceName has been moved from.
  m_nPointSize = m_strFace.empty() ? 0 : pointSize;
}

SDialogItem& CDialogTemplate::AddItem(SDialogItem item) { return m_items.emplace_back(std::move(item)); }

SDialogItem* CDialogTemplate::GetItem(int id) {
  return const_cast<SDialogItem*>(static_cast<const CDialogTemplate&>(*this).GetItem(id));
}

const SDialogItem* CDialogTemplate::GetItem(int id) const {
  // Needed before the cast below, which would turn -1 into 65535 and could match an item with that
  // id.
  if (id == -1) return nullptr;
  for (const SDialogItem& item : m_items)
    if (item.m_nId == static_cast<uint16_t>(id)) return &item;
  return nullptr;
}

}  // namespace dialogs
