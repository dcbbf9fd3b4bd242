/*
 * Runs ReadTableAttribute on small tables built in memory and compares the text it returns. The
 * fixture owns one shell, which is handed both to the tables and to the read, so the item lock and
 * the numeric temporaries belong to the same owner. A temporary comes back as a name, which the
 * fixture looks up in that shell to reach the matrix. The read helper also expects the table to be
 * unlocked afterwards, so it suits only tables that were unlocked before.
 */
#include "items/table/table_attribute.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/table/table_test_support.h"
#include "shell/core/shell.h"
#include "shell/core/shell_services.h"
#include "shell/items/numeric_temp.h"
#include "shell/values/num_matrix.h"

namespace {

class TableAttribute : public ::testing::Test {
 protected:
  TableAttribute() { m_shell.SetName(L"X00000042"); }
  std::wstring Read(CShellTable& table, std::vector<std::wstring> args) {
    std::wstring text;
    ReadTableAttribute(m_shell, text, static_cast<int>(args.size()), args.data(), table);
    EXPECT_EQ(table.GetLockOwner(), LockOwner::kNone);
    return text;
  }
  std::wstring Describe(CShellTable& table) {
    std::wstring text;
    ReadTableAttribute(m_shell, text, -1, nullptr, table);
    return text;
  }
  const CNumMatrix* Temp(const std::wstring& name) {
    return CNumericTemp::MatrixOf(m_shell.FindItem(name, CShell::kNumericTemp));
  }

  // Must stay above m_shell: the shell gets the address of the services when it is built, and
  // members are built in this order and destroyed in reverse.
  CShellServices m_services;
  CShell m_shell{nullptr, &m_services};
};

TEST_F(TableAttribute, KeywordsAndCellsOfAnExtendedTable) {
  auto table = MakeTable({{kFieldString, L"Name"}, {kFieldNum, L"Value"}}, CShellTable::kExtended, &m_shell);
  AddRow(*table, L"a;1.5");
  AddRow(*table, L"b;2.5");
  AddRow(*table, L"c;3.5");
  // Tagging entry 1 alone gives the !TAGGED cases both answers, and later leaves the ranged view
  // one entry, so index 0 then reads "b".
  table->SetRowTag(1, 1, nullptr);
  table->SetColumnFormat(1, nullptr, 0, -1, -1, 1, -1);
  table->SetFieldFlag(1, STableField::kValueUserDefault, true);
  // Entries count from 0, so {"1", "Name"} reads "b", the second row. A field may be given by name
  // or slot. An unknown keyword or field, or an entry past the end, gives empty text.
  struct Case {
    std::vector<std::wstring> args;
    const wchar_t* text;
  } cases[] = {
      {{L"!NROW"}, L"3"},       {{L"!NCOL"}, L"2"},        {{L"!EXT"}, L"1"},          {{L"!DIR"}, L"0"},
      {{L"!IO"}, L"0"},         {{L"!LSEP"}, L";"},        {{L"!VSEP"}, L"="},         {{L"!SHELL"}, L"X00000042"},
      {{L"!USERS"}, L"1"},      {{L"!RANGED"}, L"0"},      {{L"!FIELDS"}, L"2"},       {{L"!F", L"1", L"NAME"}, L"Value"},
      {{L"!NOSUCH"}, L""},      {{L"1", L"Name"}, L"b"},   {{L"2", L"1"}, L"3.5"},     {{L"1", L"!TAGGED"}, L"1"},
      {{L"0", L"!TAGGED"}, L"0"}, {{L"3", L"Name"}, L""},  {{L"1", L"Nothing"}, L""},
      {{L"!EDITABLE", L"Value"}, L"1"}, {{L"!EDITABLE", L"Name"}, L"0"}, {{L"!EDITABLE", L"x"}, L"0"},
      {{L"!MULTIROW", L"1"}, L"0"},     {{L"!VUSERDEFAULT", L"Value"}, L"1"}, {{L"!VUSERDEFAULT", L"0"}, L"0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(*table, c.args), c.text) << c.args[0];
  // "3" is an entry number, not the keyword at position 3.
  EXPECT_EQ(Read(*table, {L"3"}), L"");
  EXPECT_FALSE(Read(*table, {L"1"}).empty());
  EXPECT_EQ(Describe(*table), L"type=extended, fields=2, size=3, visible=all");
  table->SetRanged(1);
  EXPECT_EQ(Read(*table, {L"0", L"Name"}), L"b");
  EXPECT_EQ(Describe(*table), L"type=extended, fields=2, size=1, visible=tagged");
}

TEST_F(TableAttribute, NumericTemporaries) {
  auto table = MakeTable({{kFieldNum, L"X"}, {kFieldNum, L"Y"}}, CShellTable::kExtended, &m_shell);
  AddRow(*table, L"1;2");
  AddRow(*table, L"3;4");
  AddRow(*table, L"5;6");
  // "last" is the bottom right element. {"*", "Y"} is the column 2, 4, 6 and ends in 6; {"1", "*"}
  // turns entry 1 into a column of 3 over 4.
  struct Case {
    std::vector<std::wstring> args;
    int rows, columns;
    double last;
  } cases[] = {{{L"*"}, 3, 2, 6}, {{L"*", L"*"}, 3, 2, 6}, {{L"*", L"Y"}, 3, 1, 6}, {{L"1", L"*"}, 2, 1, 4}};
  for (const Case& c : cases) {
    const CNumMatrix* temp = Temp(Read(*table, c.args));
    ASSERT_TRUE(temp) << c.args[0];
    EXPECT_EQ(temp->GetRows(), c.rows);
    EXPECT_EQ(temp->GetColumns(), c.columns);
    EXPECT_EQ(temp->GetAt(c.rows - 1, c.columns - 1), c.last);
  }
  EXPECT_EQ(Read(*table, {L"*", L"Z"}), L"");
  // With the row switch off the first argument names a field.
  table->SetMode(table->GetMode() & ~CShellTable::kModeEntries);
  std::wstring format;
  table->GetFieldFormatText(1, format);
  EXPECT_EQ(Read(*table, {L"Y"}), format);
}

TEST_F(TableAttribute, SimpleTable) {
  auto table = std::make_unique<CShellTable>(&m_shell, 1, 0, 0, 0);
  AddRow(*table, L"first");
  AddRow(*table, L"second");
  table->SetRowTag(0, 1, nullptr);
  EXPECT_EQ(Read(*table, {L"1"}), L"second");
  EXPECT_EQ(Read(*table, {L"0", L"!TAG"}), L"1");
  EXPECT_EQ(Read(*table, {L"2"}), L"");
  EXPECT_EQ(Read(*table, {L"!EXTENDED"}), L"0");
  EXPECT_EQ(Describe(*table), L"type=simple, size=2, visible=all");
}

TEST_F(TableAttribute, ReadKeepsALockTheShellHeld) {
  auto table = MakeTable({{kFieldNum, L"X"}}, CShellTable::kExtended, &m_shell);
  // The lock is taken before the read, so the helper, which expects no owner afterwards, cannot be
  // used here.
  table->Lock(LockOwnerOf(m_shell), false);
  std::wstring text;
  std::vector<std::wstring> args{L"!NROW"};
  ReadTableAttribute(m_shell, text, 1, args.data(), *table);
  EXPECT_EQ(text, L"0");
  EXPECT_EQ(table->GetLockOwner(), LockOwnerOf(m_shell));
  table->Unlock(false);
}

}  // namespace
