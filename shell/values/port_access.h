#pragma once

#include "shell/values/shell_data.h"
#include "shell/values/sp_out.h"

// Holds an output port's value for reading or writing, whichever mode the
// port runs in, until the access ends (also when what it does throws).
class PortAccess {
 public:
  explicit PortAccess(CSPOut& port)
      : m_port(port), m_pAccess(port.IsSynchronous() ? port.BeginWrite() : port.Lock()) {}
  ~PortAccess() {
    if (!m_pAccess) return;
    if (m_port.IsSynchronous())
      m_port.EndWrite();
    else
      m_port.Unlock(m_bChanged);
  }
  PortAccess(const PortAccess&) = delete;
  PortAccess& operator=(const PortAccess&) = delete;
  CShellData* Value() { return m_pAccess ? &m_pAccess->GetValue() : nullptr; }
  void Changed() { m_bChanged = true; }

 private:
  CSPOut& m_port;
  CSPOut* m_pAccess;
  bool m_bChanged = false;
};
