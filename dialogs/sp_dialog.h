#pragma once

#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <memory>
#include <optional>

#include "dialogs/controls/control_host.h"
#include "dialogs/controls/dialog_controls.h"
#include "dialogs/dialog_layout.h"
#include "dialogs/dialog_popups.h"
#include "dialogs/dialog_requests.h"
#include "display/hosted_dialog.h"
#include "platform/ui/window.h"

class CShell;
class QWidget;

namespace dialogs {

class CDialogKeyFilter;

// The dialog a MENU item builds in its display: controls are added to its
// template until it is first shown, then they become widgets laid out on a
// grid of the dialog font's characters. Lives in the GUI thread; shells
// reach it only through their requests to the display, and the user's
// actions go to the owning shell as messages naming the MENU item.
class CSPDialog final : public platform::Window, public IHostedDialog, public IControlHost {
 public:
  explicit CSPDialog(IDialogHost& host);
  ~CSPDialog() override;

  // IHostedDialog
  QWidget* Widget() override;
  QSize WantedSize() const override;
  bool HasWindow() const override { return m_controls.IsCreated(); }
  bool OnDialogRequest(platform::WindowRequest& request) override;
  void SetRequester(CShell* pShell) override { m_pRequester = pShell; }
  void SetShownAlone(bool bAlone) override;

  // IControlHost: variables and tables of the shell whose request is being
  // handled (it waits meanwhile); none outside such a request.
  std::optional<std::wstring> GetOwnerVariable(const std::wstring& name) override;
  void SetOwnerVariable(const std::wstring& name, const std::wstring& text) override;
  int ReadTable(const std::wstring& name, STableRows& rows) override;
  int WriteTableTags(const std::wstring& name, const std::vector<bool>& tagged) override;
  bool LogLine(const std::wstring& line) override;
  CItem* FindOwnerItem(const std::wstring& name, int type) override;
  LockOwner OwnerLock() override;
  void PostOwnerValue(shell_msg::SControlValue value) override;
  void OnControlNotify(uint32_t code, int windowId, double value) override;
  void OnCellEditNotify(uint32_t code, const std::wstring& text) override;
  bool TakeReturnPress(int windowId) override;

  CDialogControls& Controls() { return m_controls; }
  // The popup open now, if any (tests choose its items).
  QMenu* OpenPopup() const { return m_pMenu; }
  SCharSize CharSize() const;

 private:
  class CWidget;
  friend class CWidget;

  void Handle(dialog_req::SSetFont& r);
  void Handle(dialog_req::SSetMargins& r);
  void Handle(dialog_req::SDefinePopup& r);
  void Handle(dialog_req::SSetPopupItemState& r);
  void Handle(dialog_req::SDeleteAllPopups& r);
  void Handle(dialog_req::STrackPopup& r);
  void Handle(dialog_req::SAddControl& r);
  void Handle(dialog_req::SSetControlStates& r);
  void Handle(dialog_req::SSetBitmap& r);
  void Handle(dialog_req::SSetFocus& r);
  void Handle(dialog_req::SGetFocus& r);
  void Handle(dialog_req::SGetInfo& r);
  void Handle(control_req::SConnectControl& r);
  void Handle(control_req::SStartCellEdit& r);
  void Handle(dialog_req::SGetCellEditing& r);
  void Handle(control_req::SEditorFunction& r);

  // The widgets are made once, when the dialog is first shown.
  void CreateWindow();
  void LayoutControls(bool visibleOnly);
  // The client takes the size the last layout's controls ask for.
  void FitClient(SCharSize chars);
  void ResizeControls(QSize client);
  // Loads (put) or stores a control; 0 or the transfer's code.
  int Transfer(int id, bool put);
  void SetCtrlText(int id, const std::wstring& text);
  void SetCtrlState(int id, bool show, bool enable);
  void SetCtrlFocus(int index);
  // Controls shown and enabled: one of them takes the keys the dialog held
  // itself, by the focus rule, so that FOCUS answers the control the next
  // key reaches.
  void TakeKeysBack();
  // The control the dialog hands the focus on to: the one that had it
  // last, else the default button, else the first tab stop; where that one
  // cannot take the focus, the next that Tab reaches from it. Null for none.
  CSPCtrl* FocusRuleCtrl() const;
  // Return that no control takes for itself.
  void PressDefaultButton();
  void TrackPopup(int32_t index);
  void OnContextMenu(QWidget* pTarget, QPoint globalPos, bool fromKeyboard);
  // The control whose widget that is or holds it; null for none.
  CSPCtrl* ControlAt(const QWidget* pWidget) const;
  int32_t ControlIndexAt(const QWidget* pWidget) const;
  // The control of script index 0..999; null for other indexes or none.
  CSPCtrl* ControlOfIndex(int32_t index) const;
  SPixelRect ClientRectFor(SCharSize chars) const;
  void Post(uint32_t code, intptr_t param);

  IDialogHost& m_host;
  CDialogControls m_controls;
  CWidget* m_pWidget;  // owned; a display only borrows it
  CDialogPopups m_popups;
  QPointer<QMenu> m_pMenu;
  int32_t m_nTrackedPopup = -1;
  QPoint m_menuPoint;
  SDialogMargins m_margins;
  std::optional<SPixelRect> m_firstLayout;
  SControlSpan m_layoutSpan;  // what the last layout's controls cover
  bool m_bShownAlone = false;
  int m_nFocusId = 0;  // the control that had the focus last
  CShell* m_pRequester = nullptr;  // the shell waiting for the request in hand
  std::unique_ptr<CDialogKeyFilter> m_pKeyFilter;
};

// Makes the dialogs of displays; installed at start-up.
std::unique_ptr<IHostedDialog> MakeScriptDialog(IDialogHost& host);

}  // namespace dialogs
