/*
 * Checks how a spin control turns its settings and value into a step count, and that arrow steps
 * stop at the top and report only real moves. Both tests read the outcome through Position or
 * through the text that Get writes.
 */
#include "dialogs/controls/sp_spin_button_ctrl.h"

#include <gtest/gtest.h>

#include "dialogs/controls/control_test_dialog.h"

namespace dialogs {
namespace {

using Report = CFakeControlHost::SReport;

// Values land on whole steps: with step 0.3, 0.5 goes to step 2 and comes back as 0.6. The rows
// share one control, so the last one, whose range is refused, depends on the number of steps left
// by the row before it.
TEST(SpinCtrl, PutAndGetTable) {
  CControlTestDialog d;
  ASSERT_TRUE(d.Add(CControlTestDialog::Info(kSpinControl, 0, 0, 0, L"value", L"range")));
  d.Create();
  auto& spin = d.As<CSPSpinButtonCtrl>(0);
  const struct {
    const wchar_t* m_pszRange;
    const wchar_t* m_pszValue;
    int m_nPosition;
    const wchar_t* m_pszGet;  // as macros write numbers: the shortest text that reads back
  } cases[] = {
      {L"", L"30", 3, L"30"},                      // defaults 0, 100, 10
      {L"0 1 0.3", L"0.5", 2, L"0.6"},
      {L"0 1 0.3", L"9", 4, L"1.2"},
      {L"0 100000 1", L"70000", 70000, L"70000"},  // beyond 16 bits
      {L"10 0 1", L"12", 2, L"12"},                // bad range: steps kept, settings used
  };
  for (const auto& c : cases) {
    d.Var(L"range") = c.m_pszRange;
    d.Var(L"value") = c.m_pszValue;
    EXPECT_EQ(spin.Put(), 0);
    EXPECT_EQ(spin.Position(), c.m_nPosition) << testing::PrintToString(std::wstring(c.m_pszRange));
    spin.Get();
    EXPECT_EQ(d.Var(L"value"), c.m_pszGet) << testing::PrintToString(std::wstring(c.m_pszRange));
  }
}

TEST(SpinCtrl, ArrowsStepWithinTheRangeAndReportUpdates) {
  CControlTestDialog d;
  SControlInfo info = CControlTestDialog::Info(kSpinControl, 2, 0, 0, L"value", L"range");
  info.m_nOptions = option::kVertical;
  ASSERT_TRUE(d.Add(info));
  d.Create();
  auto& spin = d.As<CSPSpinButtonCtrl>(2);
  d.Var(L"range") = L"0 3 1";
  d.Var(L"value") = L"2";
  // Put comes first, so that the steps start at 2 with a top of 3.
  spin.Put();
  ASSERT_TRUE(d.m_driver.Step(2, +1));
  ASSERT_TRUE(d.m_driver.Step(2, +1));  // at the top: no move, no report
  spin.Get();
  EXPECT_EQ(d.Var(L"value"), L"3");
  ASSERT_TRUE(d.m_driver.Step(2, -1));
  spin.Get();
  EXPECT_EQ(d.Var(L"value"), L"2");
  // Three steps give two reports, as the one at the top moved nothing. The id 1002 belongs to
  // control 2.
  EXPECT_EQ(d.TakeReports(), (std::vector<Report>{{kNotifyUpdate, 1002, 0}, {kNotifyUpdate, 1002, 0}}));
}

}  // namespace
}  // namespace dialogs
