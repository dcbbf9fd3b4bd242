// A dialog whose macro gives a control the focus and hides another before
// the dialog is shown: both hold when it opens, and the keys typed at once
// go where the macro sent the focus.
#include <QTest>

#include <string>
#include <vector>

#include "app/dialog_session_test_support.h"
#include "dialogs/controls/sp_static.h"

namespace dialog_before_show_test {

using namespace trace_window_test;

constexpr const char* kMacro =
    "[MACRO settings]\n"
    "NEW DISPLAY d 'Before' 0 /D\n"
    "NEW MENU m d\n"
    "SET m 0 STATIC 1 1 'Analysis settings' * 20 1\n"
    "SET m 1 EDIT 1 3 'First' #a 10 1\n"
    "SET m 2 EDIT 1 5 'Second' #b 10 1\n"
    "SET m 2 FOCUS\n"
    "WRITELOG 'focus: RC $RC'\n"
    "SET m 1 HIDDEN\n"
    "WRITELOG 'hidden: RC $RC'\n"
    "SET m ENABLED /W\n"
    "WRITELOG 'shown, focus ~m[!FOCUS]'\n";

class DialogBeforeShowTest : public CDialogSession {
 protected:
  DialogBeforeShowTest()
      : CDialogSession("dialog_before_show", kMacro, "WRITELOG 'fields <$#a> <$#b>'\n", QStringLiteral("Before")) {}

  bool Shown(int index) const {
    const QWidget* pControl = Control(m_title, index);
    return pControl && pControl->isVisible();
  }
};

TEST_F(DialogBeforeShowTest, TheFocusAndAHiddenFieldHoldWhenTheDialogOpens) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitUntil([this] { return !LinesFrom(L"shown").empty(); }));
  EXPECT_EQ(LinesFrom(L"focus:"), std::vector<std::wstring>{L"focus: RC 0"});
  EXPECT_EQ(LinesFrom(L"hidden:"), std::vector<std::wstring>{L"hidden: RC 0"});
  EXPECT_EQ(LinesFrom(L"shown"), std::vector<std::wstring>{L"shown, focus 2"});
  // The hidden field and its label are not there; the rest is.
  QWidget* pWindow = FindWindow(m_title);
  ASSERT_NE(pWindow, nullptr);
  EXPECT_FALSE(Shown(1));
  EXPECT_TRUE(Shown(0));
  EXPECT_TRUE(Shown(2));
  std::vector<std::wstring> labels;
  for (const QWidget* pChild : pWindow->findChildren<QWidget*>())
    if (const auto* pLabel = dynamic_cast<const dialogs::CSPStatic*>(pChild);
        pLabel && pLabel->GetId() >= dialogs::kFirstLabelId && pChild->isVisible())
      labels.push_back(pLabel->GetText());
  EXPECT_EQ(labels, std::vector<std::wstring>{L"Second"});

  ASSERT_TRUE(WaitForKeys());
  QTest::keyClicks(static_cast<QWidget*>(nullptr), QStringLiteral("xyz"));
  QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
  ASSERT_TRUE(WaitUntil([this] { return !LinesFrom(L"fields").empty(); }));
  EXPECT_EQ(LinesFrom(L"MENU m"), std::vector<std::wstring>{L"MENU m OKAY -1"});
  EXPECT_EQ(LinesFrom(L"fields"), std::vector<std::wstring>{L"fields <> <xyz>"});
}

}  // namespace dialog_before_show_test
