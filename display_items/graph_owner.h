#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/draw/metafile_writer.h"
#include "platform/messages/window_messages.h"
#include "shell/core/shell_messages.h"

// The display that holds a graph, as the graph sees it: its closing flag,
// its count of running plot workers, and the way to the shell that owns
// it. The graph names itself by its window's handle. A graph without one counts nothing and tells nobody. Every operation
// may be called from a plot's worker thread.
class CGraphOwner {
 public:
  virtual bool IsClosing() const = 0;
  virtual void ChangeBusyCount(int delta) = 0;
  // Posts a message to the owning shell; the sender is the item that holds
  // the graph. Nothing when the display has no owning shell.
  virtual void PostOwnerNotification(const void* pSender, uint32_t code, uintptr_t param) = 0;
  virtual void PostOwnerNotification(const void* pSender, uint32_t code, shell_msg::Payload payload) = 0;
  // Posts a line to the owning shell's log (GUI thread).
  virtual void PostOwnerLogLine(std::wstring line) = 0;
  // The header of the display's printed pages, which its graphs print too.
  virtual std::wstring GetPrintTitle() const = 0;
  // The whole display's picture (for playing at the output size, empty: the
  // client size) and its size, for a graph's "Copy/Print..." (GUI thread
  // only): null and empty for an empty client area.
  virtual std::unique_ptr<platform::MetafileWriter> CreatePicture(int mode, platform::Size outputSize) const = 0;
  virtual platform::Size GetPictureSize() const = 0;
  // Tab past the graph's last shown view (Shift+Tab before its first):
  // the focus goes on to the next (previous) graph of the display. GUI
  // thread only.
  virtual void PassFocusOn(platform::WindowHandle hGraph, bool backwards) = 0;
  // A left click in the graph: it is the display's active graph now, the
  // others' views go inactive. GUI thread only.
  virtual void OnGraphClicked(platform::WindowHandle hGraph) = 0;
  // The display takes the keyboard focus: a control of its dialog keeps it,
  // else its active graph takes it. GUI thread only.
  virtual void TakeFocus() = 0;

 protected:
  ~CGraphOwner() = default;
};
