/*
 * Drives a combo box through a test dialog: variables are set, Put is called, and the entries and
 * the selection or text are compared. User input goes through the dialog's driver, and the reports
 * it causes are collected from the fake host. The cases cover an index list, an editable field and
 * a table that becomes locked.
 */
#include "dialogs/controls/sp_combo_box.h"

#include <gtest/gtest.h>

#include "dialogs/controls/control_test_dialog.h"

namespace dialogs {
namespace {

using Report = CFakeControlHost::SReport;

std::vector<std::wstring> Entries(const QComboBox& combo) {
  std::vector<std::wstring> entries;
  for (int i = 0; i < combo.count(); ++i) entries.push_back(combo.itemText(i).toStdWString());
  return entries;
}

TEST(ComboBox, ListsFromATextAndSelectsTheIndex) {
  CControlTestDialog d;
  SControlInfo info = CControlTestDialog::Info(kComboBoxControl, 0, 0, 0, L"sel", L"list");
  info.m_cDelimiter = L';';
  ASSERT_TRUE(d.Add(info));
  d.Create();
  auto& combo = d.As<CSPComboBox>(0);
  // Empty pieces before, between and after the delimiters give no entries, so only a and b remain
  // and "1" means b.
  d.Var(L"list") = L";a;;b;";
  const struct {
    const wchar_t* m_pszPut;
    int m_nSelected;
  } cases[] = {{L"1", 1}, {L"0", 0}, {L"5", -1}, {L"-1", -1}, {L"x", -1}};
  for (const auto& c : cases) {
    d.Var(L"sel") = c.m_pszPut;
    EXPECT_EQ(combo.Put(), 0);
    EXPECT_EQ(Entries(combo), (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_EQ(combo.currentIndex(), c.m_nSelected) << testing::PrintToString(std::wstring(c.m_pszPut));
    combo.Get();
    // A text such as "5" does not survive the round trip: nothing was selected, so Get replaces it
    // with "-1".
    EXPECT_EQ(d.Var(L"sel"), std::to_wstring(c.m_nSelected));
  }
  // The user's choice is an update, Return with the list closed a command.
  ASSERT_TRUE(d.m_driver.Select(0, 1));
  // This single report is the whole list, so the five Put calls before it sent none.
  EXPECT_EQ(d.TakeReports(), (std::vector<Report>{{kNotifyUpdate, 1000, 0}}));
  combo.Get();
  EXPECT_EQ(d.Var(L"sel"), L"1");
  ASSERT_TRUE(d.m_driver.PressKey(0, Qt::Key_Return));
  EXPECT_EQ(d.TakeReports(), (std::vector<Report>{{kNotifyCommand, 1000, 0}}));
}

TEST(ComboBox, EditableKindTransfersItsText) {
  CControlTestDialog d;
  SControlInfo info = CControlTestDialog::Info(kComboBoxControl, 0, 0, 0, L"text", L"list");
  info.m_nOptions = option::kEditable;
  ASSERT_TRUE(d.Add(info));
  ASSERT_TRUE(d.Add(CControlTestDialog::Info(kCheckBoxControl, 1, 0, 3, L"other")));
  d.Create();
  d.Var(L"list") = L"red green";
  // No entry matches this text; the editable kind shows it all the same.
  d.Var(L"text") = L"blue";
  d.Ctrl(0).Put();
  EXPECT_EQ(d.As<CSPComboBox>(0).currentText().toStdWString(), L"blue");
  d.As<CSPComboBox>(0).setFocus();
  ASSERT_TRUE(d.m_driver.Type(0, L"!"));
  d.Ctrl(0).Get();
  EXPECT_EQ(d.Var(L"text"), L"blue!");
}

TEST(ComboBox, TableRowsAndALockedTable) {
  CControlTestDialog d;
  SControlInfo info = CControlTestDialog::Info(kComboBoxControl, 0, 0, 0, L"sel", L"tab");
  info.m_nOptions = option::kTable;
  ASSERT_TRUE(d.Add(info));
  d.Create();
  d.m_host.m_tables[L"tab"].m_texts = {L"row 1", L"row 2", L"row 3"};
  d.Var(L"sel") = L"2";
  EXPECT_EQ(d.Ctrl(0).Put(), 0);
  EXPECT_EQ(Entries(d.As<CSPComboBox>(0)), (std::vector<std::wstring>{L"row 1", L"row 2", L"row 3"}));
  EXPECT_EQ(d.As<CSPComboBox>(0).currentIndex(), 2);
  // The box still holds three rows here, so the count of 0 below comes from the failed Put
  // clearing it.
  d.m_host.m_bTablesLocked = true;
  EXPECT_EQ(d.Ctrl(0).Put(), kItemLocked);
  EXPECT_EQ(d.As<CSPComboBox>(0).count(), 0);
}

}  // namespace
}  // namespace dialogs
