#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// Message boxes, with the button sets and answers macros know by number.
enum MessageBoxType : uint32_t {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_ABORTRETRYIGNORE = 0x2,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5,
  MB_BUTTONS_MASK = 0xF,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_ICON_MASK = 0xF0,
  MB_DEFBUTTON2 = 0x100,
  MB_DEFBUTTON3 = 0x200,
  MB_DEFBUTTON_MASK = 0xF00,
};

enum MessageBoxAnswer : int {
  IDOK = 1,
  IDCANCEL = 2,
  IDABORT = 3,
  IDRETRY = 4,
  IDIGNORE = 5,
  IDYES = 6,
  IDNO = 7,
};

// The answer a box of this type gives when nobody can click it: its default button.
int DefaultAnswer(uint32_t type);
// The answer of a box closed without a choice, as Escape closes it: Cancel
// or Abort where it has one, else its default button.
int EscapeAnswer(uint32_t type);

// Shows a box from any thread. With a presenter installed (a display is
// there) the box is modal and the caller waits; without one the text goes to
// the log sink and standard error, and the default button answers.
int ShowMessageBox(const std::wstring& text, const std::wstring& caption, uint32_t type);
// Shows a box the way it goes without a display, also when there is one:
// for a thread that must not wait for a click (an SPU's).
int ShowMessageUnattended(const std::wstring& text, const std::wstring& caption, uint32_t type);

using MessageBoxPresenter =
    std::function<int(const std::wstring& text, const std::wstring& caption, uint32_t type)>;
using LogSink = std::function<void(const std::wstring& line)>;

// Writes a line to the log sink, or where none is installed to standard
// error: for a line that must be read beside a box, or where no box is seen.
void WriteMessageLogLine(const std::wstring& line);

void SetMessageBoxPresenter(MessageBoxPresenter presenter);
// True when a presenter shows boxes that someone can answer.
bool HasMessageBoxPresenter();
void SetMessageBoxLogSink(LogSink sink);

}  // namespace platform
