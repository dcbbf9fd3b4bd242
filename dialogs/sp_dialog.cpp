#include "dialogs/sp_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QMenu>
#include <QResizeEvent>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <mutex>
#include <type_traits>

#include "dialogs/controls/control_bitmaps.h"
#include "dialogs/controls/dialog_key_filter.h"
#include "dialogs/controls/sp_button.h"
#include "dialogs/controls/sp_edit.h"
#include "dialogs/controls/sp_list_ctrl.h"
#include "dialogs/controls/table_rows.h"
#include "dialogs/controls/sp_static.h"
#include "dialogs/dialog_notification.h"
#include "items/table/shell_table.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/language/source_log.h"
#include "shell/items/lock_owner.h"

namespace dialogs {

namespace {

constexpr QSize kEmptySize(200, 200);  // an empty dialog's

QRect ToQRect(const SPixelRect& r) { return QRect(r.m_nLeft, r.m_nTop, r.Width(), r.Height()); }
SItemUnits ItemUnits(const SDialogItem& item) { return {item.m_nX, item.m_nY, item.m_nCx, item.m_nCy}; }

void AddEntries(QMenu& menu, const std::vector<SMenuEntry>& entries, const std::function<void(uint32_t)>& chosen) {
  for (const SMenuEntry& entry : entries) {
    switch (entry.m_kind) {
      case SMenuEntry::kSeparator: menu.addSeparator(); break;
      case SMenuEntry::kSubmenu:
        AddEntries(*menu.addMenu(QString::fromStdWString(entry.m_strText)), entry.m_children, chosen);
        break;
      default: {
        QAction* pAction = menu.addAction(QString::fromStdWString(entry.m_strText));
        pAction->setCheckable(entry.m_bChecked);
        pAction->setChecked(entry.m_bChecked);
        pAction->setEnabled(entry.m_bEnabled);
        const uint32_t nId = entry.m_nId;
        QObject::connect(pAction, &QAction::triggered, &menu, [chosen, nId] { chosen(nId); });
        break;
      }
    }
  }
}

}  // namespace

// The dialog's own widget: creation on the first show, resizing, and what
// the user does on the dialog's background.
class CSPDialog::CWidget : public QWidget {
 public:
  explicit CWidget(CSPDialog& dialog) : m_dialog(dialog) {
    setObjectName(QStringLiteral("defaultCaption"));
    setWindowTitle(QStringLiteral("defaultCaption"));
    setFocusPolicy(Qt::StrongFocus);
    resize(kEmptySize);
  }

 protected:
  // The display shows the dialog even while its own frame is hidden: the
  // controls become widgets then, not at the first paint.
  void setVisible(bool visible) override {
    if (visible) m_dialog.CreateWindow();
    QWidget::setVisible(visible);
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    m_dialog.ResizeControls(event->size());
  }
  // The dialog passes the focus on: to the control that had it last, else
  // the default button, else the first of its tab stops.
  void focusInEvent(QFocusEvent* event) override {
    QWidget::focusInEvent(event);
    m_dialog.SetCtrlFocus(-1);
  }
  // Tab and Shift+Tab of every control end here: the focus goes round the
  // dialog's own tab stops in the order they were added.
  bool focusNextPrevChild(bool next) override {
    if (CSPCtrl* pNext = m_dialog.m_controls.NextTabStop(QApplication::focusWidget(), !next))
      pNext->GetWnd()->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }
  void contextMenuEvent(QContextMenuEvent* event) override {
    QWidget* pTarget = childAt(event->pos());
    m_dialog.OnContextMenu(pTarget ? pTarget : this, event->globalPos(),
                           event->reason() == QContextMenuEvent::Keyboard);
  }
  void wheelEvent(QWheelEvent* event) override {
    const Qt::KeyboardModifiers keys = event->modifiers();
    const Qt::MouseButtons buttons = event->buttons();
    m_dialog.m_host.PostDialogNotification(
        shell_msg::kWheel, shell_msg::Payload{shell_msg::SWheel{static_cast<int16_t>(event->angleDelta().y()),
                                                                (keys & Qt::ControlModifier) != 0,
                                                                (keys & Qt::ShiftModifier) != 0,
                                                                (buttons & Qt::LeftButton) != 0,
                                                                (buttons & Qt::RightButton) != 0}});
    event->accept();
  }

