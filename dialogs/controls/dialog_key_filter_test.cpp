/*
 * Checks which keys a dialog claims and which it leaves to its controls, at two levels. A table of
 * cases feeds FilterDialogKey with a target, class code, key and modifiers and compares the whole
 * verdict. The other tests put a CDialogKeyFilter over a created dialog, send it Qt key events and
 * read what its callbacks gathered. Those callbacks write to locals captured by reference, so the
 * locals are declared before the filter and outlive it.
 */
#include "dialogs/controls/dialog_key_filter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "dialogs/controls/control_test_dialog.h"
#include "dialogs/controls/sp_edit.h"
#include "dialogs/controls/dialog_template.h"
#include "platform/draw/virtual_keys.h"

namespace dialogs {
namespace {

using namespace platform;

struct SKeyCase {
  const char* m_pszName;
  KeyTarget m_target;
  // Cases aimed at the dialog or another window pass 0 here; control cases pass a ClassCode.
  int m_nClass;
  // A virtual-key code, not a Qt::Key: the rules are tested after Qt's keys have been translated.
  int m_nKey;
  bool m_bCtrl, m_bShift, m_bAlt;
  // In the order of the literals below: reported, kept from the receiver, toggles the focus, and
  // the reported number.
  SKeyVerdict m_expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name on a failure instead
// of the raw bytes of the struct.
void PrintTo(const SKeyCase& c, std::ostream* os) { *os << c.m_pszName; }

constexpr SKeyVerdict kNothing{};
// The number is the key code plus 0x10000 for Ctrl and 0x20000 for Shift, so Shift+A is 0x41 +
// 0x20000 = 0x20041. Alt adds nothing: Ctrl+Alt+F on the dialog is expected as 'F' + 0x10000.
constexpr SKeyVerdict Kept(uint32_t n) { return {true, true, false, n}; }
// Differs from Kept only in the second flag: the key is reported but still goes on to the control.
constexpr SKeyVerdict Told(uint32_t n) { return {true, false, false, n}; }

class DialogKeyFilterTest : public testing::TestWithParam<SKeyCase> {};

TEST_P(DialogKeyFilterTest, Verdict) {
  const SKeyCase& c = GetParam();
  EXPECT_EQ(FilterDialogKey(c.m_target, c.m_nClass, c.m_nKey, c.m_bCtrl, c.m_bShift, c.m_bAlt), c.m_expected);
}

constexpr KeyTarget kCtl = KeyTarget::kControl;
constexpr KeyTarget kDlg = KeyTarget::kDialog;

// Several cases sit in pairs on either side of a rule, so a change to one should be checked
// against its neighbour: F12 (0x7B) is kept but F13 (0x7C) only told, Delete is kept by a list box
// but left to a combo box, and Ctrl+Alt with a letter is reported on the dialog but not on a
// button. The case names become test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, DialogKeyFilterTest,
    testing::Values(
        SKeyCase{"CtrlTabTogglesFocusAnywhere", kCtl, kClassEdit, VK_TAB, true, false, false, {false, true, true, 0}},
        SKeyCase{"TabNeverReported", kDlg, 0, VK_TAB, false, false, false, kNothing},
        SKeyCase{"ShiftTabNeverReported", kCtl, kClassButton, VK_TAB, false, true, false, kNothing},
        SKeyCase{"ShiftAlone", kDlg, 0, VK_SHIFT, false, true, false, kNothing},
        SKeyCase{"CtrlAlone", kCtl, kClassButton, VK_CONTROL, true, false, false, kNothing},
        SKeyCase{"MenuKey", kDlg, 0, 0x5D, false, false, false, kNothing},
        SKeyCase{"F1", kCtl, kClassListBox, VK_F1, false, false, false, kNothing},
        SKeyCase{"DialogKeepsAndReports", kDlg, 0, 'A', false, true, false, Kept('A' + 0x20000)},
        SKeyCase{"OtherWindowLeftAlone", KeyTarget::kOther, 0, 'A', false, false, false, kNothing},
        SKeyCase{"EditLetsLettersThrough", kCtl, kClassEdit, 'A', false, false, false, kNothing},
        SKeyCase{"EditCtrlEnter", kCtl, kClassEdit, VK_RETURN, true, false, false, Kept(VK_RETURN + 0x10000)},
        SKeyCase{"EditF5", kCtl, kClassEdit, VK_F3 + 2, false, false, false, kNothing},
        SKeyCase{"CtrlLetterTold", kCtl, kClassButton, 'S', true, true, false, Told('S' + 0x30000)},
        SKeyCase{"CtrlAltLeftToControl", kCtl, kClassButton, 'S', true, false, true, kNothing},
        SKeyCase{"AltAloneLeftToControl", kCtl, kClassComboBox, VK_MENU, false, false, true, kNothing},
        SKeyCase{"AltDownLeftToCombo", kCtl, kClassComboBox, VK_DOWN, false, false, true, kNothing},
        SKeyCase{"ShiftAltF2LeftToControl", kCtl, kClassButton, VK_F2, false, true, true, kNothing},
        SKeyCase{"AltAloneKeptFromTheDisplay", kDlg, 0, VK_MENU, false, false, false, {false, true, false, 0}},
        SKeyCase{"AltLetterKeptFromTheDisplay", kDlg, 0, 'F', false, false, true, {false, true, false, 0}},
        SKeyCase{"CtrlAltLetterOnDialog", kDlg, 0, 'F', true, false, true, Kept('F' + 0x10000)},
        SKeyCase{"DeleteKeptByListBox", kCtl, kClassListBox, VK_DELETE, false, false, false, Kept(VK_DELETE)},
        SKeyCase{"BackKeptByListView", kCtl, kClassListView, VK_BACK, false, false, false, Kept(VK_BACK)},
        SKeyCase{"InsertKeptByTree", kCtl, kClassTreeView, VK_INSERT, false, false, false, Kept(VK_INSERT)},
        SKeyCase{"DeleteLeftToCombo", kCtl, kClassComboBox, VK_DELETE, false, false, false, kNothing},
        SKeyCase{"EnterLeftToButton", kCtl, kClassButton, VK_RETURN, false, false, false, kNothing},
        SKeyCase{"EnterToldByCombo", kCtl, kClassComboBox, VK_RETURN, false, false, false, Told(VK_RETURN)},
        SKeyCase{"F2Kept", kCtl, kClassOther, VK_F2, false, false, false, Kept(VK_F2)},
        SKeyCase{"F12Kept", kCtl, kClassButton, 0x7B, false, false, false, Kept(0x7B)},
        SKeyCase{"F13Told", kCtl, kClassButton, 0x7C, false, false, false, Told(0x7C)},
        SKeyCase{"ArrowTold", kCtl, kClassOther, VK_LEFT, false, false, false, Told(VK_LEFT)}),
    [](const testing::TestParamInfo<SKeyCase>& c) { return std::string(c.param.m_pszName); });

// Keys pressed on real controls reach the rules with their class codes.
TEST(DialogKeyFilter, JudgesKeysOnTheDialogsControls) {
  CControlTestDialog d;
  ASSERT_TRUE(d.Add(CControlTestDialog::Info(kEditControl, 0, 0, 0, L"text")));
  ASSERT_TRUE(d.Add(CControlTestDialog::Info(kListBoxControl, 1, 0, 2, L"sel", L"words")));
  ASSERT_TRUE(d.Add(CControlTestDialog::Info(kSliderControl, 2, 0, 6, L"level")));
  d.Create();
  std::vector<uint32_t> reported;
  int nToggles = 0;
  int nDefaults = 0;
  // A separate top-level widget that is no part of the dialog, for a key the filter must not
  // report.
  QWidget outside;
  CDialogKeyFilter filter(d.m_controls, &d.m_window, nullptr, [&](uint32_t key) { reported.push_back(key); },
                          [&] { ++nToggles; }, [&] { ++nDefaults; });
  d.m_driver.PressKey(0, Qt::Key_A);                          // an edit keeps its letters
  d.m_driver.PressKey(0, Qt::Key_Return, Qt::ControlModifier);
  d.m_driver.PressKey(1, Qt::Key_Delete);
  // F5 is 0x74 and Shift adds 0x20000, which gives the third reported number.
  d.m_driver.PressKey(2, Qt::Key_F5, Qt::ShiftModifier);
  // Counts in nToggles alone; nothing is added to the reported keys.
  d.m_driver.PressKey(2, Qt::Key_Tab, Qt::ControlModifier);
  d.m_driver.PressKey(2, Qt::Key_X);  // left by the slider, passed on to the dialog: told once
  d.m_driver.PressKey(2, Qt::Key_Return);  // told, then the default button's
  d.m_driver.PressKey(0, Qt::Key_Return);  // the field's own
  QTest::keyClick(&d.m_window, Qt::Key_B);
  QTest::keyClick(&outside, Qt::Key_C);
  // Ten presses give six reports, in the order pressed. Missing are the edit's plain A and Return,
  // Ctrl+Tab, and the C sent to the outside widget.
  EXPECT_EQ(reported, (std::vector<uint32_t>{VK_RETURN + 0x10000, VK_DELETE, 0x74 + 0x20000, 'X', VK_RETURN, 'B'}));
  EXPECT_EQ(nToggles, 1);
  // Only the plain Return on the slider counts; neither Ctrl+Return nor plain Return in the edit
  // reaches the default button.
  EXPECT_EQ(nDefaults, 1);
  // A kept key does not reach the control; a told one does.
  EXPECT_EQ(d.As<CSPEdit>(0).Editor().Editor().GetText(), L"a");
}

// Qt's key events live on the stack, so a new key may come in the object
// of the last one: to the dialog that holds the focus now, after a button
// took the last, it is told as any key of the dialog, not taken for that
// key passed on.
TEST(DialogKeyFilter, ANewKeyInTheLastKeysObjectIsToldToo) {
  CControlTestDialog d;
  SControlInfo button = CControlTestDialog::Info(kButtonControl, 0, 0, 0, L"");
  button.m_strText = L"Go";
  ASSERT_TRUE(d.Add(button));
  d.Create();
  // Qt gives a focus widget only within the active window, and the focus check below depends on
  // it.
  QApplication::setActiveWindow(&d.m_window);
  std::vector<uint32_t> reported;
  CDialogKeyFilter filter(d.m_controls, &d.m_window, nullptr, [&](uint32_t key) { reported.push_back(key); }, {}, {});
  QWidget* pButton = d.m_controls.GetCtrl(kFirstControlId)->GetWnd();
  pButton->setFocus(Qt::OtherFocusReason);
  // One event object serves both presses, so the filter sees the same address twice.
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  QApplication::sendEvent(pButton, &space);
  // Takes the focus off the button, so that the second press is one made on the dialog itself.
  pButton->hide();
  d.m_window.setFocus(Qt::OtherFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), &d.m_window);
  // Puts the accept flag back to the value a newly made event has, whatever the first delivery
  // left in it.
  space.setAccepted(true);
  QApplication::sendEvent(&d.m_window, &space);
  // A filter that knew a passed-on key by its address alone would report only one space here.
  EXPECT_EQ(reported, (std::vector<uint32_t>{VK_SPACE, VK_SPACE}));
}

}  // namespace
}  // namespace dialogs
