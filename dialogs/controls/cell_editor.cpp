/*
 * Holds what the cell editors share: it turns keys and focus changes into calls on the owner, and
 * widens the editor as its text grows. An ending is only asked for here; the owner reads the text
 * and lets the widget go.
 */
#include "dialogs/controls/cell_editor.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>

#include "platform/ui/virtual_keys.h"

namespace dialogs {

bool CCellEditor::Holds(const QWidget* pWidget) {
  // A null widget, as when nothing in the application has the focus, counts as outside.
  for (const QWidget* p = pWidget; p; p = p->parentWidget())
    if (p == Widget()) return true;
  return false;
}

bool CCellEditor::EndOnKey(const QKeyEvent& event) {
  if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  switch (event.key()) {
    case Qt::Key_Backtab: m_owner.EndCellEdit(CellEditEnd::kBackTab); return true;
    case Qt::Key_Tab:
      // Shift+Tab may arrive as Key_Backtab or as Key_Tab with Shift; both end the edit the same
      // way.
      m_owner.EndCellEdit(event.modifiers() & Qt::ShiftModifier ? CellEditEnd::kBackTab : CellEditEnd::kTab);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: m_owner.EndCellEdit(CellEditEnd::kNormal); return true;
    case Qt::Key_Escape: m_owner.EndCellEdit(CellEditEnd::kCancel); return true;
    default: return false;
  }
}

void CCellEditor::ReportRelease(const QKeyEvent& event) {
  // A held key can send releases while it repeats; skipping them leaves one report, for the real
  // release.
  if (event.isAutoRepeat()) return;
  const Qt::KeyboardModifiers mods = event.modifiers();
  const int vk = platform::VirtualKeyOf(event.key(), mods);
  if (vk == 0) return;
  if (const auto report = CellEditorKeyReport(m_nKeyFlags, vk, mods & Qt::ControlModifier, mods & Qt::AltModifier,
                                              mods & Qt::ShiftModifier))
    m_owner.ReportCellKey(*report);
}

void CCellEditor::GrowTo(const QString& text) {
  QWidget* pEditor = Widget();
  QWidget* pList = pEditor->parentWidget();
  if (!pList) return;
  const int nWanted = QFontMetrics(pList->font()).horizontalAdvance(text) + 5;
  if (nWanted <= pEditor->width()) return;
  const QRect r = pEditor->geometry();
  // At left 80 in a list 200 wide, a wanted width of 155 becomes 120. The outer maximum keeps an
  // editor that already passes the edge from shrinking.
  pEditor->setGeometry(r.left(), r.top(), std::max(r.width(), std::min(nWanted, pList->width() - r.left())),
                       r.height());
}

void CCellEditor::EndOnFocusLoss() {
  // A focus that stays inside (the drop-down list of a choice) goes on.
  if (!Holds(QApplication::focusWidget())) m_owner.EndCellEdit(CellEditEnd::kNormal);
}

}  // namespace dialogs
