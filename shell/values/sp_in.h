#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sync/critical_section.h"
#include "platform/sync/event.h"
#include "shell/values/port_listener.h"
#include "shell/values/shell_data.h"

class CSPOut;

// An input port: reads the value of the output it is connected to, or a
// constant of its own. Its owner (a shell's VALUE item, an SPU instance, a
// window) hears of new data, of synchronous links and of the loss of its
// source through its IPortListener; an input without an owner is fed
// silently.
class CSPIn {
 public:
  CSPIn() = default;
  ~CSPIn();
  CSPIn(const CSPIn&) = delete;
  CSPIn& operator=(const CSPIn&) = delete;

  // Once only: false when the port has an owner already or none is given.
  // The owner outlives the port.
  bool SetOwner(IPortListener* pOwner);
  bool HasOwner() const { return m_pOwner != nullptr; }

  bool IsConnected() const { return m_pSource != nullptr; }
  CSPOut* GetSource() const { return m_pSource; }
  CSPIn* GetNext() const { return m_pNext; }
  // True when connected afterwards; a synchronous output refuses new inputs.
  bool Connect(CSPOut* pOutput);
  // True when unconnected afterwards; a synchronous source keeps its inputs.
  // The owner hears when the port lost its source.
  bool Disconnect();
  // False when the port stays connected.
  bool SetConstant(double value);
  bool SetConstantString(const std::wstring& text);

  // The value the port reads: the constant, or the source's value. In
  // synchronous mode with a link it waits for handed-over data, and the
  // value stays the producer's until Release. Otherwise the source's value
  // shared under its lock (a reference to its block: no copy, no allocation),
  // valid until the next call; the producer's next write goes to another block
  // while this one is held. None when the wait fails.
  const CShellData* GetData();
  // Synchronous mode: the consumer has finished with the data.
  void Release();
  // Asynchronous mode: the source's value under its lock; none when
  // unconnected or synchronous. UnlockSource gives the lock back.
  const CShellData* LockSource();
  void UnlockSource(bool bClearNewData);
  int32_t GetNewDataCount() const { return m_nNewData; }

  // Called by the source.
  void NotifyNewData();
  void NotifySyncData();
  // Owned inputs only: attaches (event given, no link yet) or detaches (no
  // event, link present); true when something was done.
  bool SetSyncEvent(platform::Event* pReleased);
  void AttachSyncEvent(platform::Event* pReleased);
  void DetachSyncEvent();
  bool HasSyncLink() const { return m_pReady != nullptr; }

 private:
  friend class CSPOut;
  void DropSyncLink(bool bTellOwner);
  void TellOwner(PortChange change) {
    if (m_pOwner) m_pOwner->OnPortChanged(*this, change);
  }
  // The source let go of the port (with its lock held, when it is dying).
  void TellDisconnected() {
    if (m_pOwner) m_pOwner->OnPortDisconnected(*this);
  }
  void ResetConstant() { m_constant.Reset(); }

  CShellData m_constant;
  CSPOut* m_pSource = nullptr;
  CSPIn* m_pNext = nullptr;
  IPortListener* m_pOwner = nullptr;
  std::unique_ptr<platform::CriticalSection> m_pOwnerLock;
  std::atomic<int32_t> m_nNewData{0};
  std::unique_ptr<platform::Event> m_pReady;  // present exactly while a synchronous link is attached
  platform::Event* m_pReleased = nullptr;
  CShellData m_snapshot;  // shares the block GetData hands out
};
