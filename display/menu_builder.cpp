/*
 * Turns a tree of menu entries into Qt actions and submenus, calling itself for the children of a
 * submenu, so that one callback serves each depth.
 */
#include "display/menu_builder.h"

#include <QMenu>
#include <QString>

void FillMenu(QMenu& menu, std::span<const SMenuEntry> entries, const std::function<void(uint32_t)>& chosen) {
  for (const SMenuEntry& entry : entries) {
    const QString text = QString::fromStdWString(entry.m_strText);
    switch (entry.m_kind) {
      case SMenuEntry::kSeparator:
        menu.addSeparator();
        break;
      case SMenuEntry::kSubmenu:
        FillMenu(*menu.addMenu(text), entry.m_children, chosen);
        break;
      case SMenuEntry::kItem: {
        QAction* action = menu.addAction(text);
        action->setEnabled(entry.m_bEnabled);
        // Checkable comes first: Qt ignores setChecked on an action that is not checkable.
        action->setCheckable(entry.m_bChecked);
        action->setChecked(entry.m_bChecked);
        const uint32_t nId = entry.m_nId;
        // The lambda holds its own copies of callback and id, so the entries may go before the
        // menu does.
        QObject::connect(action, &QAction::triggered, &menu, [chosen, nId] { chosen(nId); });
        break;
      }
    }
  }
}
