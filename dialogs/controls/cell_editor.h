#pragma once

#include <cstdint>
#include <string>

#include "dialogs/controls/cell_edit_rules.h"

class QKeyEvent;
class QString;
class QWidget;

namespace dialogs {

// Whom an in-place editor answers to: the list's cell editing, which ends
// it and hands its released keys on.
class ICellEditorOwner {
 public:
  virtual ~ICellEditorOwner() = default;
  // The one way an open editor ends; the owner takes its text and lets it go.
  virtual void EndCellEdit(CellEditEnd how) = 0;
  virtual void ReportCellKey(uint32_t key) = 0;
};

// What the text and the choice editor share: the cell they edit, the keys
// that end editing and the key classes they report as keys are released.
class CCellEditor {
 public:
  CCellEditor(ICellEditorOwner& owner, int row, int column, uint32_t keyFlags)
      : m_owner(owner), m_nRow(row), m_nColumn(column), m_nKeyFlags(keyFlags) {}
  virtual ~CCellEditor() = default;
  CCellEditor(const CCellEditor&) = delete;
  CCellEditor& operator=(const CCellEditor&) = delete;

  int Row() const { return m_nRow; }
  int Column() const { return m_nColumn; }
  virtual QWidget* Widget() = 0;
  virtual std::wstring Text() const = 0;
  // Whether the widget is the editor or a part of it (a drop-down list too).
  bool Holds(const QWidget* pWidget);

 protected:
  // Return, Tab, Shift+Tab and Escape end editing at once: true for them.
  bool EndOnKey(const QKeyEvent& event);
  void ReportRelease(const QKeyEvent& event);
  // Widens the editor to show the text (with the list's font), up to the
  // right edge of the list's client area.
  void GrowTo(const QString& text);
  // A loss of the focus to a window outside the editor ends it.
  void EndOnFocusLoss();

 private:
  ICellEditorOwner& m_owner;
  int m_nRow, m_nColumn;
  uint32_t m_nKeyFlags;
};

}  // namespace dialogs
