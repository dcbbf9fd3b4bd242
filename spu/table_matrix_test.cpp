/*
 * Checks the matrix transfers against a small real table of a number, an integer and a text field.
 * Each test gets a fresh fixture, fills the table or a matrix, and compares cells after
 * ReadTableMatrix or WriteTableMatrix.
 */
#include "spu/table_matrix.h"

#include <gtest/gtest.h>

#include "items/table/table_test_support.h"
#include "spu/atom_owner.h"

namespace {

// Serves only as the owner that the table lock asks for; its answers are fixed.
class CQuietCircuit : public CAtomOwner {
 public:
  bool SetError(const wchar_t*) override { return false; }
  void SetDone() override {}
  int32_t GetRunCount(bool) const override { return 0; }
  CItem* GetShellItem(const std::wstring&, int) const override { return nullptr; }
};

class TableMatrix : public testing::Test {
 protected:
  // The tests address the fields by position: A is 0, B is 1 and T is 2.
  TableMatrix() : m_table(MakeTable({{kFieldNum, L"A"}, {kFieldInt, L"B"}, {kFieldString, L"T"}})) {}
  CQuietCircuit m_circuit;
  std::unique_ptr<CShellTable> m_table;
};

TEST_F(TableMatrix, ReadsEveryEntryByFieldWithTextAsZero) {
  AddRow(*m_table, L"1.5;2;x");
  AddRow(*m_table, L"-3;4;y");
  CTableMatrix m;
  ReadTableMatrix(*m_table, m_circuit, m);
  ASSERT_EQ(m.Rows(), 2);
  ASSERT_EQ(m.Columns(), 3);
  EXPECT_EQ(m.At(0, 0), 1.5);
  EXPECT_EQ(m.At(1, 0), -3.0);
  EXPECT_EQ(m.Column(1)[1], 4.0);
  EXPECT_EQ(m.At(0, 2), 0.0);
}

TEST_F(TableMatrix, WriteReplacesAllRowsAndTruncatesIntegerFields) {
  // Five old rows against two new ones show that the surplus goes; the empty text cell at the end
  // shows that row 1 is new, not overwritten.
  for (int r = 0; r < 5; ++r) AddRow(*m_table, L"9;9;old");
  CTableMatrix m;
  m.Resize(2, 2);
  m.At(0, 0) = 0.25;
  m.At(0, 1) = 2.75;
  m.At(1, 0) = -1.0;
  m.At(1, 1) = 7.0;
  ASSERT_TRUE(WriteTableMatrix(*m_table, m_circuit, m));
  ASSERT_EQ(m_table->GetEntryCount(), 2);
  double v = 0.0;
  ASSERT_TRUE(m_table->GetCellNumber(0, 0, &v));
  EXPECT_EQ(v, 0.25);
  ASSERT_TRUE(m_table->GetCellNumber(0, 1, &v));
  EXPECT_EQ(v, 2.0);
  ASSERT_TRUE(m_table->GetCellNumber(1, 0, &v));
  EXPECT_EQ(v, -1.0);
  EXPECT_EQ(Cell(*m_table, 1, 2), L"");
}

TEST_F(TableMatrix, ColumnsBeyondTheFieldsAndEmptyMatricesAreHarmless) {
  AddRow(*m_table, L"1;1;a");
  CTableMatrix m;
  m.Resize(1, 5);
  // Column 4 has no field among the three, yet the write must succeed.
  m.At(0, 4) = 3.0;
  ASSERT_TRUE(WriteTableMatrix(*m_table, m_circuit, m));
  EXPECT_EQ(m_table->GetEntryCount(), 1);
  // No rows, though two columns: the write must empty the table.
  m.Resize(0, 2);
  ASSERT_TRUE(WriteTableMatrix(*m_table, m_circuit, m));
  EXPECT_EQ(m_table->GetEntryCount(), 0);
  CTableMatrix read;
  ReadTableMatrix(*m_table, m_circuit, read);
  EXPECT_EQ(read.Rows(), 0);
}

TEST_F(TableMatrix, WriteThenReadGivesTheMatrixBack) {
  CTableMatrix m;
  m.Resize(3, 2);
  // Values such as -0.9 have no exact binary form, so exact equality below shows that doubles pass
  // unrounded. Column 1 stays zero and is not compared.
  for (int r = 0; r < 3; ++r) m.At(r, 0) = 0.1 * r - 1.0;
  ASSERT_TRUE(WriteTableMatrix(*m_table, m_circuit, m));
  CTableMatrix back;
  ReadTableMatrix(*m_table, m_circuit, back);
  ASSERT_EQ(back.Rows(), 3);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(back.At(r, 0), m.At(r, 0));
}

}  // namespace
