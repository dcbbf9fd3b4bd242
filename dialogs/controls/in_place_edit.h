#pragma once

#include <QLineEdit>

#include "dialogs/controls/cell_editor.h"

namespace dialogs {

// The text editor of a list cell: a one-line edit placed over the cell,
// starting with the whole text selected. It grows with its text and ends at
// Return, Tab, Shift+Tab or Escape (which drops the text), or when the focus
// leaves it.
class CInPlaceEdit final : public QLineEdit, public CCellEditor {
 public:
  CInPlaceEdit(QWidget* pList, ICellEditorOwner& owner, int row, int column, const std::wstring& text,
               uint32_t keyFlags);

  QWidget* Widget() override { return this; }
  std::wstring Text() const override { return text().toStdWString(); }

 protected:
  bool event(QEvent* pEvent) override;
  void keyPressEvent(QKeyEvent* pEvent) override;
  void keyReleaseEvent(QKeyEvent* pEvent) override;
  void focusOutEvent(QFocusEvent* pEvent) override;
};

}  // namespace dialogs
