#pragma once

#include "shell/values/sp_out.h"

// Runs read over a port's value while no producer can change it: an
// asynchronous port under its lock, a synchronous one between BeginWrite and
// EndWrite. Returns what read returns.
template <typename Read>
auto ReadPortValue(CSPOut& port, Read read) {
  if (CSPOut* locked = port.Lock()) {
    auto outcome = read(static_cast<const CShellData&>(locked->GetValue()));
    locked->Unlock(false);
    return outcome;
  }
  CSPOut* writing = port.BeginWrite();
  auto outcome = read(static_cast<const CShellData&>(writing->GetValue()));
  writing->EndWrite();
  return outcome;
}
