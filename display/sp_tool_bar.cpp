/*
 * Adds script buttons as actions that carry their command number as data, which FindButton later
 * compares and a click hands to the caller's callback.
 */
#include "display/sp_tool_bar.h"

#include <QAction>

#include "display/display_icons.h"
#include "shell/core/tool_buttons.h"

CSPToolBar::CSPToolBar(int id, const QString& name, QWidget* pParent) : QToolBar(name, pParent), m_nId(id) {
  setObjectName(name);
  setIconSize(QSize(20, 20));
}

bool CSPToolBar::AddButton(int command, const std::function<void(int)>& clicked) {
  const QIcon icon = ToolButtonIcon(command);
  ToolButtonRecord record;
  record.m_nId = static_cast<uint32_t>(command);
  // Picture and resource fields are both needed before an action is added, so a refused command
  // leaves the toolbar unchanged.
  if (icon.isNull() || !LoadResourceFields(record)) return false;
  QAction* pAction = addAction(icon, QString());
  pAction->setToolTip(QString::fromStdWString(record.m_strTooltip));
  pAction->setData(command);
  connect(pAction, &QAction::triggered, this, [clicked, command] { clicked(command); });
  return true;
}

QAction* CSPToolBar::FindButton(int command) const {
  for (QAction* pAction : actions()) {
    // A separator's empty data would read as 0, so separators are passed over.
    if (!pAction->isSeparator() && pAction->data().toInt() == command) return pAction;
  }
  return nullptr;
}
