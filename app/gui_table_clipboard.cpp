#include "app/gui_table_clipboard.h"

#include "platform/ui/gui_thread.h"
#include "platform/ui/clipboard.h"

namespace {

constexpr int kClipboardFailed = 412;

}  // namespace

bool CGuiTableClipboard::ReadText(std::wstring& text, bool emptyAfter, int& code) {
  bool read = false;
  if (!platform::RunInGuiThread([&] { read = platform::ReadClipboardText(text, emptyAfter); })) {
    code = 0;
    return false;
  }
  code = read ? 0 : kClipboardFailed;
  return read;
}

bool CGuiTableClipboard::WriteText(const std::wstring& text, int& code) {
  bool written = false;
  platform::RunInGuiThread([&] { written = platform::WriteClipboardText(text); });
  code = written ? 0 : kClipboardFailed;
  return written;
}
