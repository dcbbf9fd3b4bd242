#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sync/critical_section.h"
#include "platform/sync/event.h"
#include "shell/values/shell_data.h"

class CSPIn;

// An output port: one tagged value that feeds any number of input ports.
// Asynchronous (the default): the lock orders writes and locked reads.
// Synchronous: the producer overwrites the value only after every owned
// input has released the previous one; inputs can then be neither added nor
// removed.
class CSPOut {
 public:
  CSPOut() = default;
  ~CSPOut();
  CSPOut(const CSPOut&) = delete;
  CSPOut& operator=(const CSPOut&) = delete;

  // The value; a producer changes it between Lock and Unlock (asynchronous)
  // or BeginWrite and EndWrite (synchronous).
  CShellData& GetValue() { return m_value; }

  CSPIn* GetFirstInput() const { return m_pFirstInput; }
  // An output of a circuit item: macros (EVAL, NEW TABLE, COPY) and other
  // circuits may read the value at any time, connected or not.
  void SetPublished() { m_bPublished = true; }
  // True when someone may read the value: an input is connected or the
  // output is published. A producer may skip values nobody can read.
  bool IsRead() const { return m_bPublished || m_pFirstInput; }
  bool IsSynchronous() const { return m_bSynchronous; }
  int32_t GetInputCount(bool bOwnedOnly);

  // Both do nothing in synchronous mode.
  void AddInput(CSPIn* pInput);
  void RemoveInput(CSPIn* pInput);

  // True when the mode changed.
  bool SetSynchronous(bool bOn);
  // False when no connected input has an owner.
  bool EnterSynchronous();
  void LeaveSynchronous();

  // Asynchronous mode: takes the lock and returns the port; none when
  // synchronous.
  CSPOut* Lock();
  // Asynchronous mode: with bNotify every input hears of new data; then the
  // lock is left.
  void Unlock(bool bNotify);

  // Synchronous mode: waits until every owned input has released the data
  // handed over last. The value is then the producer's until EndWrite.
  CSPOut* BeginWrite();
  // Synchronous mode: hands the value to every input.
  void EndWrite();
  // With an input's ready event: waits for handed-over data; without: at once.
  CSPOut* WaitForData(platform::Event* pReady);

 private:
  friend class CSPIn;
  void WaitForReleases();
  // Unlinks an input even in synchronous mode (an input that is destroyed).
  void DropInput(CSPIn* pInput);

  CShellData m_value;
  CSPIn* m_pFirstInput = nullptr;
  bool m_bSynchronous = false;
  bool m_bPublished = false;
  std::vector<std::unique_ptr<platform::Event>> m_events;  // one released event per owned input
  bool m_bPending = false;
  bool m_bWriting = false;  // the lock is held from BeginWrite to EndWrite
  platform::CriticalSection m_lock;
};
