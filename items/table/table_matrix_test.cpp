/*
 * Checks that numbers pass between tables and matrices unchanged, and that edits show up exactly
 * where they should. A test builds a table with FromMatrix, or with MakeTable where field types
 * matter, changes it and compares what Read then gives. A read may share its elements with the
 * table, so matrices and copies taken earlier are checked again after later edits.
 */
#include <gtest/gtest.h>

#include "items/table/shell_table.h"
#include "items/table/table_test_support.h"
#include "shell/values/num_matrix.h"

namespace {

// rows x columns, element (r, c) = 10 r + c.
CNumMatrix Numbered(int rows, int columns) {
  CNumMatrix matrix(rows, columns);
  for (int c = 0; c < columns; ++c)
    for (int r = 0; r < rows; ++r) *matrix.GetElementPtr(r, c) = 10.0 * r + c;
  return matrix;
}

CNumMatrix Read(const CShellTable& table) {
  CNumMatrix matrix;
  matrix.SetFromTable(&table, -1, -1);
  return matrix;
}

// The elements row by row, "a b;c d".
std::wstring Text(const CNumMatrix& matrix) {
  std::wstring text;
  for (int r = 0; r < matrix.GetRows(); ++r) {
    if (r) text += L";";
    // The cast cuts fractions, 1.5 printing as 1, so tests with fractional values compare GetAt
    // instead.
    for (int c = 0; c < matrix.GetColumns(); ++c) text += (c ? L" " : L"") + std::to_wstring(int(matrix.GetAt(r, c)));
  }
  return text;
}

std::unique_ptr<CShellTable> FromMatrix(const CNumMatrix& matrix, bool transpose = false) {
  return CShellTable::CShellTableFromMatrix(nullptr, matrix, transpose, L"X", 0, 0);
}

TEST(TableMatrix, AMatrixComesBackAsItWentInWithoutACopy) {
  const CNumMatrix in = Numbered(3, 2);
  auto table = FromMatrix(in);
  EXPECT_EQ(table->GetRowCount(), 3);
  EXPECT_EQ(RowText(*table, 2), L"20;21");
  const CNumMatrix out = Read(*table);
  EXPECT_EQ(Text(out), L"0 1;10 11;20 21");
  // The table took over the matrix's elements and gave the same ones out again, so an unedited
  // round trip copies no numbers.
  EXPECT_TRUE(out.SharesElementsWith(in));

  auto transposed = FromMatrix(in, true);
  EXPECT_EQ(Text(Read(*transposed)), L"0 10 20;1 11 21");
  auto vector = FromMatrix(Numbered(4, 1));
  EXPECT_EQ(Text(Read(*vector)), L"0;10;20;30");
  auto scalar = FromMatrix(CNumMatrix(5.0));
  EXPECT_EQ(Text(Read(*scalar)), L"5");
}

TEST(TableMatrix, EditsBetweenReadsShowInTheNextReadOnly) {
  auto table = FromMatrix(Numbered(3, 2));
  // Held across the edits below: the table must write to elements of its own, or row 1 of this
  // matrix would turn into 99 11.
  const CNumMatrix first = Read(*table);
  EXPECT_TRUE(table->SetCellNumber(1, 0, 99.0, nullptr));
  EXPECT_TRUE(table->SetCellText(2, 1, L"77", nullptr));
  EXPECT_EQ(Text(first), L"0 1;10 11;20 21");
  EXPECT_EQ(Text(Read(*table)), L"0 1;99 11;20 77");

  int32_t row = 0;
  ASSERT_TRUE(table->AppendRows(row, 1));
  EXPECT_FALSE(table->SetRowFromText(row, L"30;31").Any());
  const CNumMatrix grown = Read(*table);
  EXPECT_EQ(Text(grown), L"0 1;99 11;20 77;30 31");
  // The first read after growing drops the spare rows; later reads share.
  EXPECT_TRUE(Read(*table).SharesElementsWith(grown));

  // Row 0 1 goes, leaving the keys 99, 20 and 30. Sorted descending they read 99, 30, 20, and the
  // second field has to move with its key.
  EXPECT_TRUE(table->DeleteRow(0));
  const int32_t keys[] = {0};
  const int descending[] = {1};
  table->Sort(1, keys, descending, false);
  EXPECT_EQ(Text(Read(*table)), L"99 11;30 31;20 77");
  table->ModifyAllRows(-1);
  // A table without rows reads as a matrix that is not valid, which a reader can tell from one
  // holding zeros.
  EXPECT_FALSE(Read(*table).IsValid());
  ASSERT_TRUE(table->AppendRows(row, 2));
  // The new rows read as zeros; nothing of the numbers deleted before may show through.
  EXPECT_EQ(Text(Read(*table)), L"0 0;0 0");
}

TEST(TableMatrix, RangedViewsAndIntegerFieldsReadAsBefore) {
  auto table = MakeTable({{kFieldInt, L"i"}, {kFieldNum, L"x"}}, CShellTable::kParameter);
  for (const wchar_t* text : {L"1;0.5", L"2;1.5", L"3;2.5"}) AddRow(*table, text);
  EXPECT_TRUE(table->SetCellNumber(0, 0, 7.9, nullptr));
  // An INT field cuts the fraction: 7.9 is stored as 7, where rounding would give 8.
  EXPECT_EQ(Cell(*table, 0, 0), L"7");
  table->SetRowTag(0, 1, nullptr);
  table->SetRowTag(2, 1, nullptr);
  table->SetRanged(1);
  const CNumMatrix ranged = Read(*table);
  ASSERT_EQ(ranged.GetRows(), 2);
  // Only rows 0 and 2 are tagged, and the ranged view numbers them 0 and 1, so its row 1 is table
  // row 2 with 2.5.
  EXPECT_EQ(ranged.GetAt(1, 1), 2.5);
  EXPECT_EQ(ranged.GetAt(0, 0), 7.0);
  table->SetRanged(0);
  EXPECT_EQ(Read(*table).GetRows(), 3);
}

TEST(TableMatrix, TextFieldsReadAsZeroBesideTheirNumbers) {
  auto table = MakeTable({{kFieldString, L"s"}, {kFieldNum, L"x"}, {kFieldInt, L"i"}});
  AddRow(*table, L"a;1.5;2");
  // The text between the semicolons is empty, so the NUM cell stays empty, yet the matrix shows it
  // as 0.
  AddRow(*table, L"b;;4");
  const CNumMatrix out = Read(*table);
  ASSERT_EQ(out.GetRows(), 2);
  EXPECT_EQ(out.GetAt(0, 0), 0.0);
  EXPECT_EQ(out.GetAt(0, 1), 1.5);
  EXPECT_EQ(out.GetAt(1, 1), 0.0);
  EXPECT_EQ(out.GetAt(1, 2), 4.0);
  EXPECT_TRUE(table->SetCellText(1, 0, L"c", nullptr));
  // Neither the read nor the edit beside it may turn the empty NUM cell into a stored 0: the row
  // text still has nothing there.
  EXPECT_EQ(RowText(*table, 1), L"c;;4");
  EXPECT_EQ(Read(*table).GetAt(1, 2), 4.0);
}

TEST(TableMatrix, CopiesAndSnapshotsKeepTheirNumbers) {
  auto table = FromMatrix(Numbered(4, 1));
  // Made before the edit, this copy must keep its 0, while the transposed copy made after it must
  // show -5.
  auto copy = CShellTable::CShellTableFromTable(nullptr, *table, 2, false, L"X", 0, 0);
  table->SetCellNumber(0, 0, -5.0, nullptr);
  EXPECT_EQ(Text(Read(*copy)), L"0;10;20;30");
  auto transposed = CShellTable::CShellTableFromTable(nullptr, *table, 2, true, L"X", 0, 0);
  // One row of four fields; a single entry reads as the vector of its fields.
  EXPECT_EQ(transposed->GetRowCount(), 1);
  EXPECT_EQ(Text(Read(*transposed)), L"-5;10;20;30");

  table->SetRowTag(3, 1, nullptr);
  table->Lock(static_cast<LockOwner>(1), true);
  // The sort without keys gives 30, 20, 10, -5, so the write to row 0 hits the tagged row that
  // stood at 3. After Unlock 33 is at row 3, and the tag with it.
  table->Sort(0, nullptr, nullptr, false);
  table->SetCellNumber(0, 0, 33.0, nullptr);
  EXPECT_EQ(Text(Read(*table)), L"33;20;10;-5");
  table->Unlock(false);
  EXPECT_EQ(Text(Read(*table)), L"-5;10;20;33");
  EXPECT_TRUE(table->IsRowTagged(3));
  EXPECT_EQ(table->GetTaggedCount(), 1);
}

}  // namespace
