#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shell/core/shell_messages.h"

class CItem;
class CShell;

// Where a display's messages go: the shell that owns it.
class IDisplayOwner {
 public:
  virtual ~IDisplayOwner() = default;
  virtual void Post(const void* pSender, uint32_t code, uintptr_t param) = 0;
  virtual void Post(const void* pSender, uint32_t code, shell_msg::Payload payload) = 0;
  virtual void PostDroppedFiles(const std::vector<std::wstring>& paths, const CItem* pSender) = 0;
  // A line for the program's log (from the GUI thread, which never waits
  // for the log's lock).
  virtual void PostLogLine(std::wstring line) = 0;
};

std::unique_ptr<IDisplayOwner> MakeShellOwner(CShell& shell);

// The link from a display to its owner, shared with the shell threads that
// end it. Every use holds the lock, so the owner cannot go while a message
// to it is under way.
struct SDisplayOwnerLink {
  std::mutex m_lock;
  std::unique_ptr<IDisplayOwner> m_pOwner;
  const CItem* m_pSender = nullptr;        // the item the messages name
  const CItem* m_pDialogSender = nullptr;  // the MENU item the dialog's messages name
};
