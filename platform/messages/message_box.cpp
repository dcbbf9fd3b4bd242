/*
 * Routes a message box to the installed presenter, or else to the log sink and standard error with
 * an answer computed from the type bits. The two callbacks are shared between threads under one
 * mutex, held only to read, copy or replace them. An empty callback means none is installed.
 */
#include "platform/messages/message_box.h"

#include <cstdio>
#include <mutex>

#include "platform/text/utf8.h"

namespace platform {
namespace {

std::mutex g_mutex;
MessageBoxPresenter g_presenter;
LogSink g_logSink;

}  // namespace

int DefaultAnswer(uint32_t type) {
  // Rows follow the button-set value; shorter sets repeat their last button, so a default button
  // they lack still gives a valid answer.
  static const int kButtons[][3] = {
      {IDOK, IDOK, IDOK},             {IDOK, IDCANCEL, IDCANCEL},
      {IDABORT, IDRETRY, IDIGNORE},   {IDYES, IDNO, IDCANCEL},
      {IDYES, IDNO, IDNO},            {IDRETRY, IDCANCEL, IDCANCEL},
  };
  uint32_t set = type & MB_BUTTONS_MASK;
  if (set > MB_RETRYCANCEL) set = MB_OK;
  // MB_YESNO | MB_DEFBUTTON2 is 0x104: row 4, index 1, IDNO. An index above 2 falls back to the
  // first button.
  uint32_t index = (type & MB_DEFBUTTON_MASK) >> 8;
  return kButtons[set][index > 2 ? 0 : index];
}

int EscapeAnswer(uint32_t type) {
  switch (type & MB_BUTTONS_MASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return DefaultAnswer(type);
  }
}

int ShowMessageBox(const std::wstring& text, const std::wstring& caption, uint32_t type) {
  MessageBoxPresenter presenter;
  {
    // The copy is called after the lock is released: a modal presenter may wait long, and other
    // threads must still get through.
    std::lock_guard lock(g_mutex);
    presenter = g_presenter;
  }
  if (presenter) return presenter(text, caption, type);
  return ShowMessageUnattended(text, caption, type);
}

int ShowMessageUnattended(const std::wstring& text, const std::wstring& caption, uint32_t type) {
  LogSink sink;
  {
    std::lock_guard lock(g_mutex);
    sink = g_logSink;
  }
  std::wstring line = caption.empty() ? text : caption + L": " + text;
  if (sink) sink(line);
  std::fprintf(stderr, "%s\n", ToUtf8(line).c_str());
  return DefaultAnswer(type);
}

void WriteMessageLogLine(const std::wstring& line) {
  LogSink sink;
  {
    std::lock_guard lock(g_mutex);
    sink = g_logSink;
  }
  // Unlike an unattended box, the line reaches standard error only when there is no sink.
  if (sink) sink(line);
  else std::fprintf(stderr, "%s\n", ToUtf8(line).c_str());
}

bool HasMessageBoxPresenter() {
  std::lock_guard lock(g_mutex);
  return static_cast<bool>(g_presenter);
}

void SetMessageBoxPresenter(MessageBoxPresenter presenter) {
  std::lock_guard lock(g_mutex);
  g_presenter = std::move(presenter);
}

void SetMessageBoxLogSink(LogSink sink) {
  std::lock_guard lock(g_mutex);
  g_logSink = std::move(sink);
}

}  // namespace platform
