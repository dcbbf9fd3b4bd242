#include "app/gui_table_clipboard.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <functional>

#include "platform/ui/clipboard.h"

namespace {

constexpr int kClipboardFailed = 412;

// Runs the access in the GUI thread; false when there is no application.
bool InGuiThread(const std::function<void()>& access) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  if (QThread::currentThread() == app->thread())
    access();
  else
    QMetaObject::invokeMethod(app, access, Qt::BlockingQueuedConnection);
  return true;
}

}  // namespace

bool CGuiTableClipboard::ReadText(std::wstring& text, bool emptyAfter, int& code) {
  bool read = false;
  if (!InGuiThread([&] { read = platform::ReadClipboardText(text, emptyAfter); })) {
    code = 0;
    return false;
  }
  code = read ? 0 : kClipboardFailed;
  return read;
}

bool CGuiTableClipboard::WriteText(const std::wstring& text, int& code) {
  bool written = false;
  InGuiThread([&] { written = platform::WriteClipboardText(text); });
  code = written ? 0 : kClipboardFailed;
  return written;
}