 private:
  CSPDialog& m_dialog;
};

CSPDialog::CSPDialog(IDialogHost& host) : m_host(host), m_controls(*this), m_pWidget(new CWidget(*this)) {
  m_controls.Template().SetTitle(L"defaultCaption");
  m_pWidget->hide();
}

CSPDialog::~CSPDialog() {
  m_pKeyFilter.reset();
  delete m_pMenu.data();
  // The controls' widgets are children of the dialog's: they go with it
  // once the controls have let go of them.
  m_controls.ForEach([](const SDialogItem&, CSPCtrl& ctrl) { ctrl.GetWnd()->setParent(nullptr); });
  delete m_pWidget;
}

QWidget* CSPDialog::Widget() { return m_pWidget; }

SCharSize CSPDialog::CharSize() const {
  const CDialogTemplate& tmpl = m_controls.Template();
  QFont font = m_pWidget->font();
  if (tmpl.HasFont()) {
    font.setFamily(QString::fromStdWString(tmpl.GetFaceName()));
    if (tmpl.GetPointSize() > 0) font.setPointSize(tmpl.GetPointSize());
  }
  const QFontMetrics metrics(font);
  return {std::max(1, metrics.averageCharWidth()), std::max(1, metrics.height())};
}

SPixelRect CSPDialog::ClientRectFor(SCharSize chars) const {
  SControlSpan span;
  for (const SDialogItem& item : m_controls.Template().Items()) span.Add(ItemUnits(item));
  return LayoutClientRect(span, m_margins, chars, m_bShownAlone);
}

QSize CSPDialog::WantedSize() const {
  if (m_firstLayout) return {m_firstLayout->Width(), m_firstLayout->Height()};
  if (m_controls.Template().GetCount() == 0) return kEmptySize;
  const SPixelRect client = ClientRectFor(CharSize());
  return {client.Width(), client.Height()};
}

bool CSPDialog::OnDialogRequest(platform::WindowRequest& request) {
  auto* pRequest = dialog_req::TypedRequest::From(request);
  if (!pRequest) return false;
  std::visit([this](auto& typed) { Handle(typed); }, *pRequest);
  return true;
}

// --- creation and layout ------------------------------------------------------------

void CSPDialog::CreateWindow() {
  if (m_controls.IsCreated()) return;
  const CDialogTemplate& tmpl = m_controls.Template();
  if (tmpl.HasFont()) {
    QFont font = m_pWidget->font();
    font.setFamily(QString::fromStdWString(tmpl.GetFaceName()));
    if (tmpl.GetPointSize() > 0) font.setPointSize(tmpl.GetPointSize());
    m_pWidget->setFont(font);
  }
  m_controls.CreateWindows(m_pWidget);
  // However a control takes the focus (Tab, an arrow, a click, FOCUS), the
  // dialog hands it back to that one later, or on from it; its own focus
  // and windows outside it change nothing.
  QObject::connect(qApp, &QApplication::focusChanged, m_pWidget, [this](QWidget*, QWidget* pNow) {
    if (CSPCtrl* pCtrl = ControlAt(pNow)) m_nFocusId = pCtrl->GetId();
  });
  // Keys for the dialog, its display and its controls reach the shell by
  // the dialog's rules; Escape reads as CANCEL there.
  m_pKeyFilter = std::make_unique<CDialogKeyFilter>(
      m_controls, m_pWidget, m_pWidget->window(),
      [this](uint32_t key) { OnControlNotify(shell_msg::kKey, 0, key); }, [this] { m_host.ToggleDialogFocus(); },
      [this] { PressDefaultButton(); });
  LayoutControls(false);
}

void CSPDialog::LayoutControls(bool visibleOnly) {
  if (!m_controls.IsCreated()) return;
  const SCharSize chars = CharSize();
  m_layoutSpan = {};
  m_controls.ForEach([&](const SDialogItem& item, CSPCtrl& ctrl) {
    QWidget* pWnd = ctrl.GetWnd();
    if (visibleOnly && pWnd->isHidden()) return;
    const SPixelRect rect = LayoutControlRect(ItemUnits(item), m_margins, chars);
    m_layoutSpan.Add(ItemUnits(item));
    pWnd->setGeometry(ToQRect(rect));
    ctrl.SetLayoutRect(ToQRect(rect));
  });
  FitClient(chars);
}

void CSPDialog::FitClient(SCharSize chars) {
  const SPixelRect client = LayoutClientRect(m_layoutSpan, m_margins, chars, m_bShownAlone);
  const bool bChanged = !m_firstLayout || !(*m_firstLayout == client);
  m_firstLayout = client;
  m_pWidget->setMinimumSize(client.Width(), client.Height());
  m_pWidget->resize(client.Width(), client.Height());
  // A hidden control that this layout skipped may stand where an earlier
  // size moved it: it follows the resize rule from the new layout too, as
  // no resize comes when the dialog keeps its size.
  ResizeControls(m_pWidget->size());
  // Told at once, so that a placement asked for after this layout wins.
  if (bChanged) m_host.OnDialogResized({client.Width(), client.Height()});
}

void CSPDialog::SetShownAlone(bool bAlone) {
  if (bAlone == m_bShownAlone) return;
  m_bShownAlone = bAlone;
  // The room round the controls changes, not where they stand.
  if (m_controls.IsCreated()) FitClient(CharSize());
}

void CSPDialog::ResizeControls(QSize client) {
  if (!m_firstLayout || m_firstLayout->Width() == 0 || m_firstLayout->Height() == 0) return;
  m_controls.ForEach([&](const SDialogItem& item, CSPCtrl& ctrl) {
    if (item.m_nResizeFlags == 0) return;
    const QRect& laid = ctrl.GetLayoutRect();
    const SPixelRect from{laid.left(), laid.top(), laid.left() + laid.width(), laid.top() + laid.height()};
    ctrl.GetWnd()->setGeometry(ToQRect(ResizeControlRect(from, item.m_nResizeFlags, m_firstLayout->Width(),
                                                         m_firstLayout->Height(), client.width(), client.height())));
  });
  m_pWidget->update();
}

// --- requests -------------------------------------------------------------------------

void CSPDialog::Handle(dialog_req::SSetFont& r) {
  const std::wstring& face = r.m_font.m_strFaceName;
  const int nPoints = r.m_font.m_nHeight / 10;
  if (r.m_nIndex < 0) {
    if (!m_controls.IsCreated()) m_controls.Template().SetFont(nPoints, face);
    return;
  }
  SDialogItem* pItem = m_controls.Template().GetItem(kFirstControlId + r.m_nIndex);
  if (!pItem) return;
  QFont font(QString::fromStdWString(face));
  if (nPoints > 0) font.setPointSize(nPoints);
  font.setBold(r.m_font.m_nWeight >= 600);
  font.setItalic(r.m_font.m_bItalic);
  font.setUnderline(r.m_font.m_bUnderline);
  pItem->m_font = font;
  if (CSPCtrl* pCtrl = m_controls.GetCtrl(pItem->m_nId); pCtrl && m_controls.IsCreated()) pCtrl->GetWnd()->setFont(font);
}

void CSPDialog::Handle(dialog_req::SSetMargins& r) {
  m_margins = {MarginUnits(r.m_dLeft, m_margins.m_nLeft), MarginUnits(r.m_dTop, m_margins.m_nTop),
               MarginUnits(r.m_dRight, m_margins.m_nRight), MarginUnits(r.m_dBottom, m_margins.m_nBottom)};
  LayoutControls(false);
}

void CSPDialog::Handle(dialog_req::SDefinePopup& r) { m_popups.Define(r.m_strName, r.m_items); }

void CSPDialog::Handle(dialog_req::SSetPopupItemState& r) { m_popups.SetItemState(r.m_nCode, r.m_nEnable, r.m_nCheck); }

void CSPDialog::Handle(dialog_req::SDeleteAllPopups&) {
  // Answered first: the popups go after the shell has its answer.
  QMetaObject::invokeMethod(m_pWidget, [this] { m_popups.Clear(); }, Qt::QueuedConnection);
}

void CSPDialog::Handle(dialog_req::STrackPopup& r) {
  const int32_t nIndex = r.m_bByName ? m_popups.Find(r.m_strName) : r.m_nNumber;
  QMetaObject::invokeMethod(m_pWidget, [this, nIndex] { TrackPopup(nIndex); }, Qt::QueuedConnection);
}

void CSPDialog::Handle(dialog_req::SAddControl& r) { r.m_nResult = m_controls.AddControl(r.m_info) ? 0 : 1; }

void CSPDialog::Handle(dialog_req::SSetControlStates& r) {
  m_pRequester = r.m_pShell;
  int nResult = 0;
  if (r.m_nIndex < 0) {
    if (r.m_nTransfer >= 0) {
      m_controls.ForEach([&](const SDialogItem& item, CSPCtrl&) {
        nResult = std::max(nResult, Transfer(item.m_nId, r.m_nTransfer == dialog_req::SSetControlStates::kPut));
      });
    }
  } else {
    const int nLast = std::min(r.m_nIndex + r.m_nCount - 1, 999);
    for (int i = r.m_nIndex; i <= nLast; ++i) {
      const int nId = kFirstControlId + i;
      if (!m_controls.GetCtrl(nId)) continue;
      const int nLabel = kFirstLabelId + i;
      const bool bLabel = m_controls.GetCtrl(nLabel) != nullptr;
      if (r.m_nState > 0) {
        if (bLabel) SetCtrlState(nLabel, r.m_nState > 1, r.m_nState == 3);
        SetCtrlState(nId, r.m_nState > 1, r.m_nState == 3);
      }
      if (r.m_text) SetCtrlText(bLabel ? nLabel : nId, *r.m_text);
      if (r.m_nTextColorFlag >= 0 || r.m_nBackColorFlag >= 0) {
        for (int nWindow : {nLabel, nId})
          m_controls.SetCtrlColours(nWindow, r.m_nTextColorFlag, r.m_textColor, r.m_nBackColorFlag, r.m_backColor);
      }
      if (r.m_nTransfer >= 0)
        nResult = std::max(nResult, Transfer(nId, r.m_nTransfer == dialog_req::SSetControlStates::kPut));
    }
    if (r.m_nState == 3) TakeKeysBack();
  }
  if (r.m_nLayout != dialog_req::SSetControlStates::kNoLayout)
    LayoutControls(r.m_nLayout == dialog_req::SSetControlStates::kLayoutVisible);
  m_pRequester = nullptr;
  r.m_nResult = nResult;
}

void CSPDialog::Handle(dialog_req::SSetBitmap& r) {
  const int nId = kFirstControlId + r.m_nIndex;
  CSPCtrl* pCtrl = m_controls.GetCtrl(nId);
  SDialogItem* pItem = m_controls.Template().GetItem(nId);
  if (!pCtrl || !pItem || !m_controls.IsCreated()) return;
  if (!r.m_bFromFile) {
    SetCtrlBitmapResource(*pItem, *pCtrl, r.m_nButton, r.m_tooltip ? &*r.m_tooltip : nullptr);
  } else if (const platform::BitmapLoader* pLoader = platform::GetBitmapLoader()) {
    SetCtrlBitmapFile(*pItem, *pCtrl, r.m_strPath, r.m_tooltip.value_or(std::wstring()), *pLoader);
  }
}

void CSPDialog::Handle(dialog_req::SSetFocus& r) {
  // Answered first: the focus moves after the shell has its answer.
  const int nIndex = r.m_nIndex;
  QMetaObject::invokeMethod(m_pWidget, [this, nIndex] { SetCtrlFocus(nIndex); }, Qt::QueuedConnection);
}

void CSPDialog::Handle(dialog_req::SGetFocus& r) {
  const QWidget* pFocus = QApplication::focusWidget();
  r.m_nIndex = ControlIndexAt(pFocus);
  // While its window is not the active one (just shown, or another window
  // has the keys) or the focus has not been handed on yet, a shown dialog
  // answers the control the focus rule gives it: the one that had the
  // focus, the default button or the first.
  const bool bNotHandedOn = !pFocus || pFocus == m_pWidget || pFocus->window() != m_pWidget->window();
  if (r.m_nIndex < 0 && bNotHandedOn && m_controls.IsCreated() && m_pWidget->isVisible() &&
      m_pWidget->isEnabled()) {
    if (CSPCtrl* pCtrl = FocusRuleCtrl()) r.m_nIndex = ControlIndexAt(pCtrl->GetWnd());
  }
}

void CSPDialog::Handle(dialog_req::SGetInfo& r) {
  r.m_bAnswered = true;
  r.m_nHighestIndex = m_controls.GetHighestIndex();
  r.m_nWindowCount = m_controls.GetWindowCount();
  r.m_bWindow = m_controls.IsCreated();
  r.m_bVisible = r.m_bWindow && m_pWidget->isVisible();
  r.m_bEnabled = r.m_bVisible && m_pWidget->isEnabled();
}

CSPCtrl* CSPDialog::ControlOfIndex(int32_t index) const {
  return index >= 0 && index <= 999 ? m_controls.GetCtrl(kFirstControlId + index) : nullptr;
}

void CSPDialog::Handle(control_req::SConnectControl& r) {
  CSPCtrl* pCtrl = ControlOfIndex(r.m_nIndex);
  if (!pCtrl) {
    r.m_nResult = control_req::kNoControl;
    return;
  }
  r.m_nResult = pCtrl->Connect(r.m_pOutput, r.m_bSpu) ? 0 : 2;
}

void CSPDialog::Handle(control_req::SStartCellEdit& r) {
  CSPCtrl* pCtrl = ControlOfIndex(r.m_nIndex);
  auto* pList = dynamic_cast<CSPListCtrl*>(pCtrl);
  if (!pList) r.m_nResult = pCtrl ? rc::kNotForThisControl : rc::kNoSuchControl;
  else if (pList->IsEditing() && !r.m_bForce) r.m_nResult = rc::kTableAlreadyEditing;
  else r.m_nResult = pList->StartEdit(r.m_nColumn, r.m_nRow);
}

void CSPDialog::Handle(dialog_req::SGetCellEditing& r) {
  CSPCtrl* pCtrl = ControlOfIndex(r.m_nIndex);
  const auto* pList = dynamic_cast<const CSPListCtrl*>(pCtrl);
  r.m_nResult = pList ? pList->IsEditing() : -1;
}

void CSPDialog::Handle(control_req::SEditorFunction& r) {
  CSPCtrl* pCtrl = ControlOfIndex(r.m_nIndex);
  auto* pEdit = dynamic_cast<CSPEdit*>(pCtrl);
  if (!pEdit) {
    r.m_nResult = pCtrl ? rc::kNotForThisControl : rc::kNoSuchControl;
  } else if (r.m_nFunction != control_req::kEditorLineLimit) {
    r.m_nResult = rc::kUnknownFunctionCode;
  } else {
    pEdit->SetOutputLineLimit(r.m_nLimit);
    r.m_nResult = 0;
  }
}

// --- per control --------------------------------------------------------------------

int CSPDialog::Transfer(int id, bool put) {
  CSPCtrl* pCtrl = m_controls.GetCtrl(id);
  if (!pCtrl || !m_controls.IsCreated()) return 0;
  return put ? pCtrl->Put() : pCtrl->Get();
}

void CSPDialog::SetCtrlText(int id, const std::wstring& text) {
  if (SDialogItem* pItem = m_controls.Template().GetItem(id)) pItem->m_strTitle = text;
  CSPCtrl* pCtrl = m_controls.GetCtrl(id);
  if (!pCtrl) return;
  QWidget* pWnd = pCtrl->GetWnd();
  const QString qText = QString::fromStdWString(text);
  if (auto* pStatic = dynamic_cast<CSPStatic*>(pCtrl)) pStatic->SetText(text);
  else if (auto* pEdit = dynamic_cast<CSPEdit*>(pCtrl)) pEdit->SetText(text);
  else if (auto* pButton = qobject_cast<QAbstractButton*>(pWnd)) pButton->setText(qText);
  else if (auto* pGroup = qobject_cast<QGroupBox*>(pWnd)) pGroup->setTitle(qText);
  else pWnd->setWindowTitle(qText);
}

void CSPDialog::SetCtrlState(int id, bool show, bool enable) {
  // Kept in the item: a state set before the window exists is the one the
  // control is made with.
  if (SDialogItem* pItem = m_controls.Template().GetItem(id)) pItem->SetState(show, enable);
  CSPCtrl* pCtrl = m_controls.GetCtrl(id);
  if (!pCtrl || !m_controls.IsCreated()) return;
  QWidget* pWnd = pCtrl->GetWnd();
  const bool bHadFocus = pWnd->hasFocus() || pWnd->isAncestorOf(QApplication::focusWidget());
  pWnd->setVisible(show);
  pWnd->setEnabled(enable);
  if (!bHadFocus || (show && enable)) return;
  // Qt hands the focus on to the next tab stop itself: a control that can
  // take it keeps it, and never hears it lost to the dialog and back.
  CSPCtrl* pNow = ControlAt(QApplication::focusWidget());
  if (!pNow || pNow == pCtrl || !CanTakeFocus(*pNow->GetWnd())) m_pWidget->setFocus(Qt::OtherFocusReason);
}

void CSPDialog::TakeKeysBack() {
  // The dialog holds the keys itself only while none of its controls can
  // take them (it hands them on at once otherwise); a graph or another
  // window that has them keeps them.
  if (m_controls.IsCreated() && m_pWidget->window()->focusWidget() == m_pWidget) SetCtrlFocus(-1);
}

CSPCtrl* CSPDialog::FocusRuleCtrl() const {
  CSPCtrl* pCtrl = m_controls.GetCtrl(m_nFocusId);
  if (!pCtrl) pCtrl = m_controls.DefaultButton();
  if (pCtrl && CanTakeFocus(*pCtrl->GetWnd())) return pCtrl;
  // Where Tab goes from there (from the dialog itself without either): a
  // text, a group box or a picture above the first field takes no keys, and
  // neither does a control disabled or hidden, so none gets them first.
  return m_controls.NextTabStop(pCtrl ? pCtrl->GetWnd() : nullptr, false);
}

void CSPDialog::SetCtrlFocus(int index) {
  if (!m_controls.IsCreated()) {
    // Remembered: the window hands its first focus to it.
    if (index >= 0 && m_controls.GetCtrl(kFirstControlId + index)) m_nFocusId = kFirstControlId + index;
    return;
  }
  CSPCtrl* pCtrl = index >= 0 ? m_controls.GetCtrl(kFirstControlId + index) : FocusRuleCtrl();
  if (pCtrl && CanTakeFocus(*pCtrl->GetWnd())) {
    pCtrl->GetWnd()->setFocus(Qt::OtherFocusReason);
    m_nFocusId = pCtrl->GetId();
    return;
  }
  m_pWidget->setFocus(Qt::OtherFocusReason);
}

CSPCtrl* CSPDialog::ControlAt(const QWidget* pWidget) const {
  // A control's popups (a combo box's open list, a field's menu) are
  // windows of their own, its as much as its inner widgets are.
  for (const QWidget* p = pWidget; p && p != m_pWidget; p = p->parentWidget()) {
    CSPCtrl* pFound = nullptr;
    m_controls.ForEach([&](const SDialogItem&, CSPCtrl& ctrl) {
      if (!pFound && ctrl.GetWnd() == p) pFound = &ctrl;
    });
    if (pFound) return pFound;
  }
  return nullptr;
}

int32_t CSPDialog::ControlIndexAt(const QWidget* pWidget) const {
  const CSPCtrl* pCtrl = ControlAt(pWidget);
  return pCtrl ? ControlIndexOfId(pCtrl->GetId()) : -1;
}

void CSPDialog::PressDefaultButton() {
  // A disabled default button takes no Return; a dialog without one has it as OK.
  if (CSPPushButton* pDefault = m_controls.DefaultButton()) pDefault->click();
  else OnControlNotify(kNotifyOkay, -1, 0);
}

// --- popups and context menus ----------------------------------------------------------

void CSPDialog::TrackPopup(int32_t index) {
  if (!m_controls.IsCreated()) return;
  const std::vector<SMenuEntry> entries = m_popups.Entries(index);
  if (entries.empty()) return;
  delete m_pMenu.data();
  m_pMenu = new QMenu(m_pWidget);
  m_nTrackedPopup = index;
  AddEntries(*m_pMenu, entries, [this, index](uint32_t id) {
    // Items from the 101st on would name the next popup's items.
    const int32_t nCode = CDialogPopups::CodeOf(index, id);
    if (nCode >= 0) Post(shell_msg::kCmItem, nCode);
  });
  m_pMenu->popup(m_menuPoint);
}

void CSPDialog::OnContextMenu(QWidget* pTarget, QPoint globalPos, bool fromKeyboard) {
  const int32_t nIndex = ControlIndexAt(pTarget);
  m_menuPoint = globalPos;
  if (fromKeyboard && nIndex >= 0) {
    if (CSPCtrl* pCtrl = m_controls.GetCtrl(kFirstControlId + nIndex)) {
      QWidget* pWnd = pCtrl->GetWnd();
      const QPoint origin = pWnd->mapToGlobal(QPoint(0, 0));
      m_menuPoint = origin + QPoint(pWnd->width() / 4, pWnd->height() / 4);
    }
  }
  Post(shell_msg::kCmStat, nIndex);
}

// --- what goes to the shell ---------------------------------------------------------

void CSPDialog::Post(uint32_t code, intptr_t param) {
  m_host.PostDialogNotification(code, static_cast<uintptr_t>(param));
}

void CSPDialog::OnControlNotify(uint32_t code, int windowId, double value) {
  SDialogNotification notification = RewriteControlNotification(code, windowId, value);
  if (auto* pNumber = std::get_if<uintptr_t>(&notification.m_param))
    m_host.PostDialogNotification(notification.m_nCode, *pNumber);
  else
    m_host.PostDialogNotification(notification.m_nCode, std::move(std::get<shell_msg::Payload>(notification.m_param)));
}

void CSPDialog::OnCellEditNotify(uint32_t code, const std::wstring& text) {
  m_host.PostDialogNotification(code, shell_msg::Payload{shell_msg::SText{RewriteCellEditText(text)}});
}

bool CSPDialog::TakeReturnPress(int windowId) { return m_pKeyFilter && m_pKeyFilter->TakeReturnPress(windowId); }

std::optional<std::wstring> CSPDialog::GetOwnerVariable(const std::wstring& name) {
  if (!m_pRequester) return std::nullopt;
  return m_pRequester->GetVariable(name);
}

void CSPDialog::SetOwnerVariable(const std::wstring& name, const std::wstring& text) {
  if (m_pRequester) m_pRequester->SetVariable(name, text);
}

int CSPDialog::ReadTable(const std::wstring& name, STableRows& rows) {
  CShellTable* pTable = m_pRequester ? m_pRequester->FindItemOf<CShellTable>(name) : nullptr;
  return pTable ? ReadTableRows(*pTable, LockOwnerOf(m_pRequester), rows) : -1;
}

int CSPDialog::WriteTableTags(const std::wstring& name, const std::vector<bool>& tagged) {
  CShellTable* pTable = m_pRequester ? m_pRequester->FindItemOf<CShellTable>(name) : nullptr;
  return pTable ? dialogs::WriteTableTags(*pTable, LockOwnerOf(m_pRequester), tagged) : -1;
}

bool CSPDialog::LogLine(const std::wstring& line) {
  CShellEnv* pEnv = m_pRequester ? m_pRequester->GetEnvironment() : nullptr;
  if (!pEnv) return false;
  // The GUI thread never waits for a shell's lock: a busy log is tried again
  // at the next transfer.
  std::unique_lock lock(pEnv->GetLock(), std::try_to_lock);
  if (!lock.owns_lock()) return false;
  PostLogLine(pEnv->GetLog(), line);
  return true;
}

CItem* CSPDialog::FindOwnerItem(const std::wstring& name, int type) {
  return m_pRequester ? m_pRequester->FindItem(name, type) : nullptr;
}

LockOwner CSPDialog::OwnerLock() { return LockOwnerOf(m_pRequester); }

void CSPDialog::PostOwnerValue(shell_msg::SControlValue value) {
  m_host.PostDialogNotification(shell_msg::kStoreControlValue, shell_msg::Payload{std::move(value)});
}

std::unique_ptr<IHostedDialog> MakeScriptDialog(IDialogHost& host) { return std::make_unique<CSPDialog>(host); }

}  // namespace dialogs
