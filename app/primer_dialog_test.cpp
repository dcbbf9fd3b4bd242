// The primer's dialog as a new user meets it: the program started on the
// macro, the dialog shown, and keys typed at once where the keyboard sends
// them, with no click or Tab first.
#include <QTest>

#include <string>
#include <vector>

#include "app/trace_window_test_support.h"

namespace primer_dialog_test {

using namespace trace_window_test;

// The dialog of the primer's "Dialog texts" as printed (a fixed text, then
// a field); the loop logs what the shell hears until OK or the close box,
// then reads the field back.
constexpr const char* kMacro =
    "[MACRO settings]\n"
    "NEW DISPLAY d 'Settings' 0 /D\n"
    "NEW MENU m d\n"
    "SET m 0 STATIC 1 1 'Analysis settings' * 20 1\n"
    "SET m 1 EDIT 1 3 'Frame length' #frame 10 1\n"
    "SET m ENABLED /W\n"
    "WRITELOG 'shown, focus ~m[!FOCUS]'\n"
    "DO FOREVER\n"
    "  MSG LOOP\n"
    "  WRITELOG '$#MSG'\n"
    "  IF '$(WORD 2 $#MSG)' == 'OKAY' BREAK\n"
    "  IF '$(WORD 2 $#MSG)' == 'CLOSE' BREAK\n"
    "END\n"
    "SET m /R\n"
    "WRITELOG 'frame length $#frame'\n";

class PrimerDialogTest : public CTraceWindowSession {
 protected:
  PrimerDialogTest() : CTraceWindowSession("primer_dialog", kMacro) {}
  ~PrimerDialogTest() override {
    // A dialog that took no OK ends the macro with its close box.
    if (QWidget* pWindow = FindWindow(QStringLiteral("Settings"))) pWindow->close();
  }

  // The lines of the log that begin with the text.
  std::vector<std::wstring> LinesFrom(const std::wstring& start) const {
    std::vector<std::wstring> found;
    for (const std::wstring& line : dialog->GetLogLines())
      if (line.starts_with(start)) found.push_back(line);
    return found;
  }
};

TEST_F(PrimerDialogTest, TypingAtOnceFillsTheFieldAndReturnIsOkay) {
  ASSERT_TRUE(Start());
  // The field has the focus from the start, not the text above it.
  ASSERT_TRUE(WaitUntil([this] { return !LinesFrom(L"shown").empty(); }));
  EXPECT_EQ(LinesFrom(L"shown"), std::vector<std::wstring>{L"shown, focus 1"});
  // The user types once the window has the keyboard.
  ASSERT_TRUE(WaitUntil([] {
    const QWidget* pFocus = QApplication::focusWidget();
    return pFocus && pFocus->window() == FindWindow(QStringLiteral("Settings"));
  }));
  QTest::keyClicks(static_cast<QWidget*>(nullptr), QStringLiteral("400"));
  QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
  ASSERT_TRUE(WaitUntil([this] { return !LinesFrom(L"frame length").empty(); }));
  // Only the OK reached the shell: the keys went into the field.
  EXPECT_EQ(LinesFrom(L"MENU m"), std::vector<std::wstring>{L"MENU m OKAY -1"});
  EXPECT_EQ(LinesFrom(L"frame length"), std::vector<std::wstring>{L"frame length 400"});
}

}  // namespace primer_dialog_test
