#include "dialogs/controls/dialog_key_filter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <utility>

#include "dialogs/controls/cell_editor.h"
#include "dialogs/controls/dialog_controls.h"
#include "platform/draw/virtual_keys.h"
#include "platform/ui/virtual_keys.h"

namespace dialogs {

namespace {
constexpr int kVkApps = 0x5D;
constexpr int kVkF12 = 0x7B;
// How long a Return release waits for a press at its time: the X server
// sends the two together, only the queues on this side part them.
constexpr int kRepeatPressWaitMs = 20;

// Alt with a character to type, without Ctrl.
bool IsSystemCharacter(const QKeyEvent& key) {
  const Qt::KeyboardModifiers mods = key.modifiers();
  const QString text = key.text();
  return (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) && !text.isEmpty() && text.front().isPrint();
}
}  // namespace

SKeyVerdict FilterDialogKey(KeyTarget target, int classCode, int vk, bool bCtrl, bool bShift, bool bAlt) {
  using namespace platform;
  if (bCtrl && vk == VK_TAB) return {false, true, true, 0};
  if (vk == VK_TAB || vk == VK_SHIFT || vk == VK_CONTROL || vk == kVkApps || vk == VK_F1) return {};
  // Alt alone, and Alt with a key but not Ctrl, are the system's (Alt+Down
  // opens a combo box's list): never reported; kept from the display behind
  // a dialog, which would report them, left to a control.
  if (!bCtrl && (bAlt || vk == VK_MENU)) return {false, target == KeyTarget::kDialog, false, 0};
  const uint32_t reported = static_cast<uint32_t>(vk) + (bCtrl ? 0x10000u : 0u) + (bShift ? 0x20000u : 0u);
  const SKeyVerdict reportAndKeep{true, true, false, reported};
  const SKeyVerdict reportOnly{true, false, false, reported};
  switch (target) {
    case KeyTarget::kDialog: return reportAndKeep;
    case KeyTarget::kOther: return {};
    case KeyTarget::kControl: break;
  }
  if (classCode == kClassEdit) return bCtrl && vk == VK_RETURN ? reportAndKeep : SKeyVerdict{};
  if (bCtrl) return bAlt ? SKeyVerdict{} : reportOnly;
  if (vk == VK_BACK || vk == VK_INSERT || vk == VK_DELETE) {
    const bool bList = classCode == kClassListBox || classCode == kClassListView || classCode == kClassTreeView;
    return bList ? reportAndKeep : SKeyVerdict{};
  }
  if (vk == VK_RETURN) return classCode == kClassButton ? SKeyVerdict{} : reportOnly;
  if (vk >= VK_F2 && vk <= kVkF12) return reportAndKeep;
  return reportOnly;
}

CDialogKeyFilter::CDialogKeyFilter(const CDialogControls& controls, QWidget* pDialog, QWidget* pOwner,
                                   std::function<void(uint32_t)> report, std::function<void()> toggleFocus,
                                   std::function<void()> pressDefault)
    : m_controls(controls),
      m_pDialog(pDialog),
      m_pOwner(pOwner),
      m_report(std::move(report)),
      m_toggleFocus(std::move(toggleFocus)),
      m_pressDefault(std::move(pressDefault)) {
  m_heldTimer.setSingleShot(true);
  m_heldTimer.setInterval(kRepeatPressWaitMs);
  connect(&m_heldTimer, &QTimer::timeout, this, [this] { DeliverHeldRelease(); });
  qApp->installEventFilter(this);
}

CDialogKeyFilter::~CDialogKeyFilter() { qApp->removeEventFilter(this); }

KeyTarget CDialogKeyFilter::TargetOf(QWidget* pWidget, int virtualKey, CSPCtrl*& pCtrl, int& classCode) const {
  if (pWidget == m_pDialog || (m_pOwner && pWidget == m_pOwner)) return KeyTarget::kDialog;
  for (QWidget* p = pWidget; p && p != m_pDialog; p = p->parentWidget()) {
    // A cell's editor keeps every key it is typed (Delete and Ctrl+C too).
    if (dynamic_cast<CCellEditor*>(p)) return KeyTarget::kOther;
    m_controls.ForEach([&](const SDialogItem& item, CSPCtrl& ctrl) {
      if (!pCtrl && ctrl.GetWnd() == p) {
        classCode = m_controls.GetCtrlClass(item.m_nId);
        pCtrl = &ctrl;
      }
    });
    if (pCtrl) return pCtrl->KeepsKey(*pWidget, virtualKey) ? KeyTarget::kOther : KeyTarget::kControl;
  }
  return KeyTarget::kOther;
}

bool CDialogKeyFilter::TakeReturnPress(int windowId) {
  if (windowId == 0 || windowId != m_nReturnControl) return false;
  m_nReturnControl = 0;
  return true;
}

void CDialogKeyFilter::OnReturnReleased(const QWidget& receiver) {
  CSPCtrl* pCtrl = m_controls.GetCtrl(m_nReturnControl);
  const QWidget* pWnd = pCtrl ? pCtrl->GetWnd() : nullptr;
  // Up in the control itself: the control sends its command once it has
  // reported the release as it reports every key's.
  if (pWnd && (pWnd == &receiver || pWnd->isAncestorOf(&receiver))) return;
  m_nReturnControl = 0;
  if (pWnd && receiver.window() == pWnd->window()) pCtrl->SendCommand();
}

void CDialogKeyFilter::HoldRelease(const QKeyEvent& release, QWidget& receiver) {
  m_pHeldRelease.reset(release.clone());
  m_pHeldReceiver = &receiver;
  m_heldTimer.start();
}

bool CDialogKeyFilter::EndsHeldRelease(const QKeyEvent& press) {
  if (press.isAutoRepeat() || press.key() != m_pHeldRelease->key() ||
      press.timestamp() != m_pHeldRelease->timestamp())
    return false;
  m_heldTimer.stop();
  m_pHeldRelease.reset();
  m_pHeldReceiver = nullptr;
  return true;
}

void CDialogKeyFilter::DeliverHeldRelease() {
  m_heldTimer.stop();
  const std::unique_ptr<QKeyEvent> pRelease = std::move(m_pHeldRelease);
  const QPointer<QWidget> pReceiver = std::exchange(m_pHeldReceiver, nullptr);
  if (!pRelease || !pReceiver) return;
  m_bDelivering = true;
  QApplication::sendEvent(pReceiver, pRelease.get());
  m_bDelivering = false;
}

bool CDialogKeyFilter::eventFilter(QObject* pWatched, QEvent* pEvent) {
  const QEvent::Type type = pEvent->type();
  if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !pWatched->isWidgetType() || !m_pDialog)
    return false;
  auto* pKey = static_cast<QKeyEvent*>(pEvent);
  auto* pWidget = static_cast<QWidget*>(pWatched);
  const Qt::KeyboardModifiers mods = pKey->modifiers();
  const int vk = platform::VirtualKeyOf(pKey->key(), mods);
  // The next key settles a release held back: a press at its time repeats
  // it, any other key comes after it.
  bool bRepeatPress = false;
  if (m_pHeldRelease && !m_bDelivering) {
    bRepeatPress = type == QEvent::KeyPress && EndsHeldRelease(*pKey);
    if (!bRepeatPress) DeliverHeldRelease();
  }
  if (type == QEvent::KeyRelease) {
    // Seen again as it passes on to parents, it finds the note taken by then.
    if (m_nReturnControl && !pKey->isAutoRepeat() && vk == platform::VK_RETURN) {
      // Events that the tests make carry no time; the window system's do.
      if (!m_bDelivering && pKey->timestamp() != 0) {
        HoldRelease(*pKey, *pWidget);
        return true;
      }
      OnReturnReleased(*pWidget);
    }
    return false;
  }
  // A key that the widget left passes on to its parent: judged once. Qt
  // passes on the same event object, while the focus stays below; a new key
  // may come in an object at the same address, but to the focus itself.
  const bool bPassedOn =
      pEvent == m_pLastEvent && pWatched == m_pNextParent && pWatched != QApplication::focusWidget();
  m_pLastEvent = pEvent;
  // Qt passes no key on beyond a window (an open list's among them).
  m_pNextParent = pWidget->isWindow() ? nullptr : pWidget->parentWidget();
  // What a control left goes no further than the dialog: the display
  // behind it would report the key once more.
  if (bPassedOn) return pWatched == m_pDialog;
  // A new Return, wherever it goes down, ends the note of the last one; the
  // keyboard's repeats are the first press's.
  const bool bNewReturn = vk == platform::VK_RETURN && !pKey->isAutoRepeat() && !bRepeatPress;
  if (bNewReturn) m_nReturnControl = 0;
  // A disabled window (a display while its modal child is open) hears no keys.
  if (!pWidget->isEnabled()) return false;
  const bool bSystemCharacter = IsSystemCharacter(*pKey) && m_pDialog->isAncestorOf(pWidget);
  if (vk == 0) return bSystemCharacter;
  CSPCtrl* pCtrl = nullptr;
  int classCode = 0;
  const KeyTarget target = TargetOf(pWidget, vk, pCtrl, classCode);
  if (target == KeyTarget::kOther) return bSystemCharacter;
  if (bNewReturn && pCtrl && pCtrl->CommandsOnReturn(mods)) m_nReturnControl = pCtrl->GetId();
  const SKeyVerdict verdict = FilterDialogKey(target, classCode, vk, mods & Qt::ControlModifier,
                                              mods & Qt::ShiftModifier, mods & Qt::AltModifier);
  if (verdict.m_bToggleFocus && m_toggleFocus) m_toggleFocus();
  if (verdict.m_bReport && m_report) m_report(verdict.m_nReported);
  if (verdict.m_bConsume || bSystemCharacter) {
    // A control that reports the release as typed (Ctrl+Return is an edit
    // field's command) learns what was held at the press.
    if (pCtrl) pCtrl->OnKeyTaken(vk, mods);
    return true;
  }
  // Return goes to the default button unless the control has a use for it.
  if (target != KeyTarget::kControl || vk != platform::VK_RETURN || (mods & Qt::AltModifier) || pCtrl->TakesReturn())
    return false;
  if (m_pressDefault) m_pressDefault();
  return true;
}

}  // namespace dialogs
