/*
 * Drives list boxes through a fake host, checking what Put shows, what Get writes back and which
 * reports the user's clicks raise. Each test adds a control to a test dialog, creates it, then
 * sets up variables or table rows before a transfer. Steps within a test build on the state left
 * by earlier ones.
 */
#include "dialogs/controls/sp_list_box.h"

#include <gtest/gtest.h>

#include "dialogs/controls/control_test_dialog.h"

namespace dialogs {
namespace {

using Report = CFakeControlHost::SReport;

TEST(ListBox, WordsOfAVariableAndTheSelectedIndex) {
  CControlTestDialog d;
  SControlInfo info = CControlTestDialog::Info(kListBoxControl, 3, 0, 0, L"sel", L"words");
  info.m_dWidth = 10;
  info.m_dHeight = 8;
  ASSERT_TRUE(d.Add(info));
  d.Create();
  auto& list = d.As<CSPListBox>(3);
  d.Var(L"words") = L"alpha beta gamma";
  const struct {
    const wchar_t* m_pszPut;
    const wchar_t* m_pszGet;
  } cases[] = {{L"2", L"2"}, {L"3", L"-1"}, {L"0", L"0"}, {L"none", L"-1"}};
  for (const auto& c : cases) {
    d.Var(L"sel") = c.m_pszPut;
    EXPECT_EQ(list.Put(), 0);
    EXPECT_EQ(list.count(), 3);
    list.Get();
    EXPECT_EQ(d.Var(L"sel"), c.m_pszGet) << testing::PrintToString(std::wstring(c.m_pszPut));
  }
  EXPECT_TRUE(d.TakeReports().empty());  // transfers report nothing
  ASSERT_TRUE(d.m_driver.Select(3, 1));
  EXPECT_EQ(d.TakeReports(), (std::vector<Report>{{kNotifyUpdate, 1003, 0}}));
  list.Get();
  EXPECT_EQ(d.Var(L"sel"), L"1");
  ASSERT_TRUE(d.m_driver.DoubleClickRow(3, 2));
  // The first click selects the row, the second makes the command.
  EXPECT_EQ(d.TakeReports(), (std::vector<Report>{{kNotifyUpdate, 1003, 0}, {kNotifyCommand, 1003, 0}}));
}

TEST(ListBox, MultipleSelectionIsTheTablesTags) {
  CControlTestDialog d;
  SControlInfo info = CControlTestDialog::Info(kListBoxControl, 0, 0, 0, L"count", L"tab");
  info.m_nOptions = option::kTable | option::kMultipleSelection;
  info.m_dHeight = 8;
  ASSERT_TRUE(d.Add(info));
  d.Create();
  STableRows& table = d.m_host.m_tables[L"tab"];
  table.m_texts = {L"a", L"b", L"c", L"d"};
  table.m_tagged = {false, true, false, true};
  auto& list = d.As<CSPListBox>(0);
  ASSERT_EQ(list.Put(), 0);
  EXPECT_TRUE(list.item(1)->isSelected());
  EXPECT_FALSE(list.item(2)->isSelected());
  // Tags on rows 1 and 3 become tags on rows 1 and 2, a count of 2.
  list.item(2)->setSelected(true);
  list.item(3)->setSelected(false);
  ASSERT_EQ(list.Get(), 0);
  EXPECT_EQ(table.m_tagged, (std::vector<bool>{false, true, true, false}));
  EXPECT_EQ(d.Var(L"count"), L"2");
  // A locked table writes neither tags nor the variable.
  d.m_host.m_bTablesLocked = true;
  // A third selected row would make the count 3, so the unchanged 2 shows that nothing was
  // written.
  list.item(0)->setSelected(true);
  EXPECT_EQ(list.Get(), kItemLocked);
  EXPECT_EQ(d.Var(L"count"), L"2");
  // A missing table writes 0.
  d.m_host.m_bTablesLocked = false;
  // This destroys what table refers to, so that reference must not be used afterwards.
  d.m_host.m_tables.clear();
  EXPECT_EQ(list.Get(), 0);
  EXPECT_EQ(d.Var(L"count"), L"0");
}

TEST(ListBox, WithoutNamesOrShellNothingChanges) {
  CControlTestDialog d;
  ASSERT_TRUE(d.Add(CControlTestDialog::Info(kListBoxControl, 0, 0, 0, L"sel", L"words")));
  d.Create();
  d.Var(L"words") = L"a b";
  d.Var(L"sel") = L"1";
  // Loads two words first, so the final count of 0 shows that the second Put cleared them.
  d.Ctrl(0).Put();
  d.m_host.m_bHasShell = false;
  EXPECT_EQ(d.Ctrl(0).Put(), 0);
  EXPECT_EQ(d.As<CSPListBox>(0).count(), 0);  // emptied, nothing to read
}

}  // namespace
}  // namespace dialogs
