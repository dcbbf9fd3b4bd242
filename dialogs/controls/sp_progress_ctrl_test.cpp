#include "dialogs/controls/sp_progress_ctrl.h"

#include <gtest/gtest.h>

#include "dialogs/controls/control_test_dialog.h"

namespace dialogs {
namespace {

using Report = CFakeControlHost::SReport;

TEST(ProgressCtrl, PutTable) {
  CControlTestDialog d;
  ASSERT_TRUE(d.Add(CControlTestDialog::Info(kProgressControl, 0, 0, 0, L"value", L"range")));
  d.Create();
  auto& bar = d.As<CSPProgressCtrl>(0);
  const struct {
    const wchar_t* m_pszRange;
    const wchar_t* m_pszValue;
    int m_nStep;
  } cases[] = {
      {L"", L"50", 5000},           // default range 0 .. 100
      {L"100 200", L"150", 5000},   // the scale starts at the low end
      {L"100 200", L"50", 0},
      {L"100 200", L"250", 10000},
      {L"100 200", L"x", 10000},    // no number: unchanged
      {L"0", L"25", 2500},          // no high end: the span stays
      {L"7 7", L"5", 2500},         // an empty span: values are ignored, the range kept
      {L"", L"90", 9000},           // a later good range (the kept span) takes values
      {L"0 10", L"5", 5000},
  };
  for (const auto& c : cases) {
    d.Var(L"range") = c.m_pszRange;
    d.Var(L"value") = c.m_pszValue;
    EXPECT_EQ(bar.Put(), 0);
    EXPECT_EQ(bar.Step(), c.m_nStep) << testing::PrintToString(std::wstring(c.m_pszRange)) << " "
                                     << testing::PrintToString(std::wstring(c.m_pszValue));
  }
  EXPECT_EQ(bar.Get(), 0);
  EXPECT_EQ(d.Var(L"value"), L"5");  // never written
}

TEST(ProgressCtrl, AClickReportsTheValueThere) {
  CControlTestDialog d;
  ASSERT_TRUE(d.Add(CControlTestDialog::Info(kProgressControl, 3, 0, 0, L"value", L"range")));
  d.Create();
  auto& bar = d.As<CSPProgressCtrl>(3);
  bar.resize(200, 20);
  d.Var(L"range") = L"0 100";
  bar.Put();
  ASSERT_TRUE(d.m_driver.ClickAt(3, {50, 10}));
  d.Var(L"range") = L"100 200";
  bar.Put();
  ASSERT_TRUE(d.m_driver.ClickAt(3, {50, 10}));
  EXPECT_EQ(d.TakeReports(), (std::vector<Report>{{kNotifyValue, 1003, 25}, {kNotifyValue, 1003, 125}}));
}

}  // namespace
}  // namespace dialogs
