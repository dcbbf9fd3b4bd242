#pragma once

#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace dialogs {

class CDialogControls;
class CSPCtrl;

// Whom a key of the display's thread is for.
enum class KeyTarget {
  kDialog,   // the dialog window itself or its owner display
  kControl,  // a control of the dialog (its class code tells which kind)
  kOther,    // any other window
};

// What the dialog does with a key: report it to the owning shell as
// m_nReported (the virtual-key code + 0x10000 with Ctrl + 0x20000 with
// Shift), keep it from its window, or switch the focus between dialog and
// graphs (Ctrl+Tab).
struct SKeyVerdict {
  bool m_bReport = false;
  bool m_bConsume = false;
  bool m_bToggleFocus = false;
  uint32_t m_nReported = 0;
  bool operator==(const SKeyVerdict&) const = default;
};

// The dialog's key rules. Edit fields let every key through but Ctrl+Enter;
// list boxes, list views and trees keep Backspace, Insert and Delete; F2 to
// F12 are kept from every control; Tab, Shift, Ctrl, the menu key and F1
// are never reported, nor Alt alone or with a key but not Ctrl.
SKeyVerdict FilterDialogKey(KeyTarget target, int classCode, int virtualKey, bool bCtrl, bool bShift, bool bAlt);

// Applies the rules to the key presses of the GUI thread: installed on the
// application, it judges the keys for the dialog, its owner and its
// controls (and their inner widgets) while they are enabled. A key that a
// control leaves stops at the dialog, as a control's keys do not reach the
// window behind the dialog. Return that the control does not take for
// itself (once reported as the rules say) presses the dialog's default
// button instead.
// A control's command on Return is sent as the key comes up, by the control
// it went down in only, wherever the focus went meanwhile: the filter notes
// that control at the press (the first of a repeated key) and watches the
// release. The X server's key repeat sends a release and a press at one
// time; Qt marks such a release as a repeat only when it sees the press
// already queued. So the release that would send the command waits a
// moment: a press of Return at its time makes it a repeat, and a held
// Return gives one command.
// Alt with a character but not Ctrl is the system's key: it types nothing
// into a field or a cell editor of the dialog (AltGr, which comes without
// Alt or with Ctrl as well, types).
class CDialogKeyFilter : public QObject {
 public:
  CDialogKeyFilter(const CDialogControls& controls, QWidget* pDialog, QWidget* pOwner,
                   std::function<void(uint32_t)> report, std::function<void()> toggleFocus,
                   std::function<void()> pressDefault);
  ~CDialogKeyFilter() override;

  // Whether the Return coming up in the control of that window id went down
  // in it as its command; true once per press.
  bool TakeReturnPress(int windowId);

 protected:
  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

 private:
  // The target of a key for that widget, with the control and its class
  // code; a key that the control keeps to itself is for none of the dialog's.
  KeyTarget TargetOf(QWidget* pWidget, int virtualKey, CSPCtrl*& pCtrl, int& classCode) const;
  // A Return coming up elsewhere than in the control it went down in: that
  // control's command all the same, unless another window has the key (a
  // box that the press opened) or the control is gone.
  void OnReturnReleased(const QWidget& receiver);
  // Keeps back a Return release that may be the first half of a repeat.
  void HoldRelease(const QKeyEvent& release, QWidget& receiver);
  // Whether the press is the second half of the release held back: that
  // release is dropped then.
  bool EndsHeldRelease(const QKeyEvent& press);
  // The release held back is a key stroke's end after all: it goes to its
  // window before whatever comes next.
  void DeliverHeldRelease();

  const CDialogControls& m_controls;
  QWidget* m_pDialog;
  QWidget* m_pOwner;
  std::function<void(uint32_t)> m_report;
  std::function<void()> m_toggleFocus;
  std::function<void()> m_pressDefault;
  // A key passed up to parents is judged once: the press seen last and the
  // parent it would go to next.
  const QEvent* m_pLastEvent = nullptr;
  const QObject* m_pNextParent = nullptr;
  // The window id of the control whose command the Return that is down
  // makes, 0 for none.
  int m_nReturnControl = 0;
  std::unique_ptr<QKeyEvent> m_pHeldRelease;
  QPointer<QWidget> m_pHeldReceiver;
  QTimer m_heldTimer;
  bool m_bDelivering = false;
};

}  // namespace dialogs
