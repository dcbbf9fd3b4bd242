#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/messages/window_messages.h"
#include "platform/sync/critical_section.h"
#include "platform/sync/event.h"
#include "shell/values/shell_data.h"

class CSPOut;
class CShell;
class CShellSPU;

// An input port: reads the value of the output it is connected to, or a
// constant of its own. An owner (a window, an SPU instance or a shell) hears
// of new data (0x101A) and of synchronous links (0x1019); an input without
// an owner is fed silently.
class CSPIn {
 public:
  enum OwnerKind : int32_t { kNoOwner = 0, kOwnerWindow = 1, kOwnerSpu = 2, kOwnerShell = 3 };
  static constexpr uint32_t kSyncMessage = 0x1019;
  static constexpr uint32_t kDataMessage = 0x101A;

  // How a notification reaches an SPU instance's thread (sender, message,
  // wParam); false when the SPU has no thread. The SPU engine installs it.
  using SpuPoster = bool (*)(CShellSPU* pSpu, const void* pSender, uint32_t nMessage, uintptr_t wParam);
  static void SetSpuPoster(SpuPoster poster);

  CSPIn() = default;
  ~CSPIn();
  CSPIn(const CSPIn&) = delete;
  CSPIn& operator=(const CSPIn&) = delete;

  bool SetOwnerWindow(platform::WindowHandle hWindow) { return SetOwner(hWindow, kOwnerWindow); }
  bool SetOwnerSpu(CShellSPU* pSpu) { return SetOwner(reinterpret_cast<uintptr_t>(pSpu), kOwnerSpu); }
  bool SetOwnerShell(CShell* pShell) { return SetOwner(reinterpret_cast<uintptr_t>(pShell), kOwnerShell); }
  // Once only: false when the port has an owner already or none is given.
  bool SetOwner(uintptr_t nOwner, int32_t nKind);
  bool HasOwner() const { return m_pOwnerLock != nullptr; }
  bool GetOwnerSpu(CShellSPU** ppSpu) const;

  bool IsConnected() const { return m_pSource != nullptr; }
  CSPOut* GetSource() const { return m_pSource; }
  CSPIn* GetNext() const { return m_pNext; }
  // True when connected afterwards; a synchronous output refuses new inputs.
  bool Connect(CSPOut* pOutput);
  // True when unconnected afterwards; a synchronous source keeps its inputs.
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
  void TellOwner(uint32_t nMessage, uintptr_t nFlag, intptr_t windowLParam);
  void ResetConstant() { m_constant.Reset(); }

  CShellData m_constant;
  CSPOut* m_pSource = nullptr;
  CSPIn* m_pNext = nullptr;
  int32_t m_nOwnerKind = kNoOwner;
  uintptr_t m_nOwner = 0;
  std::unique_ptr<platform::CriticalSection> m_pOwnerLock;
  std::atomic<int32_t> m_nNewData{0};
  std::unique_ptr<platform::Event> m_pReady;  // present exactly while a synchronous link is attached
  platform::Event* m_pReleased = nullptr;
  CShellData m_snapshot;  // shares the block GetData hands out
};
