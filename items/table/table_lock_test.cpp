/*
 * Exercises a table's lock with calls from one thread and with a second thread competing for it. A
 * lock may carry a snapshot: row order, tags, ranged view and mode go back at Unlock, while cell
 * values written in between stay. Ownership follows the owner passed in, not the calling thread,
 * so one thread can play both shells. The last test stands apart and checks only the description
 * text.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "items/table/shell_table.h"
#include "items/table/table_test_support.h"
#include "platform/sync/event.h"

namespace {

constexpr LockOwner kShellA = static_cast<LockOwner>(1);
constexpr LockOwner kShellB = static_cast<LockOwner>(2);

TEST(TableLock, SnapshotRestoresOrderTagsAndViewButKeepsValues) {
  auto table = MakeTable({{kFieldInt, L"k"}, {kFieldString, L"s"}});
  for (const wchar_t* text : {L"3;c", L"1;a", L"2;b"}) AddRow(*table, text);
  table->SetRowTag(1, 1, nullptr);
  // Lock answers false when it newly takes the lock and true when that owner already held it, so
  // false is the normal outcome here.
  EXPECT_FALSE(table->Lock(kShellA, true));
  const int32_t key[] = {0};
  const int up[] = {0};
  table->Sort(1, key, up, false);
  table->ModifyAllRows(2);
  table->SetRanged(1);
  table->SetMode(0);
  EXPECT_TRUE(table->SetCellText(2, 1, L"changed", nullptr));  // row "3" after the sort
  int32_t row = 0;
  // While the snapshot stands the table takes no new row, and ModifyAllRows(-1), which otherwise
  // empties a table, leaves all three.
  EXPECT_FALSE(table->AppendRows(row, 1));
  table->ModifyAllRows(-1);
  EXPECT_EQ(table->GetRowCount(), 3);
  table->Unlock(false);
  EXPECT_EQ(table->GetLockOwner(), LockOwner::kNone);
  EXPECT_FALSE(table->HasSnapshot());
  EXPECT_EQ(Column(*table, 0), L"3|1|2");
  // The edit was made at sorted row 2; Unlock carries it along with its row, back to position 0.
  EXPECT_EQ(Column(*table, 1), L"changed|a|b");
  EXPECT_TRUE(table->IsRowTagged(1));
  EXPECT_EQ(table->GetTaggedCount(), 1);
  EXPECT_FALSE(table->IsRanged());
  EXPECT_EQ(table->GetMode(), CShellTable::kModeEntries);
  EXPECT_TRUE(table->AppendRows(row, 1));
}

// A parameter table whose rows were deleted and sorted, then sorted again
// under a snapshot, gets every row's own values back.
TEST(TableLock, ParameterSnapshotKeepsEveryRowsValues) {
  CShellTable table(nullptr, 2, CShellTable::kParameter, 0, 0);
  table.DefineField(false, nullptr, 0, kFieldNum, L"k", 0, 0);
  table.DefineField(false, nullptr, 1, kFieldNum, L"v", 0, 0);
  for (int k = 0; k < 8; ++k) {
    int32_t row = 0;
    EXPECT_TRUE(table.AppendRows(row, 1));
    // (k * 5) % 8 gives the keys 0, 5, 2, 7, 4, 1, 6, 3: each once and out of order. The second
    // field holds 100 + key, so a row whose cells got mixed up shows.
    table.SetCellNumber(row, 0, (k * 5) % 8, nullptr);
    table.SetCellNumber(row, 1, 100 + (k * 5) % 8, nullptr);
  }
  table.DeleteRow(2);
  table.DeleteRow(5);
  const int32_t key[] = {0};
  const int down[] = {1};
  table.Sort(1, key, down, false);
  const std::wstring before = Column(table, 0) + L"/" + Column(table, 1);
  table.Lock(kShellA, true);
  // A sort without keys reverses the rows, so these three sorts end in ascending order and Unlock
  // has to bring the descending one back.
  table.Sort(0, nullptr, nullptr, false);
  table.Sort(1, key, down, false);
  table.Sort(0, nullptr, nullptr, false);
  table.Unlock(false);
  EXPECT_EQ(Column(table, 0) + L"/" + Column(table, 1), before);
  for (int32_t r = 0; r < table.GetRowCount(); ++r) {
    double k = 0, v = 0;
    table.GetCellNumber(r, 0, &k);
    table.GetCellNumber(r, 1, &v);
    EXPECT_EQ(v, 100 + k);
  }
}

TEST(TableLock, LockDoesNotNestAndTwoShellsExclude) {
  auto table = MakeTable({{kFieldInt, L"a"}, {kFieldInt, L"b"}});
  EXPECT_FALSE(table->Lock(kShellA, false));
  EXPECT_TRUE(table->Lock(kShellA, false));
  // The second Lock added no level: this single Unlock frees the table.
  table->Unlock(false);
  EXPECT_EQ(table->GetLockOwner(), LockOwner::kNone);

  table->Lock(kShellA, false);
  bool already = true;
  EXPECT_FALSE(table->TryLock(kShellB, &already, 0, false));
  EXPECT_FALSE(table->LockTimed(kShellB, 10, false));
  EXPECT_TRUE(table->TryLock(kShellA, &already, 0, false));
  EXPECT_TRUE(already);
  // Unlike TryLock, LockTimed answers false to the owner itself.
  EXPECT_FALSE(table->LockTimed(kShellA, 0, false));

  std::atomic<bool> taken{false};
  platform::Event trying;
  std::thread other([&] {
    trying.Set();
    table->Lock(kShellB, false);
    taken = true;
    table->Unlock(false);
  });
  // The event tells only that the thread has started. Wherever it stands by then, it cannot have
  // set taken, since shell A still holds the lock.
  trying.Wait();
  EXPECT_FALSE(taken);
  // Unlock has to come before join, or the thread would wait in Lock forever and join with it.
  table->Unlock(false);
  other.join();
  EXPECT_TRUE(taken);
  EXPECT_TRUE(table->LockTimed(kShellB, 10, true));
  EXPECT_TRUE(table->HasSnapshot());
  table->Unlock(false);
}

TEST(TableLock, DescriptionNamesTheKind) {
  struct SCase {
    int32_t fields;
    uint32_t kind;
    bool ranged;
    const wchar_t* word;
  };
  // Three fields, or one field with kParameter, make an extended table; one field without it is
  // plain, or ranged once SetRanged is on.
  const SCase cases[] = {{3, 0, false, L"(extended table)"},
                         {1, 0, false, L"(plain table)"},
                         {1, 0, true, L"(ranged table)"},
                         {1, CShellTable::kParameter, false, L"(extended table)"}};
  for (const SCase& c : cases) {
    CShellTable table(nullptr, c.fields, c.kind, 0, 0);
    table.SetRanged(c.ranged);
    const std::wstring text = table.GetDescription();
    EXPECT_EQ(text.rfind(L"CShellTable ", 0), 0u);
    EXPECT_NE(text.find(c.word), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"usage count 1"), std::wstring::npos);
  }
}

}  // namespace
