#pragma once

#include <QToolBar>
#include <functional>

class QAction;

// A toolbar a script builds: its number and buttons with commands
// 4001-4099, each drawn with its own picture and tooltip.
class CSPToolBar : public QToolBar {
 public:
  CSPToolBar(int id, const QString& name, QWidget* pParent);

  int Id() const { return m_nId; }
  // Adds the command's button; false when it has no picture.
  bool AddButton(int command, const std::function<void(int)>& clicked);
  QAction* FindButton(int command) const;

 private:
  int m_nId;
};
