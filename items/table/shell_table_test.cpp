/*
 * Checks the in-memory table through its public methods: what a constructor call yields, how
 * storage grows and is measured, what a ranged view lets through, and what copies and matrix
 * conversions keep. Row tags and the ranged switch tie much of this together: a ranged view
 * reaches just the tagged rows, so the tests switch it off before they tag or fill rows it hides.
 * MakeTable and AddRow build the small fixtures, while tables whose sizes matter are constructed
 * directly. A long random run compares the table with a plain list of values and tags.
 */
#include "items/table/shell_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "items/table/table_test_support.h"
#include "platform/memory/allocation_count.h"
#include "shell/values/num_matrix.h"
#include "shell/values/shell_data.h"

namespace {

TEST(ShellTable, ConstructionShapesSlotsAndSettings) {
  CShellTable none(nullptr, 0, 0, 0, 0);
  EXPECT_EQ(none.GetFieldCount(false), 1);
  EXPECT_FALSE(none.IsExtended());
  ASSERT_NE(none.GetField(0), nullptr);
  EXPECT_EQ(none.GetField(0)->m_strName, L"A");
  EXPECT_EQ(none.GetField(0)->m_nType, kFieldString);
  bool tagged = true;
  std::wstring lsep, vsep, num, integer;
  none.GetIOSettings(tagged, lsep, vsep, num, integer);
  EXPECT_EQ(lsep, L"$$");
  EXPECT_EQ(vsep, L"$$");

  // The directory kind puts three defined fields of its own ahead of the two asked for: 5 slots,
  // of which 3 are defined, so slot 3 is the first that reads as null.
  CShellTable directory(nullptr, 2, CShellTable::kDirectory, 0, 0);
  EXPECT_EQ(directory.GetFieldCount(false), 5);
  EXPECT_TRUE(directory.IsExtended());
  EXPECT_EQ(directory.GetFieldCount(true), 3);
  EXPECT_EQ(directory.GetField(1)->m_strName, L"Begin");
  EXPECT_EQ(directory.GetField(3), nullptr);

  CShellTable extended(nullptr, 3, 0, 0, 0);
  extended.GetIOSettings(tagged, lsep, vsep, num, integer);
  EXPECT_EQ(lsep, L";");
  EXPECT_EQ(num, L"%.20lg");
  EXPECT_EQ(integer, L"%i");
}

TEST(ShellTable, GrowthFollowsStartAndChunkSizes) {
  CShellTable small(nullptr, 2, 0, 0, 10);
  EXPECT_EQ(small.GetChunkSize(), 50);
  EXPECT_EQ(small.GetStartSize(), 50);

  CShellTable table(nullptr, 1, CShellTable::kParameter, 20, 0);
  table.DefineField(false, nullptr, 0, kFieldNum, L"v", 0, 0);
  int32_t first = -1;
  ASSERT_TRUE(table.AppendRows(first, 3));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(table.GetMemorySize(true), 3 * 20 * 8);
  ASSERT_TRUE(table.AppendRows(first, 17));
  EXPECT_EQ(table.GetMemorySize(true), 3 * 20 * 8);
  // The 3 and 17 rows before fill the 20 start slots exactly, so this 21st row is the first to
  // need more. A chunk size left at 0 adds 50 slots, which makes 70 of 24 bytes, or 1680.
  ASSERT_TRUE(table.AppendRows(first, 1));
  EXPECT_EQ(table.GetMemorySize(true), 3 * 70 * 8);
}

// A table that grows a row at a time, as one a long run fills beside tables
// that are emptied and filled again, takes a few blocks in all, not one a
// row: rows of their own scatter among the others' holes, and the heap then
// grows and slows with the rows.
TEST(ShellTable, RowsTakeNoAllocationOfTheirOwn) {
  ASSERT_TRUE(g_bAllocationsCounted);
  constexpr int32_t kRows = 10000;
  for (const int32_t fields : {1, 3}) {
    CShellTable table(nullptr, fields, CShellTable::kExtended, 0, 0);
    for (int32_t f = 0; f < fields; ++f) table.DefineField(false, nullptr, f, kFieldInt, L"f" + std::to_wstring(f), 0, 0);
    const int64_t before = g_nThreadAllocations;
    for (int32_t row = 0; row < kRows; ++row) {
      int32_t first = 0;
      ASSERT_TRUE(table.AppendRows(first, 1));
      for (int32_t f = 0; f < fields; ++f) table.SetCellNumber(first, f, row, nullptr);
    }
    // One allocation for 50 rows would already come to 200 over the 10,000 rows, so the limit asks
    // for blocks that hold well more than that.
    EXPECT_LT(g_nThreadAllocations - before, 100) << fields << " fields";
    EXPECT_EQ(table.GetRowCount(), kRows);
    double value = 0;
    ASSERT_TRUE(table.GetCellNumber(kRows - 1, fields - 1, &value));
    EXPECT_EQ(value, kRows - 1);
  }
}

TEST(ShellTable, MemorySizeByKind) {
  CShellTable plain(nullptr, 1, 0, 0, 0);
  EXPECT_EQ(plain.GetMemorySize(false), -1);
  CShellTable parameter(nullptr, 2, CShellTable::kParameter, 0, 0);
  EXPECT_EQ(parameter.GetMemorySize(false), 0);
  auto table = MakeTable({{kFieldString, L"s"}, {kFieldInt, L"i"}, {kFieldNum, L"n"}});
  AddRow(*table, L"abc;1;2.5");
  AddRow(*table, L";;7");
  // Used bytes are 16 for a row, 3 for abc, 4 for the integer and 8 for a number. The second row's
  // empty text and integer add nothing, so the sum is 32 + 23 = 55.
  EXPECT_EQ(table->GetMemorySize(false), 16 * 2 + 3 + 4 + 8 + 8);
  // Room for 100,000,000 rows of one value, 2.4 GB, reads as the most the
  // answer holds, never as a wrapped negative size.
  CShellTable large(nullptr, 1, CShellTable::kParameter, 100'000'000, 0);
  large.DefineField(false, nullptr, 0, kFieldNum, L"v", 0, 0);
  int32_t first = -1;
  ASSERT_TRUE(large.AppendRows(first, 1));
  EXPECT_EQ(large.GetMemorySize(true), INT32_MAX);
  EXPECT_EQ(large.GetMemorySize(false), 3 * 8);
  // A chunk size near the most rows: the slots past the start never wrap.
  for (const uint32_t kind : {CShellTable::kParameter, CShellTable::kExtended}) {
    CShellTable chunked(nullptr, 1, kind, 10, INT32_MAX - 5);
    chunked.DefineField(false, nullptr, 0, kFieldNum, L"v", 0, 0);
    ASSERT_TRUE(chunked.AppendRows(first, 10)) << kind;
    // The first ten rows fill the start size; the eleventh asks for 10 + 2,147,483,642 slots, 5
    // more than an int32_t can hold.
    ASSERT_TRUE(chunked.AppendRows(first, 1)) << kind;
    EXPECT_EQ(chunked.GetMemorySize(true), INT32_MAX) << kind;
  }
}

TEST(ShellTable, RangedViewHidesUntaggedRows) {
  auto table = MakeTable({{kFieldInt, L"x"}, {kFieldInt, L"y"}});
  for (int k = 0; k < 4; ++k) AddRow(*table, std::to_wstring(k));
  table->SetRanged(1);
  EXPECT_EQ(table->GetEntryCount(), 0);
  EXPECT_FALSE(table->IsRowReachable(0));
  int code = 0;
  // A row outside the view cannot be tagged through it; 153 is the answer, and rows have to be
  // tagged with the view off, as below.
  EXPECT_FALSE(table->SetRowTag(1, 1, &code));
  EXPECT_EQ(code, 153);
  EXPECT_FALSE(table->DeleteRow(1));
  table->ModifyAllRows(-1);
  EXPECT_EQ(table->GetRowCount(), 4);

  table->SetRanged(0);
  table->SetRowTag(1, 1, nullptr);
  table->SetRowTag(3, 1, nullptr);
  table->SetRanged(1);
  EXPECT_EQ(table->GetEntryCount(), 2);
  int32_t row = -1;
  // Entries count the rows in view from 0: with rows 1 and 3 tagged, entry 1 is row 3.
  ASSERT_TRUE(table->EntryToRow(row, 1));
  EXPECT_EQ(row, 3);
  // NextEntry moves on from the row it is given, so a walk starts at -1 in order not to pass over
  // row 0.
  row = -1;
  std::vector<int32_t> walked;
  while (table->NextEntry(row)) walked.push_back(row);
  EXPECT_EQ(walked, (std::vector<int32_t>{1, 3}));

  table->ModifyAllRows(-1);  // deletes only the tagged rows
  EXPECT_EQ(table->GetRowCount(), 2);
  EXPECT_EQ(table->GetTaggedCount(), 0);
  table->SetRanged(0);
  EXPECT_EQ(Column(*table, 0), L"0|2");
  // With the view off the same call empties the table and gives its storage back, hence a reserved
  // size of 0.
  table->ModifyAllRows(-1);
  EXPECT_EQ(table->GetRowCount(), 0);
  EXPECT_EQ(table->GetMemorySize(true), 0);
}

TEST(ShellTable, CopiesKeepTagsFieldsAndSettings) {
  auto table = MakeTable({{kFieldString, L"s"}, {kFieldNum, L"n"}});
  // Tagged IO writes a row as slot=value pairs. The RowText of the copy further down has that form
  // only if the setting was copied too.
  table->SetIOSettings(1, nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(table->SetRowFromText(AddRow(*table, L""), L"0=a;1=1").Any());
  EXPECT_FALSE(table->SetRowFromText(AddRow(*table, L""), L"0=b;1=2").Any());
  EXPECT_FALSE(table->SetRowFromText(AddRow(*table, L""), L"0=c;1=3").Any());
  table->SetRowTag(0, 1, nullptr);
  table->SetRowTag(2, 1, nullptr);
  // Ranged before copying, to show that the third argument and not the source's view picks the
  // rows: 2 takes all, 1 the tagged ones, and 0 none, though the fields are kept.
  table->SetRanged(1);

  auto all = CShellTable::CShellTableFromTable(nullptr, *table, 2, false, L"X", 0, 0);
  EXPECT_EQ(all->GetRowCount(), 3);
  EXPECT_EQ(all->GetTaggedCount(), 2);
  EXPECT_FALSE(all->IsRanged());
  EXPECT_EQ(RowText(*all, 2), L"0=c;1=3");
  auto tagged = CShellTable::CShellTableFromTable(nullptr, *table, 1, false, L"X", 0, 0);
  EXPECT_EQ(Column(*tagged, 0), L"a|c");
  auto none = CShellTable::CShellTableFromTable(nullptr, *table, 0, false, L"X", 0, 0);
  EXPECT_EQ(none->GetRowCount(), 0);
  EXPECT_EQ(none->FindField(L"n"), 1);
}

TEST(ShellTable, MatricesBecomeParameterTables) {
  CNumMatrix matrix(2, 3);
  // Element (r, c) is 10r + c, so a value shows where it came from: 12 is row 1, column 2.
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) *matrix.GetElementPtr(r, c) = 10 * r + c;
  auto table = CShellTable::CShellTableFromMatrix(nullptr, matrix, false, L"X", 0, 0);
  EXPECT_EQ(table->GetKind(), CShellTable::kParameter | CShellTable::kExtended);
  EXPECT_EQ(table->GetRowCount(), 2);
  EXPECT_EQ(table->FindField(L"X2"), 2);
  EXPECT_EQ(Column(*table, 2), L"2|12");

  // Turned, the 2 by 3 matrix gives 3 rows and 2 fields, and field 1 holds the former row 1.
  auto turned = CShellTable::CShellTableFromMatrix(nullptr, matrix, true, L"X", 0, 0);
  EXPECT_EQ(turned->GetRowCount(), 3);
  EXPECT_EQ(Column(*turned, 1), L"10|11|12");
  auto back = CShellTable::CShellTableFromTable(nullptr, *turned, 2, true, L"Y", 0, 0);
  EXPECT_EQ(back->GetFieldCount(false), 3);
  EXPECT_EQ(Column(*back, 1), L"1|11");

  CShellData scalar;
  scalar.SetScalar(4.5);
  // A single column takes the given name as it is; several get the slot number appended, as X2
  // above.
  auto single = CShellTable::CShellTableFromData(nullptr, scalar, false, L"v", 0, 0);
  EXPECT_EQ(single->FindField(L"v"), 0);
  EXPECT_EQ(Cell(*single, 0, 0), L"4.5");
  CShellData text;
  text.SetString(L"hello world");
  auto plain = CShellTable::CShellTableFromData(nullptr, text, false, L"t", 0, 0);
  EXPECT_FALSE(plain->IsExtended());
  EXPECT_EQ(plain->GetField(0)->m_strName, L"t");
  EXPECT_EQ(Cell(*plain, 0, 0), L"hello world");
}

// Random appends, deletions, tag changes, view switches and copies, checked
// against a list of (value, tag) pairs.
TEST(ShellTable, RandomEditsAgreeWithSimpleModel) {
  for (const uint32_t kind : {CShellTable::kExtended, CShellTable::kParameter}) {
    std::mt19937 random(kind);
    CShellTable table(nullptr, 2, kind, 0, 0);
    table.DefineField(false, nullptr, 0, kFieldInt, L"v", 0, 0);
    std::vector<std::pair<int, bool>> model;
    int next = 0;
    bool ranged = false;
    for (int step = 0; step < 3000; ++step) {
      const int op = static_cast<int>(random() % 8);
      const int32_t n = static_cast<int32_t>(model.size());
      if (op <= 2) {
        int32_t row = 0;
        ASSERT_TRUE(table.AppendRows(row, 1 + static_cast<int32_t>(random() % 3)));
        for (; row < table.GetRowCount(); ++row) {
          // Appended rows start untagged, out of reach of a ranged view, so the view is switched
          // off for the write and then restored.
          table.SetRanged(0);
          table.SetCellNumber(row, 0, next, nullptr);
          table.SetRanged(ranged);
          model.push_back({next++, false});
        }
      } else if (op == 3 && n > 0) {
        const int32_t row = static_cast<int32_t>(random() % static_cast<uint32_t>(n));
        const bool reachable = !ranged || model[static_cast<size_t>(row)].second;
        EXPECT_EQ(table.DeleteRow(row), reachable);
        if (reachable) model.erase(model.begin() + row);
      } else if (op == 4 && n > 0) {
        const int32_t row = static_cast<int32_t>(random() % static_cast<uint32_t>(n));
        const int tag = static_cast<int>(random() % 2);
        // Clearing a tag in a ranged view takes the row out of it, so later steps cannot reach
        // that row until it is tagged again or the view is off.
        if (!ranged || model[static_cast<size_t>(row)].second) {
          EXPECT_TRUE(table.SetRowTag(row, tag, nullptr));
          model[static_cast<size_t>(row)].second = tag != 0;
        }
      } else if (op == 5) {
        const int which = static_cast<int>(random() % 3);
        table.ModifyAllRows(which);
        // Here 0 clears, 1 sets and 2 flips the tags of all rows, hidden ones included, unlike the
        // deletion with -1, which keeps to the view.
        for (auto& entry : model) entry.second = which == 2 ? !entry.second : which == 1;
      } else if (op == 6) {
        ranged = !ranged;
        table.SetRanged(ranged);
      } else if (op == 7 && random() % 20 == 0) {
        table.ModifyAllRows(-1);
        std::erase_if(model, [&](const auto& entry) { return !ranged || entry.second; });
      }
      const int32_t tagged =
          static_cast<int32_t>(std::count_if(model.begin(), model.end(), [](const auto& e) { return e.second; }));
      ASSERT_EQ(table.GetRowCount(), static_cast<int32_t>(model.size()));
      ASSERT_EQ(table.GetTaggedCount(), tagged);
      ASSERT_EQ(table.GetEntryCount(), ranged ? tagged : static_cast<int32_t>(model.size()));
    }
    table.SetRanged(0);
    auto copy = CShellTable::CShellTableFromTable(nullptr, table, 2, false, L"X", 0, 0);
    for (size_t r = 0; r < model.size(); ++r) {
      double value = -1;
      ASSERT_TRUE(copy->GetCellNumber(static_cast<int32_t>(r), 0, &value));
      EXPECT_EQ(value, model[r].first);
      EXPECT_EQ(copy->IsRowTagged(static_cast<int32_t>(r)), model[r].second);
    }
    EXPECT_EQ(copy->GetTaggedCount(), table.GetTaggedCount());
  }
}

TEST(ShellTable, ChangeFlagsAreReadAndCleared) {
  auto table = MakeTable({{kFieldInt, L"x"}, {kFieldInt, L"y"}});
  // Clears what building the table has set; a mask of 0 returns the flags and clears them all.
  table->GetAndClearChangeFlags(0);
  AddRow(*table, L"1");
  EXPECT_EQ(table->GetAndClearChangeFlags(CShellTable::kChangedData), CShellTable::kChangedData);
  table->SetRowTag(0, 1, nullptr);
  table->SetIOSettings(1, nullptr, nullptr, nullptr, nullptr);
  // A mask limits what is cleared, not what is returned: both flags come back, kChangedRows falls,
  // and kChangedFields is still there for the next call.
  EXPECT_EQ(table->GetAndClearChangeFlags(CShellTable::kChangedRows),
            CShellTable::kChangedRows | CShellTable::kChangedFields);
  EXPECT_EQ(table->GetAndClearChangeFlags(0), CShellTable::kChangedFields);
  EXPECT_EQ(table->GetAndClearChangeFlags(0), 0u);
}

}  // namespace
