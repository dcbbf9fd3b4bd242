#pragma once

// A macro's dialog met as a user meets it: the program started on the
// macro, whose dialog logs every message it hears until OK or its close
// box, then stores its controls.
#include <QApplication>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

#include "app/trace_window_test_support.h"

namespace trace_window_test {

class CDialogSession : public CTraceWindowSession {
 protected:
  // The macro builds the MENU item m in the display titled so and shows it;
  // the loop follows, then what the macro does with the stored values.
  CDialogSession(const std::string& name, const std::string& buildAndShow, const std::string& afterwards,
                 QString title)
      : CTraceWindowSession(name, buildAndShow + kLoop + afterwards), m_title(std::move(title)) {}
  ~CDialogSession() override {
    // A dialog that took no OK ends the macro with its close box.
    if (QWidget* pWindow = FindWindow(m_title)) pWindow->close();
  }

  // The lines of the log that begin with the text.
  std::vector<std::wstring> LinesFrom(const std::wstring& start) const {
    std::vector<std::wstring> found;
    for (const std::wstring& line : dialog->GetLogLines())
      if (line.starts_with(start)) found.push_back(line);
    return found;
  }
  // Waits until the dialog's window has the keyboard.
  bool WaitForKeys() const {
    return WaitUntil([this] {
      const QWidget* pFocus = QApplication::focusWidget();
      return pFocus && pFocus->window() == FindWindow(m_title);
    });
  }

  const QString m_title;

 private:
  static constexpr const char* kLoop =
      "DO FOREVER\n"
      "  MSG LOOP\n"
      "  WRITELOG '$#MSG'\n"
      "  IF '$(WORD 2 $#MSG)' == 'OKAY' BREAK\n"
      "  IF '$(WORD 2 $#MSG)' == 'CLOSE' BREAK\n"
      "END\n"
      "SET m /R\n";
};

}  // namespace trace_window_test
