#pragma once

#include <cstdint>
#include <string>

#include "shell/items/lock_owner.h"

class CItem;
class CShellEnv;

// What an atom may ask of the circuit that runs it: the SPU instance, or a
// test harness. Called from the thread that runs the circuit.
class CAtomOwner {
 public:
  virtual ~CAtomOwner() = default;

  // Ends the run after this cycle and keeps the first error text (none:
  // "atom evaluation failed - no reasen given"). Returns false.
  virtual bool SetError(const wchar_t* pszText) = 0;
  // Ends the run after this cycle.
  virtual void SetDone() = 0;
  // The run limit (MAXRUN) when bLimit, else the cycles completed (NRUN).
  virtual int32_t GetRunCount(bool bLimit) const = 0;
  // An item of the owning shell by name and type code (0: any type), or none.
  virtual CItem* GetShellItem(const std::wstring& name, int nType) const = 0;
  // The environment of the owning shell (its sound devices), or none.
  virtual CShellEnv* GetEnvironment() const { return nullptr; }
  // A line of the circuit's log (the shell's log, or the debugger's trace).
  virtual void WriteLog(const std::wstring& text) { (void)text; }
  // True once a long step should give up: the program or the owning shell
  // is ending. Asked once per block of work, also from a step's helper threads.
  virtual bool IsStopping() const { return false; }
};

// A circuit locks the items its atoms share under its own id, beside its shell's.
inline LockOwner LockOwnerOf(const CAtomOwner& circuit) { return MakeLockOwner(&circuit); }
