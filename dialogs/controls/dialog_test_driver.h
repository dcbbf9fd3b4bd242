#pragma once

#include <QPoint>
#include <Qt>
#include <string>

class QWidget;

namespace dialogs {

class CDialogControls;

// Acts on a dialog's controls as a user would, with Qt's test functions:
// the control is named by its script index and gets real mouse and key
// events, so everything it reports follows. Each action is false when there
// is no such control (or nothing to act on).
class CDialogTestDriver {
 public:
  explicit CDialogTestDriver(const CDialogControls& controls) : m_controls(controls) {}

  // The control's widget, or null.
  QWidget* Widget(int index) const;
  // A left click at the centre, or at a point of the control (on whatever
  // part of it lies there).
  bool Click(int index) const;
  bool ClickAt(int index, QPoint point) const;
  // A click on the up (+1) or down (-1) arrow of a spin control.
  bool Step(int index, int direction) const;
  // Chooses a row of a combo box (from its opened list) or a list box.
  bool Select(int index, int row) const;
  bool DoubleClickRow(int index, int row) const;
  // The widget that takes the control's keys (the one it hands its focus to).
  QWidget* KeyReceiver(int index) const;
  // Types a text into the control, character by character.
  bool Type(int index, const std::wstring& text) const;
  bool PressKey(int index, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;
  // Chooses the n-th selectable item (from 0, submenus in list order) of the
  // popup menu that is open.
  static bool ChoosePopupItem(int n);

 private:
  const CDialogControls& m_controls;
};

}  // namespace dialogs
