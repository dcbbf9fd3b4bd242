/*
 * Runs each clipboard access in the GUI thread and turns its outcome into a result and a code.
 */
#include "app/gui_table_clipboard.h"

#include "platform/ui/gui_thread.h"
#include "platform/ui/clipboard.h"
#include "shell/core/return_codes.h"

bool CGuiTableClipboard::ReadText(std::wstring& text, bool emptyAfter, int& code) {
  bool read = false;
  // Work that could not run returns false with code 0, which tells it from a clipboard that
  // failed.
  if (!platform::RunInGuiThread([&] { read = platform::ReadClipboardText(text, emptyAfter); })) {
    code = 0;
    return false;
  }
  code = read ? 0 : rc::kClipboardFailed;
  return read;
}

bool CGuiTableClipboard::WriteText(const std::wstring& text, int& code) {
  bool written = false;
  platform::RunInGuiThread([&] { written = platform::WriteClipboardText(text); });
  code = written ? 0 : rc::kClipboardFailed;
  return written;
}
