#include "dialogs/controls/sp_button.h"

#include <gtest/gtest.h>

#include "dialogs/controls/control_test_dialog.h"

namespace dialogs {
namespace {

using Report = CFakeControlHost::SReport;

TEST(PushButton, PutShowsPushedGetWritesItAndAClickIsACommand) {
  CControlTestDialog d;
  SControlInfo info = CControlTestDialog::Info(kButtonControl, 4, 1, 1);
  info.m_strText = L"Go";
  ASSERT_TRUE(d.Add(info));
  d.Create();
  auto& button = d.As<CSPPushButton>(4);
  for (const auto& [text, down] : {std::pair{L"1", true}, {L"0", false}, {L"yes", false}}) {
    d.Var(L"v") = text;
    EXPECT_EQ(button.Put(), 0);
    EXPECT_EQ(button.isDown(), down) << testing::PrintToString(std::wstring(text));
    EXPECT_EQ(button.Get(), 0);
    EXPECT_EQ(d.Var(L"v"), down ? L"1" : L"0");
  }
  ASSERT_TRUE(d.m_driver.Click(4));
  EXPECT_EQ(d.TakeReports(), (std::vector<Report>{{kNotifyCommand, 1004, 0}}));
}

TEST(CheckBox, StatesAsTextsAndClicksAsUpdates) {
  CControlTestDialog d;
  SControlInfo two = CControlTestDialog::Info(kCheckBoxControl, 1, 0, 0, L"two");
  two.m_strText = L"Two";
  SControlInfo three = CControlTestDialog::Info(kCheckBoxControl, 2, 0, 2, L"three");
  three.m_strText = L"Three";
  three.m_nOptions = option::kThreeState;
  ASSERT_TRUE(d.Add(two) && d.Add(three));
  d.Create();
  const struct {
    const wchar_t* m_pszPut;
    const wchar_t* m_pszTwo;    // what Get writes afterwards
    const wchar_t* m_pszThree;
  } cases[] = {{L"1", L"1", L"1"}, {L"2", L"1", L"2"}, {L"0", L"0", L"0"}, {L"x", L"0", L"0"}};
  for (const auto& c : cases) {
    d.Var(L"two") = d.Var(L"three") = c.m_pszPut;
    d.Ctrl(1).Put(), d.Ctrl(2).Put();
    d.Ctrl(1).Get(), d.Ctrl(2).Get();
    EXPECT_EQ(d.Var(L"two"), c.m_pszTwo) << testing::PrintToString(std::wstring(c.m_pszPut));
    EXPECT_EQ(d.Var(L"three"), c.m_pszThree) << testing::PrintToString(std::wstring(c.m_pszPut));
  }
  ASSERT_TRUE(d.m_driver.Click(1));
  EXPECT_EQ(d.TakeReports(), (std::vector<Report>{{kNotifyUpdate, 1001, 0}}));
  d.Ctrl(1).Get();
  EXPECT_EQ(d.Var(L"two"), L"1");
}

class RadioGroup : public testing::Test {
 protected:
  void SetUp() override {
    // A group of three (each with its label first), an edit, then a radio
    // button of no group.
    for (int i = 0; i < 3; ++i) {
      SControlInfo info = CControlTestDialog::Info(kRadioButtonControl, i, 0, 1.5 * i, i == 0 ? L"choice" : L"");
      info.m_strText = L"Option";
      ASSERT_TRUE(m_d.Add(info));
    }
    ASSERT_TRUE(m_d.Add(CControlTestDialog::Info(kEditControl, 3, 0, 5, L"text")));
    ASSERT_TRUE(m_d.Add(CControlTestDialog::Info(kRadioButtonControl, 4, 0, 7, L"")));
    m_d.Create();
  }
  bool Checked(int i) { return m_d.As<CSPRadioButton>(i).isChecked(); }
  CControlTestDialog m_d;
};

TEST_F(RadioGroup, PutMarksTheNthButtonAndGetCountsToTheMarkedOne) {
  m_d.Var(L"choice") = L"1";
  EXPECT_EQ(m_d.Ctrl(0).Put(), 0);
  EXPECT_FALSE(Checked(0));
  EXPECT_TRUE(Checked(1));
  EXPECT_FALSE(Checked(2));
  m_d.Ctrl(0).Get();
  EXPECT_EQ(m_d.Var(L"choice"), L"1");
  // Beyond the group nothing is marked; Get then gives the group's size,
  // not counting the radio button after the edit.
  m_d.Var(L"choice") = L"7";
  m_d.Ctrl(0).Put();
  m_d.Ctrl(0).Get();
  EXPECT_EQ(m_d.Var(L"choice"), L"3");
  // A text that is no number marks the first button; a fraction is cut.
  m_d.Var(L"choice") = L"none";
  m_d.Ctrl(0).Put();
  EXPECT_TRUE(Checked(0));
  m_d.Var(L"choice") = L"2.7";
  m_d.Ctrl(0).Put();
  EXPECT_TRUE(Checked(2));
  // Members do not transfer.
  EXPECT_EQ(m_d.Ctrl(1).Get(), 0);
  EXPECT_EQ(m_d.Var(L"choice"), L"2.7");
}

TEST_F(RadioGroup, AClickMarksTheButtonAloneAndReportsTheGroupHead) {
  ASSERT_TRUE(m_d.m_driver.Click(2));
  EXPECT_EQ(m_d.TakeReports(), (std::vector<Report>{{kNotifyCommand, 1000, 0}}));
  ASSERT_TRUE(m_d.m_driver.Click(1));
  ASSERT_TRUE(m_d.m_driver.Click(1));  // a second click keeps it marked
  EXPECT_TRUE(Checked(1));
  EXPECT_FALSE(Checked(2));
  m_d.TakeReports();
  // The radio button of no group reports nothing, and leaves the group.
  ASSERT_TRUE(m_d.m_driver.Click(4));
  EXPECT_TRUE(m_d.TakeReports().empty());
  EXPECT_TRUE(Checked(1));
}

}  // namespace
}  // namespace dialogs
