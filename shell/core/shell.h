#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/messages/thread_messages.h"

// One interpreter instance with its own thread. This is the face the master
// window sees; the interpreter itself is still to come.
class CShell {
 public:
  // Thread messages a shell takes (its "#MSG" sources).
  enum Message : uint32_t {
    kCommandLine = 0x1002,
    kPopup = 0x100A,
    kMinimize = 0x1015,
    kRestore = 0x1016,
    kMaximize = 0x1017,
    kClose = 0x1018,
    kDroppedFiles = 0x101E,
  };

  virtual ~CShell() = default;

  bool IsEnded() const { return m_bEnded; }

  // Posts a thread message; `sender` is the posting shell or none.
  virtual bool PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam, CShell* sender);
  virtual bool PostCommand(const std::wstring& commandLine);
  virtual bool PostDroppedFiles(const std::vector<std::wstring>& paths, void* senderItem);

 protected:
  platform::ThreadId m_nThreadId = 0;
  bool m_bEnded = false;
};
