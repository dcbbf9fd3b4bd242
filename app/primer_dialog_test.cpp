// The primer's dialog as a new user meets it: the program started on the
// macro, the dialog shown, and keys typed at once where the keyboard sends
// them, with no click or Tab first.
#include <QTest>

#include <string>
#include <vector>

#include "app/dialog_session_test_support.h"

namespace primer_dialog_test {

using namespace trace_window_test;

// The dialog of the primer's "Dialog texts" as printed (a fixed text, then
// a field); the field is read back after OK or the close box.
constexpr const char* kMacro =
    "[MACRO settings]\n"
    "NEW DISPLAY d 'Settings' 0 /D\n"
    "NEW MENU m d\n"
    "SET m 0 STATIC 1 1 'Analysis settings' * 20 1\n"
    "SET m 1 EDIT 1 3 'Frame length' #frame 10 1\n"
    "SET m ENABLED /W\n"
    "WRITELOG 'shown, focus ~m[!FOCUS]'\n";

class PrimerDialogTest : public CDialogSession {
 protected:
  PrimerDialogTest()
      : CDialogSession("primer_dialog", kMacro, "WRITELOG 'frame length $#frame'\n", QStringLiteral("Settings")) {}
};

TEST_F(PrimerDialogTest, TypingAtOnceFillsTheFieldAndReturnIsOkay) {
  ASSERT_TRUE(Start());
  // The field has the focus from the start, not the text above it.
  ASSERT_TRUE(WaitUntil([this] { return !LinesFrom(L"shown").empty(); }));
  EXPECT_EQ(LinesFrom(L"shown"), std::vector<std::wstring>{L"shown, focus 1"});
  // The user types once the window has the keyboard.
  ASSERT_TRUE(WaitForKeys());
  QTest::keyClicks(static_cast<QWidget*>(nullptr), QStringLiteral("400"));
  QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
  ASSERT_TRUE(WaitUntil([this] { return !LinesFrom(L"frame length").empty(); }));
  // Only the OK reached the shell: the keys went into the field.
  EXPECT_EQ(LinesFrom(L"MENU m"), std::vector<std::wstring>{L"MENU m OKAY -1"});
  EXPECT_EQ(LinesFrom(L"frame length"), std::vector<std::wstring>{L"frame length 400"});
}

}  // namespace primer_dialog_test
