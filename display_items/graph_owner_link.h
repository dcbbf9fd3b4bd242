#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "display_items/graph_owner.h"
#include "graph/graph_display.h"
#include "platform/draw/metafile_writer.h"
#include "shell/core/shell_messages.h"

// A graph's way to the display that holds it and to the item that holds
// the graph (the sender of its messages). The GUI thread sets or clears the
// link; plot workers read it, so every read holds the lock. Without a
// display nothing is posted and nothing counted. The plot workers it
// counted on a display are counted out when the link leaves the display:
// the graph then deletes or keeps its plots, and a worker's end reaches
// that display no more.
class CGraphOwnerLink : public CGraphDisplay {
 public:
  void Set(CGraphOwner* pOwner, const void* pSender);
  // The display, read under the lock; none when detached.
  CGraphOwner* Get() const;

  // Posts a message to the owning shell.
  void Notify(uint32_t code, uintptr_t param) const;
  void Notify(uint32_t code, shell_msg::Payload payload) const;
  // A line for the owning shell's log (GUI thread).
  void Log(std::wstring line) const;

  // The header of the graph's printed page: its display's, or else own.
  std::wstring GetPrintTitle(const wchar_t* own) const;
  // The whole display's picture and its size (none and empty without one).
  std::unique_ptr<platform::MetafileWriter> CreateDisplayPicture(int mode, platform::Size outputSize) const;
  platform::Size GetDisplayPictureSize() const;

  // CGraphDisplay: the display's half, for the objects' workers.
  bool IsClosing() const override;
  void ChangeBusyCount(int delta) override;
  void PostDataSetLoaded(const std::wstring& name) override;

 private:
  mutable std::mutex m_lock;
  CGraphOwner* m_pOwner = nullptr;
  const void* m_pSender = nullptr;
  int m_nWorkers = 0;  // counted on m_pOwner and not yet counted out
};
