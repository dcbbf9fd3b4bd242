/*
 * Tests that describe controls, add them to a CDialogControls and read the outcome back from its
 * template items, its window count and, once CreateWindows has run, from the widgets themselves.
 * Control builds a description that passes unless a test spoils it, and RectOf reads back an
 * item's rectangle in hundredths of the description's units, so position 0.5 becomes 50. Tests
 * that look at widgets add their controls first, since CreateWindows ends the adding.
 */
#include "dialogs/controls/dialog_controls.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "dialogs/controls/fake_control_host.h"
#include "dialogs/controls/sp_button.h"

namespace dialogs {
namespace {

// The variable and the list name are filled in by default, so types that insist on one are
// accepted; a test of a missing name clears just that one. Width and height keep the defaults of
// SControlInfo.
SControlInfo Control(int type, int index, double x, double y, std::wstring text = L"", std::wstring variable = L"v") {
  SControlInfo info;
  info.m_nType = type;
  info.m_nIndex = index;
  info.m_dX = x;
  info.m_dY = y;
  info.m_strText = std::move(text);
  info.m_strVariable = std::move(variable);
  info.m_strSecondName = L"list";
  return info;
}

// A missing item gives -1 on all sides. Negative positions are refused, so no added control can
// have that rectangle, and a lost item shows as a failed comparison instead of a null access.
SUnitRect RectOf(const CDialogControls& controls, int id) {
  const SDialogItem* p = controls.Template().GetItem(id);
  return p ? SUnitRect{p->m_nX, p->m_nY, p->Right(), p->Bottom()} : SUnitRect{-1, -1, -1, -1};
}

// The host is declared before the controls that hold a reference to it, so it is built first and
// destroyed last.
class DialogControlsTest : public testing::Test {
 protected:
  CFakeControlHost m_host;
  CDialogControls m_controls{m_host};
};

TEST_F(DialogControlsTest, EditWithLabelOnEachSide) {
  SControlInfo left = Control(kEditControl, 1, 1, 2, L"Name");
  ASSERT_TRUE(m_controls.AddControl(left));
  // Four characters make the label 400 wide, 100 to 500, and the edit starts where it ends, with
  // the default size of 1000 by 100.
  EXPECT_EQ(RectOf(m_controls, 2001), (SUnitRect{100, 200, 500, 280}));
  EXPECT_EQ(RectOf(m_controls, 1001), (SUnitRect{500, 200, 1500, 300}));
  SControlInfo above = Control(kEditControl, 2, 1, 5, L"Name");
  above.m_nLabelSide = kLabelAbove;
  // All eight bits are set to show that the label keeps the low four alone: 0xFF becomes 0x0F.
  above.m_nResizeFlags = 0xFF;
  above.m_nColourFlags = 1;
  above.m_textColour = 0x0000FF;
  ASSERT_TRUE(m_controls.AddControl(above));
  // The label takes the described position, 500 to 580, and pushes the edit down by its height of
  // 80.
  EXPECT_EQ(RectOf(m_controls, 1002), (SUnitRect{100, 580, 1100, 680}));
  // The label moves with its control but never grows, and shares its colours.
  const SDialogItem* pLabel = m_controls.Template().GetItem(2002);
  EXPECT_EQ(pLabel->m_nResizeFlags, 0x0F);
  EXPECT_TRUE(pLabel->m_bTextColour);
  EXPECT_EQ(pLabel->m_textColour, 0x0000FFu);
  EXPECT_EQ(pLabel->m_nClassCode, kClassStatic);
  EXPECT_EQ(pLabel->m_strTitle, L"Name");
  // The edit's own title stays empty: the label shows the text.
  EXPECT_EQ(m_controls.Template().GetItem(1002)->m_strTitle, L"");
  // Two edits and their two labels.
  EXPECT_EQ(m_controls.GetWindowCount(), 4);
  EXPECT_EQ(m_controls.GetHighestIndex(), 2);
}

TEST_F(DialogControlsTest, StaticsButtonsAndCheckBoxesHaveNoLabel) {
  for (int type : {kStaticControl, kButtonControl, kCheckBoxControl, kGroupBoxControl}) {
    ASSERT_TRUE(m_controls.AddControl(Control(type, type, 0, type, L"Text"))) << type;
    EXPECT_EQ(m_controls.Template().GetItem(2000 + type), nullptr);
    EXPECT_EQ(m_controls.Template().GetItem(1000 + type)->m_strTitle, L"Text");
  }
}

TEST_F(DialogControlsTest, GroupBoxSurroundsItsControlsAndLabels) {
  ASSERT_TRUE(m_controls.AddControl(Control(kEditControl, 1, 1, 1, L"ab")));     // label 100..300
  ASSERT_TRUE(m_controls.AddControl(Control(kCheckBoxControl, 2, 2, 3, L"On")));  // 200..600 x 300..400
  ASSERT_TRUE(m_controls.AddControl(Control(kSpinControl, 5, 9, 1)));            // outside the range
  SControlInfo box = Control(kGroupBoxControl, 9, 0.5, 0.5, L"Group", L"");
  box.m_nGroupFirst = 1;
  box.m_nGroupLast = 3;
  ASSERT_TRUE(m_controls.AddControl(box));
  // The edit spans 300 to 1300 behind its label, so the contents cover 100 to 1300 by 100 to 400,
  // and the box lies 50 outside them on each side. Index 3 is in the range but unused: gaps do no
  // harm as long as some control is found.
  EXPECT_EQ(RectOf(m_controls, 1009), (SUnitRect{50, 50, 1350, 450}));
  SControlInfo empty = Control(kGroupBoxControl, 10, 0.5, 0.5, L"None", L"");
  empty.m_nGroupFirst = 20;
  empty.m_nGroupLast = 30;
  EXPECT_FALSE(m_controls.AddControl(empty));
  // Without a range the box keeps its own rectangle.
  SControlInfo plain = Control(kGroupBoxControl, 11, 2, 2, L"Plain", L"");
  plain.m_dWidth = 5;
  ASSERT_TRUE(m_controls.AddControl(plain));
  EXPECT_EQ(RectOf(m_controls, 1011), (SUnitRect{200, 200, 700, 300}));
}

TEST_F(DialogControlsTest, GroupBoxesLieBeneathTheControlsTheySurround) {
  ASSERT_TRUE(m_controls.AddControl(Control(kRadioButtonControl, 1, 1, 1)));
  SControlInfo box = Control(kGroupBoxControl, 2, 0.5, 0.5, L"Group", L"");
  box.m_nGroupFirst = 1;
  box.m_nGroupLast = 1;
  ASSERT_TRUE(m_controls.AddControl(box));
  QWidget dialog;
  m_controls.CreateWindows(&dialog);
  QWidget* pRadio = m_controls.GetCtrl(1001)->GetWnd();
  // The box is added last, so plain sibling order would put it on top. The point (30, 30) lies in
  // both widgets and has to find the radio button; (150, 80) lies in the box alone.
  m_controls.GetCtrl(1002)->GetWnd()->setGeometry(0, 0, 200, 100);
  pRadio->setGeometry(20, 20, 30, 20);
  EXPECT_EQ(dialog.childAt(30, 30), pRadio);
  EXPECT_EQ(dialog.childAt(150, 80), nullptr);  // the frame takes no clicks
}

TEST_F(DialogControlsTest, RefusesBadDescriptions) {
  ASSERT_TRUE(m_controls.AddControl(Control(kStaticControl, 7, 0, 0, L"x")));
  struct SCase {
    const char* m_pszWhy;
    SControlInfo m_info;
  };
  SControlInfo noList = Control(kComboBoxControl, 8, 0, 0);
  noList.m_strSecondName.clear();
  // Index 8 is free, so from the type cases on a refusal cannot come from the index. The numbers
  // 1000 and 13 are the first ones past their limits.
  const SCase cases[] = {
      {"index taken", Control(kStaticControl, 7, 0, 0, L"y")},
      {"index below 0", Control(kStaticControl, -1, 0, 0, L"y")},
      {"index above 999", Control(kStaticControl, 1000, 0, 0, L"y")},
      {"type above 12", Control(13, 8, 0, 0, L"y")},
      {"negative type", Control(-1, 8, 0, 0, L"y")},
      {"negative position", Control(kEditControl, 8, 0, -1)},
      {"check box without variable", Control(kCheckBoxControl, 8, 0, 0, L"c", L"")},
      {"slider without variable", Control(kSliderControl, 8, 0, 0, L"", L"")},
      {"combo box without list", noList},
      {"label wider than the template", Control(kEditControl, 8, 0, 0, std::wstring(400, L'x'))},
  };
  for (const SCase& c : cases) EXPECT_FALSE(m_controls.AddControl(c.m_info)) << c.m_pszWhy;
  // Still the one static from the start: a refused control leaves neither itself nor its label
  // behind.
  EXPECT_EQ(m_controls.GetWindowCount(), 1);
  // Radio buttons and push buttons need no variable.
  EXPECT_TRUE(m_controls.AddControl(Control(kRadioButtonControl, 8, 0, 0, L"", L"")));
  // Index 9 is unused and the description valid, so the refusal that follows comes from
  // CreateWindows having run.
  m_controls.CreateWindows(nullptr);
  EXPECT_FALSE(m_controls.AddControl(Control(kStaticControl, 9, 0, 0, L"late")));
}

TEST_F(DialogControlsTest, CountsLabelsAsWindowsUpTo255) {
  // Indexes 0 to 252 give 253 windows; the edit and its label then bring them to exactly 255.
  for (int i = 0; i < 253; ++i) ASSERT_TRUE(m_controls.AddControl(Control(kStaticControl, i, 0, 0, L"s")));
  // With 253 windows a control and its label both fit.
  ASSERT_TRUE(m_controls.AddControl(Control(kEditControl, 300, 0, 0, L"Label")));
  EXPECT_EQ(m_controls.GetWindowCount(), 255);
  EXPECT_FALSE(m_controls.AddControl(Control(kStaticControl, 301, 0, 0, L"s")));

  // The fixture's controls are full by now, so the other side of the limit needs a second set with
  // its own host, declared first to outlive it.
  CFakeControlHost host;
  CDialogControls full(host);
  for (int i = 0; i < 254; ++i) ASSERT_TRUE(full.AddControl(Control(kStaticControl, i, 0, 0, L"s")));
  // With 254 a control with a label has no room, one without has.
  EXPECT_FALSE(full.AddControl(Control(kEditControl, 300, 0, 0, L"Label")));
  // 254 + 2 would be 256. The label must not stay behind when its control is refused, and index
  // 300 must remain free for the next line.
  EXPECT_EQ(full.GetWindowCount(), 254);
  EXPECT_TRUE(full.AddControl(Control(kEditControl, 300, 0, 0, L"")));
}

TEST_F(DialogControlsTest, ClassCodesOfWindowIds) {
  ASSERT_TRUE(m_controls.AddControl(Control(kSliderControl, 1, 0, 0, L"Level")));
  ASSERT_TRUE(m_controls.AddControl(Control(kProgressControl, 2, 0, 2)));
  ASSERT_TRUE(m_controls.AddControl(Control(kListViewControl, 3, 0, 4)));
  ASSERT_TRUE(m_controls.AddControl(Control(kComboBoxControl, 4, 0, 8)));
  EXPECT_EQ(m_controls.GetCtrlClass(1001), kClassOther);  // a slider has no code of its own
  EXPECT_EQ(m_controls.GetCtrlClass(2001), kClassStatic);
  EXPECT_EQ(m_controls.GetCtrlClass(1002), kClassProgress);
  EXPECT_EQ(m_controls.GetCtrlClass(1003), kClassListView);
  EXPECT_EQ(m_controls.GetCtrlClass(1004), kClassComboBox);
  EXPECT_EQ(m_controls.GetCtrlClass(1099), kClassOther);
}

TEST_F(DialogControlsTest, MakesEveryTypeAsAWidgetOfTheDialog) {
  for (int type = 0; type <= kLastControlType; ++type) {
    SControlInfo info = Control(type, type, 0, 2 * type, L"T");
    if (type == kGroupBoxControl) info.m_strVariable.clear();
    ASSERT_TRUE(m_controls.AddControl(info)) << type;
  }
  // Being local, the dialog is destroyed before the fixture's m_controls and takes its child
  // widgets with it, so this also runs the case where the window goes first.
  QWidget dialog;
  m_controls.CreateWindows(&dialog);
  for (int type = 0; type <= kLastControlType; ++type) {
    CSPCtrl* pCtrl = m_controls.GetCtrl(1000 + type);
    ASSERT_NE(pCtrl, nullptr) << type;
    EXPECT_EQ(pCtrl->GetWnd()->parentWidget(), &dialog);
    EXPECT_TRUE(pCtrl->IsLive());
  }
}

// Radio groups: the bound button heads the radio buttons after it, labels
// skipped, up to another control or the next bound one.
TEST_F(DialogControlsTest, RadioGroupsSkipLabelsAndEndAtOtherControls) {
  // ASSERT_TRUE returns from the lambda alone: a refused button marks the test as failed, but the
  // lines after the call still run.
  auto radio = [&](int index, const wchar_t* variable) {
    ASSERT_TRUE(m_controls.AddControl(Control(kRadioButtonControl, index, 0, index, L"label", variable)));
  };
  radio(0, L"a");
  radio(1, L"");
  radio(2, L"");
  radio(3, L"b");  // a new group
  radio(4, L"");
  ASSERT_TRUE(m_controls.AddControl(Control(kEditControl, 5, 0, 5)));
  radio(6, L"");  // after another control: no group
  QWidget dialog;
  m_controls.CreateWindows(&dialog);
  auto* pFirst = dynamic_cast<CSPRadioButton*>(m_controls.GetCtrl(1000));
  auto* pSecond = dynamic_cast<CSPRadioButton*>(m_controls.GetCtrl(1003));
  ASSERT_TRUE(pFirst && pSecond);
  // The head counts as a member: buttons 0, 1 and 2 here, 3 and 4 in the second group. Button 6
  // joins neither, as the edit ended the run.
  EXPECT_EQ(pFirst->Members().size(), 3u);
  EXPECT_EQ(pSecond->Members().size(), 2u);
  // Both bits must be set on the head, hence the comparison with the whole mask; the button after
  // it must not start a group of its own.
  EXPECT_EQ(m_controls.Template().GetItem(1000)->m_nStyle & (kWsGroup | kWsTabStop), kWsGroup | kWsTabStop);
  EXPECT_EQ(m_controls.Template().GetItem(1001)->m_nStyle & kWsGroup, 0u);
}

}  // namespace
}  // namespace dialogs
