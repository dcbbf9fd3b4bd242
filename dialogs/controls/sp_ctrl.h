#pragma once

#include <QRect>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "dialogs/controls/control_host.h"
#include "shell/values/port_listener.h"

class CSPIn;
class CSPOut;
class QWidget;

namespace dialogs {

struct SDialogItem;
class CPortMailbox;

// What every control of a script-built dialog is besides its widget: bound
// to a shell variable, loaded from it (Put) and stored into it (Get), fed by
// an output port, and coloured by its dialog. All in the GUI thread, except
// the port news, which only queue a call to it.
class CSPCtrl : private IPortListener {
 public:
  CSPCtrl(IControlHost& host, int windowId, std::wstring variable);
  virtual ~CSPCtrl();
  CSPCtrl(const CSPCtrl&) = delete;
  CSPCtrl& operator=(const CSPCtrl&) = delete;

  // Loads the control from its variable; 0 or a return code.
  virtual int Put() { return 0; }
  // Stores the control's value into its variable; 0 or a return code.
  virtual int Get() { return 0; }
  // The control's widget, never null.
  virtual QWidget* GetWnd() = 0;
  // The dialog's colours for this control (the item's flags tell which).
  virtual void ApplyColours(const SDialogItem& item);
  // A key (virtual-key code) that the control keeps to itself when it
  // reaches that widget of the control: the dialog neither reports it nor
  // keeps it from the control.
  virtual bool KeepsKey(const QWidget& /*receiver*/, int /*virtualKey*/) const { return false; }
  // Whether the control does something of its own with Return; else the
  // dialog gives Return to its default button.
  virtual bool TakesReturn() const { return false; }
  // A key press (virtual-key code and the modifiers held) that the dialog
  // took before the control saw it; its release still comes to the control.
  virtual void OnKeyTaken(int /*virtualKey*/, Qt::KeyboardModifiers /*modifiers*/) {}
  // Whether Return pressed in the control with those modifiers is its
  // command, sent when the key comes up (SendCommand where it comes up
  // elsewhere in the control's window).
  virtual bool CommandsOnReturn(Qt::KeyboardModifiers /*modifiers*/) const { return false; }
  void SendCommand() const { Notify(kNotifyCommand); }

  // Feeds the control from an output port; none cuts it off. False when the
  // old port cannot be let go (it stays) or the new one cannot connect.
  bool Connect(CSPOut* pOutput, bool bSpu);
  bool IsConnected() const { return m_pInPort != nullptr; }

  int GetId() const { return m_nId; }
  const std::wstring& GetVariable() const { return m_strVariable; }
  // The dialog made the control's window part of itself: from now on Put
  // and Get reach the variables.
  void SetLive() { m_bLive = true; }
  bool IsLive() const { return m_bLive; }
  // The rectangle the dialog's layout gave the control, in pixels.
  const QRect& GetLayoutRect() const { return m_rcLayout; }
  void SetLayoutRect(const QRect& rect) { m_rcLayout = rect; }

 protected:
  // A variable's text; none before the window is live or without an owning shell.
  std::optional<std::wstring> ReadVariable(const std::wstring& name) const;
  // Writes the bound variable (nothing before the window is live).
  void WriteVariable(const std::wstring& text) const;
  void Notify(uint32_t code, double value = 0) const { m_host.OnControlNotify(code, m_nId, value); }
  IControlHost& Host() const { return m_host; }
  // A scalar from the control's port: only controls that show port data
  // override it.
  virtual void OnPortValue(double) {}

 private:
  void OnPortChanged(CSPIn& input, PortChange change) override;
  void OnPortDisconnected(CSPIn&) override {}
  // In the GUI thread: takes the newest value of the port (once per burst,
  // and new data at most once per half frame).
  void TakePortValue(bool bHandedOver);

  IControlHost& m_host;
  int m_nId;
  std::wstring m_strVariable;
  std::unique_ptr<CSPIn> m_pInPort;
  std::shared_ptr<CPortMailbox> m_pMailbox;
  std::chrono::steady_clock::time_point m_nextTake;
  QRect m_rcLayout;
  bool m_bLive = false;
};

// Whether a control's widget can take the keyboard focus now: shown (once
// its dialog is) and enabled.
bool CanTakeFocus(const QWidget& wnd);

}  // namespace dialogs
