#pragma once

#include "shell/values/port_listener.h"

class CShell;

// The owner of an input port read in a shell's thread: hands the port's
// news to that thread as SYNC and DATA messages (the port as sender, wParam
// 1 for a link attached or a synchronous hand-over, 0 otherwise), where the
// VALUE item whose input it is takes them (CItem::OnPortMessage).
class CShellPortRelay final : public IPortListener {
 public:
  explicit CShellPortRelay(CShell& shell) : m_shell(shell) {}

  void OnPortChanged(CSPIn& input, PortChange change) override;
  // A VALUE item keeps the value it took last; the macro hears nothing.
  void OnPortDisconnected(CSPIn&) override {}

 private:
  CShell& m_shell;
};
