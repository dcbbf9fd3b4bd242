/*
 * Drives a slider in a test dialog, by variables through Put and Get and by simulated keys and
 * clicks. The tests set the "range" and "value" variables, call Put, and compare positions on the
 * scale of 0 to 1000 with the text that Get writes back. State left in the slider by one Put is
 * part of what is tested, so the order of steps and table rows matters.
 */
#include "dialogs/controls/sp_slider_ctrl.h"

#include <gtest/gtest.h>

#include "dialogs/controls/control_test_dialog.h"

namespace dialogs {
namespace {

using Report = CFakeControlHost::SReport;

class SliderTest : public testing::Test {
 protected:
  // Adds a single slider as control 0 and creates the dialog, so a test calls it once. The
  // reference stays valid as long as the fixture's dialog keeps the control.
  CSPSliderCtrl& Make(uint32_t options) {
    SControlInfo info = CControlTestDialog::Info(kSliderControl, 0, 0, 0, L"value", L"range");
    info.m_nOptions = options;
    info.m_dWidth = 20;
    info.m_dHeight = 2;
    EXPECT_TRUE(m_d.Add(info));
    m_d.Create();
    return m_d.As<CSPSliderCtrl>(0);
  }
  CControlTestDialog m_d;
};

// The rows share one slider and build on each other. The fourth still has the range -1 to 1, where
// 0.25 lies at 1.25 / 2 of the way, or 625. The fifth is refused and keeps both, and the sixth
// changes only the range, so 625 becomes 62.5.
TEST_F(SliderTest, PutAndGetTable) {
  CSPSliderCtrl& slider = Make(option::kHorizontal | 2);
  const struct {
    const wchar_t* m_pszRange;
    const wchar_t* m_pszValue;
    int m_nResult;
    int m_nPosition;
    const wchar_t* m_pszGet;
  } cases[] = {
      {L"0 10 3", L"5", 0, 500, L"5"},
      {L"0 10 3", L"12", 0, 1000, L"10"},
      {L"-1 1", L"0.5", 0, 750, L"0.5"},  // a missing step keeps the last
      {L"", L"0.25", 0, 625, L"0.25"},     // missing settings keep the range
      {L"5 5 1", L"1", kBadSliderValue, 625, L"0.25"},
      {L"0 100 10", L"none", kBadSliderValue, 625, L"62.5"},  // the new range, the old position
      {L"0 1 0.1", L"0.6", 0, 600, L"0.6"},                   // as macros write numbers
  };
  for (const auto& c : cases) {
    m_d.Var(L"range") = c.m_pszRange;
    m_d.Var(L"value") = c.m_pszValue;
    EXPECT_EQ(slider.Put(), c.m_nResult) << testing::PrintToString(std::wstring(c.m_pszRange));
    EXPECT_EQ(slider.Position(), c.m_nPosition) << testing::PrintToString(std::wstring(c.m_pszRange));
    // Get overwrites the variable even after a failed Put, which shows what the slider kept and
    // not what the row supplied.
    slider.Get();
    EXPECT_EQ(m_d.Var(L"value"), c.m_pszGet) << testing::PrintToString(std::wstring(c.m_pszRange));
  }
}

// The ticks are the multiples of 3 within 0 to 10, that is 3, 6 and 9. The second range has its
// minimum above its maximum, so Put returns before it reads the value 15.
TEST_F(SliderTest, RefusedRangeKeepsRangeTicksAndPosition) {
  CSPSliderCtrl& slider = Make(option::kHorizontal | 1);
  m_d.Var(L"range") = L"0 10 3";
  m_d.Var(L"value") = L"6";
  ASSERT_EQ(slider.Put(), 0);
  EXPECT_EQ(slider.Ticks(), (std::vector<int>{300, 600, 900}));
  m_d.Var(L"range") = L"20 10 1";
  m_d.Var(L"value") = L"15";
  EXPECT_EQ(slider.Put(), kBadSliderValue);
  EXPECT_EQ(slider.Scale().Minimum(), 0);
  EXPECT_EQ(slider.Scale().Maximum(), 10);
  EXPECT_EQ(slider.Ticks(), (std::vector<int>{300, 600, 900}));
  EXPECT_EQ(slider.Position(), 600);
}

TEST_F(SliderTest, SelectionRangeTransfersBothEnds) {
  CSPSliderCtrl& slider = Make(option::kHorizontal | option::kSelectionRange);
  m_d.Var(L"range") = L"0 10 0";
  // The ends are given in reverse order to show that Put sorts them and Get writes the smaller
  // first.
  m_d.Var(L"value") = L"7 2";
  ASSERT_EQ(slider.Put(), 0);
  EXPECT_EQ(slider.SelectionStart(), 200);
  EXPECT_EQ(slider.SelectionEnd(), 700);
  slider.Get();
  EXPECT_EQ(m_d.Var(L"value"), L"2 7");
  m_d.Var(L"value") = L"4";  // one number: an empty range there
  ASSERT_EQ(slider.Put(), 0);
  slider.Get();
  EXPECT_EQ(m_d.Var(L"value"), L"4 4");
}

TEST_F(SliderTest, VerticalHasTheMaximumOnTop) {
  CSPSliderCtrl& slider = Make(option::kVertical);
  m_d.Var(L"range") = L"0 10 5";
  m_d.Var(L"value") = L"10";
  ASSERT_EQ(slider.Put(), 0);
  // The maximum is position 0 on a vertical slider, yet Get must still return the value 10.
  EXPECT_EQ(slider.Position(), 0);
  slider.Get();
  EXPECT_EQ(m_d.Var(L"value"), L"10");
}

TEST_F(SliderTest, UserMovesAreUpdates) {
  CSPSliderCtrl& slider = Make(option::kHorizontal);
  m_d.Var(L"range") = L"0 1000 100";
  m_d.Var(L"value") = L"500";
  ASSERT_EQ(slider.Put(), 0);
  ASSERT_TRUE(m_d.m_driver.PressKey(0, Qt::Key_Right));
  ASSERT_TRUE(m_d.m_driver.PressKey(0, Qt::Key_End));
  // Right moves from 500 to 501 and End to 1000, one report each, and Put adds none. The 1000 in
  // both reports is the control's id, not its position.
  EXPECT_EQ(m_d.TakeReports(), (std::vector<Report>{{kNotifyUpdate, 1000, 0}, {kNotifyUpdate, 1000, 0}}));
  slider.Get();
  EXPECT_EQ(m_d.Var(L"value"), L"1000");
  ASSERT_TRUE(m_d.m_driver.ClickAt(0, {slider.width() / 2, slider.height() / 2}));
  // The middle pixel does not fall exactly on position 500, so some positions of tolerance are
  // allowed.
  EXPECT_NEAR(slider.Position(), 500, 10);
  EXPECT_EQ(m_d.TakeReports().size(), 1u);
}

}  // namespace
}  // namespace dialogs
