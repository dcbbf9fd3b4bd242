/*
 * Builds the popup menu anew at each Show from the script's items and one fixed entry, and sends
 * the chosen id through OnCommand to the matching hook.
 */
#include "display/graph_popup_menu.h"

#include <vector>

#include <QMenu>
#include <QWidget>

#include "display/menu_builder.h"

CGraphPopupMenu::CGraphPopupMenu(SHooks hooks) : m_hooks(std::move(hooks)) {}

CGraphPopupMenu::~CGraphPopupMenu() = default;

void CGraphPopupMenu::Show(platform::Point at) {
  QWidget* pParent = m_hooks.parent();
  if (!pParent) return;
  // Replacing the pointer deletes the previous menu; the member must own the new one because popup
  // returns while it still shows.
  m_pMenu = std::make_unique<QMenu>(pParent);
  const auto chosen = [this](uint32_t id) { OnCommand(id); };
  FillMenu(*m_pMenu, BuildMenuEntries(m_items.Items(), kFirstItemId), chosen);
  if (!m_items.IsEmpty()) m_pMenu->addSeparator();
  const std::vector<SMenuEntry> fixed{SMenuEntry{SMenuEntry::kItem, L"Copy/Print...", kCopyPrintId, true, false, {}}};
  FillMenu(*m_pMenu, fixed, chosen);
  if (at.x == -1 && at.y == -1) at = {pParent->width() / 2, pParent->height() / 2};
  m_pMenu->popup(pParent->mapToGlobal(QPoint(at.x, at.y)));
}

void CGraphPopupMenu::Close() { m_pMenu.reset(); }

void CGraphPopupMenu::OnCommand(uint32_t id) {
  if (id == kCopyPrintId) return m_hooks.copyOrPrint();
  // Ids map to indexes from 0: 0x8008 gives 0 and 0x806C gives 100; others are ignored.
  if (id >= kFirstItemId && id <= kLastItemId) m_hooks.itemChosen(id - kFirstItemId);
}
