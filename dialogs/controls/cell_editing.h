#pragma once

#include <QObject>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/controls/cell_editor.h"

class QAbstractItemView;

namespace dialogs {

// What a list learns of its cell editing: how an edit ended (with the new
// text, none when cancelled) and the keys its editors report.
class ICellEditHost {
 public:
  virtual ~ICellEditHost() = default;
  virtual void OnCellEditEnded(int row, int column, const std::optional<std::wstring>& text, CellEditEnd how) = 0;
  virtual void ReportCellKey(uint32_t key) = 0;
};

// The in-place editor of a list's cells: at most one is open. It ends
// through End alone, at once and whatever the window manager does with the
// focus: by its own keys, a click outside it, the list scrolling, a new
// editor, or the list's cancel.
class CCellEditing final : public QObject, private ICellEditorOwner {
 public:
  // Pixels: a narrower column opens no editor and shows no tip.
  static constexpr int kNarrowestColumn = 5;

  CCellEditing(QAbstractItemView& view, ICellEditHost& host);
  ~CCellEditing() override;

  bool IsEditing() const { return m_pEditor != nullptr; }
  CCellEditor* Editor() const { return m_pEditor; }
  // Opens a text editor, or a choice editor offering the values, over the
  // cell (the view's row and column), after ending an open one. False when
  // there is no such cell or its column is narrower than kNarrowestColumn.
  bool OpenText(int row, int column, const std::wstring& text, uint32_t keyFlags);
  bool OpenChoice(int row, int column, const std::vector<std::wstring>& values, bool editable,
                  const std::wstring& text, uint32_t keyFlags);
  // Ends the open editor; nothing without one.
  void End(CellEditEnd how);

 protected:
  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

 private:
  void EndCellEdit(CellEditEnd how) override { End(how); }
  void ReportCellKey(uint32_t key) override { m_host.ReportCellKey(key); }
  // The rectangle of the cell made visible, or an empty one.
  QRect PrepareCell(int row, int column);
  void Show(CCellEditor* pEditor, const QRect& rect);

  QAbstractItemView& m_view;
  ICellEditHost& m_host;
  CCellEditor* m_pEditor = nullptr;  // a child of the view's viewport
};

}  // namespace dialogs
