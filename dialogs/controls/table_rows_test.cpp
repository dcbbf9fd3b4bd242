/*
 * Runs the row and tag transfers on a real three-row table under two invented lock owners. One
 * test follows a read and a tag write with a free table; the other has one owner hold the table
 * and checks that the second is refused while the holder's own transfer works.
 */
#include "dialogs/controls/table_rows.h"

#include <gtest/gtest.h>


#include "items/table/shell_table.h"
#include "items/table/table_row.h"

namespace dialogs {
namespace {

const LockOwner kShellA = static_cast<LockOwner>(1);
const LockOwner kShellB = static_cast<LockOwner>(2);

class TableRowsTest : public testing::Test {
 protected:
  void SetUp() override {
    m_table.DefineField(false, nullptr, 0, kFieldString, L"name", 0, 0);
    int32_t row = 0;
    EXPECT_TRUE(m_table.AppendRows(row, 3));
    // The cells become "a", "b" and "c"; with row 1 tagged below, the expected flags are {false,
    // true, false}.
    for (int32_t r = 0; r < 3; ++r) EXPECT_TRUE(m_table.SetCellText(r, 0, std::wstring(1, L'a' + r), nullptr));
    m_table.SetRowTag(1, 1, nullptr);
  }
  CShellTable m_table{nullptr, 1, 0, 0, 0};
};

TEST_F(TableRowsTest, ReadsEntriesWithTheirTagsAndWritesTags) {
  STableRows rows;
  ASSERT_EQ(ReadTableRows(m_table, kShellA, rows), 0);
  ASSERT_EQ(rows.m_texts.size(), 3u);
  // A search, not a comparison, since the text comes in the table's own row format.
  EXPECT_NE(rows.m_texts[2].find(L'c'), std::wstring::npos);
  EXPECT_EQ(rows.m_tagged, (std::vector<bool>{false, true, false}));
  ASSERT_EQ(WriteTableTags(m_table, kShellA, {true, false}), 0);
  EXPECT_TRUE(m_table.IsRowTagged(0));
  EXPECT_FALSE(m_table.IsRowTagged(1));
  EXPECT_FALSE(m_table.IsRowTagged(2));  // beyond the list: untagged
  EXPECT_EQ(m_table.GetLockOwner(), LockOwner::kNone);  // the lock is given back
}

TEST_F(TableRowsTest, AnotherShellsLockRefusesAndTheOwnersLockStays) {
  bool bAlready = false;
  ASSERT_TRUE(m_table.TryLock(kShellB, &bAlready, 0, false));
  STableRows rows;
  EXPECT_EQ(ReadTableRows(m_table, kShellA, rows), kItemLocked);
  EXPECT_EQ(WriteTableTags(m_table, kShellA, {true}), kItemLocked);
  EXPECT_FALSE(m_table.IsRowTagged(0));
  // The owning shell holds it itself: the transfer works and keeps its lock.
  EXPECT_EQ(ReadTableRows(m_table, kShellB, rows), 0);
  // A transfer that released a lock it merely found would leave kNone here.
  EXPECT_EQ(m_table.GetLockOwner(), kShellB);
  m_table.Unlock(false);
}

}  // namespace
}  // namespace dialogs
