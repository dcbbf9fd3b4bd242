/*
 * Turns each change of an input port into one posted message, so that the shell's thread deals
 * with it in WaitMessage and not the caller in its own.
 */
#include "shell/core/shell_port_relay.h"

#include "shell/core/shell.h"

void CShellPortRelay::OnPortChanged(CSPIn& input, PortChange change) {
  switch (change) {
    case PortChange::kNewData:
      m_shell.PostMessage(&input, shell_msg::kPortData, 0);
      break;
    case PortChange::kHandedOver:
      m_shell.PostMessage(&input, shell_msg::kPortData, 1);
      break;
    case PortChange::kLinked:
      m_shell.PostMessage(&input, shell_msg::kPortSync, 1);
      break;
    case PortChange::kUnlinked:
      m_shell.PostMessage(&input, shell_msg::kPortSync, 0);
      break;
  }
}
