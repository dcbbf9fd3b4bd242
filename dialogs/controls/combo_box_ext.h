#pragma once

#include <QComboBox>
#include <vector>

#include "dialogs/controls/cell_editor.h"

namespace dialogs {

// The choice editor of a list cell: a combo box over the cell offering the
// column's values. With an editable choice any text may be typed (and a
// cell text that is no value joins the values); otherwise only a value can
// be chosen. It ends like the text editor.
class CComboBoxExt final : public QComboBox, public CCellEditor {
 public:
  CComboBoxExt(QWidget* pList, ICellEditorOwner& owner, int row, int column, uint32_t keyFlags,
               const std::vector<std::wstring>& values, bool editable, const std::wstring& text);

  QWidget* Widget() override { return this; }
  std::wstring Text() const override { return currentText().toStdWString(); }

 protected:
  bool event(QEvent* pEvent) override;
  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
  void keyReleaseEvent(QKeyEvent* pEvent) override;
  void focusOutEvent(QFocusEvent* pEvent) override;
};

}  // namespace dialogs
