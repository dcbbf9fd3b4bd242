#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <vector>

#include "dialogs/controls/sp_ctrl.h"

namespace dialogs {

// A push button: "1" shows it pushed; a click, or Return while it has the
// focus, is a command.
class CSPPushButton : public QPushButton, public CSPCtrl {
 public:
  CSPPushButton(IControlHost& host, int windowId, std::wstring variable, const std::wstring& text, bool bDefault);
  int Put() override;
  int Get() override;
  QWidget* GetWnd() override { return this; }
  bool TakesReturn() const override { return true; }
  // A picture in place of the text; a null image shows the text again.
  void SetBitmap(const QImage& image);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool m_bPushed = false;
  QString m_strText;  // shown again when the picture goes
};

// A check box, two- or three-state: "0", "1" and "2" (three-state only)
// clear, mark or make it indeterminate; a click is an update.
class CSPCheckBox : public QCheckBox, public CSPCtrl {
 public:
  CSPCheckBox(IControlHost& host, int windowId, std::wstring variable, const std::wstring& text, bool bThreeState,
              bool bTextLeft);
  int Put() override;
  int Get() override;
  QWidget* GetWnd() override { return this; }
};

// A radio button. The bound one (with a variable) heads a group: itself and
// the radio buttons added after it, labels skipped, up to another control
// or the next bound radio button. Only the head transfers: the number of
// the marked button, from 0. A click marks the button alone in its group
// and is a command of the head; a button of no group reports nothing. The
// arrow keys go round the group's buttons that can take the focus as
// clicks do, and Tab enters the group at its marked button.
class CSPRadioButton : public QRadioButton, public CSPCtrl {
 public:
  CSPRadioButton(IControlHost& host, int windowId, std::wstring variable);
  int Put() override;
  int Get() override;
  QWidget* GetWnd() override { return this; }

  bool IsGroupHead() const { return !GetVariable().empty(); }
  // Makes the button a member of the head's group (the head joins its own).
  void JoinGroup(CSPRadioButton& head);
  const std::vector<CSPRadioButton*>& Members() const { return m_members; }
  bool InGroup() const { return m_pHead != nullptr; }
  // Whether Tab stops here: the group's marked button where it can take the
  // focus, else the group's first button that can.
  bool IsGroupTabStop() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnClicked();
  // The group's next button that is shown and enabled, round past its ends;
  // this one when there is no other.
  CSPRadioButton* NextInGroup(bool backwards);
  // Of the head: the first marked button of its group, or the end.
  std::vector<CSPRadioButton*>::const_iterator FirstMarked() const;
  // Of the head: where Tab stops in its group; null when no button can
  // take the focus.
  const CSPRadioButton* GroupTabStop() const;

  CSPRadioButton* m_pHead = nullptr;
  std::vector<CSPRadioButton*> m_members;  // of the head only
};

// A frame with a title around other controls, beneath them; no value.
class CSPGroupBox : public QGroupBox, public CSPCtrl {
 public:
  CSPGroupBox(IControlHost& host, int windowId, const std::wstring& text);
  QWidget* GetWnd() override { return this; }
};

}  // namespace dialogs
