/*
 * Runs AssignWholeValue in a real shell and checks that matrix elements are shared instead of
 * copied, yet that later writes do not reach what a reader already holds. The fixture owns a shell
 * with one value item. The tests put a source item into that shell, look up its node, assign it
 * and read the item back as an expression would.
 */
#include "items/value/value_assignment.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "items/table/shell_table.h"
#include "items/value/value_test_support.h"
#include "shell/values/shell_data.h"

namespace {

using Strings = std::vector<std::wstring>;

// rows x 2, element (r, c) = 10 r + c.
CNumMatrix Numbered(int rows) {
  CNumMatrix matrix(rows, 2);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 2; ++c) *matrix.GetElementPtr(r, c) = 10.0 * r + c;
  return matrix;
}

// Uses the const access, so looking at the matrix asks for no writable one. The reference holds
// only while the item keeps this matrix.
const CNumMatrix& Held(CShellValue& value) {
  return *std::as_const(value.GetOutput().GetValue()).GetNumMatrix();
}

// What an expression reading the item gets.
CNumMatrix Read(CShellValue& value) {
  CNumMatrix matrix;
  matrix.AssignFromValue(&value.GetOutput().GetValue(), -1, -1);
  return matrix;
}

class ValueAssignmentTest : public ::testing::Test {
 protected:
  // The shell picks the name and owns the temporary. The assignment deletes it, so the returned
  // node serves for one assignment.
  SItemNode* AddTemp(CNumMatrix matrix) {
    std::wstring name;
    EXPECT_TRUE(m_shell.m_shell.AddNumericTemp(name, std::move(matrix)));
    return m_shell.m_shell.FindItemNode(name);
  }

  ValueShell m_shell;
  // Must be declared after m_shell, which creates the item and deletes it again.
  CShellValue* m_pValue = m_shell.AddValue(L"v");
};

TEST_F(ValueAssignmentTest, AMatrixGoesInAndComesBackWithoutACopy) {
  const CNumMatrix in = Numbered(500);
  EXPECT_EQ(AssignWholeValue(m_shell.m_shell, *m_pValue, AddTemp(in), L""), 0);
  EXPECT_EQ(m_pValue->GetOutput().GetValue().GetType(), CShellData::TypeMatrix);
  EXPECT_TRUE(Held(*m_pValue).SharesElementsWith(in));
  const CNumMatrix out = Read(*m_pValue);
  EXPECT_TRUE(out.SharesElementsWith(in));
  // 10 * 499 + 1 = 4991, the last element of the shared block.
  EXPECT_EQ(out.GetAt(499, 1), 4991.0);

  // An element written between reads shows in the next read only.
  EXPECT_EQ(m_pValue->SetElements(Strings{L"1", L"0"}, CNumMatrix(-3.0), false), 0);
  // The write parts the item from the shared elements: in and out keep 10 * 1 + 0 = 10, and only a
  // new read gives -3.
  EXPECT_EQ(out.GetAt(1, 0), 10.0);
  EXPECT_EQ(in.GetAt(1, 0), 10.0);
  EXPECT_EQ(Read(*m_pValue).GetAt(1, 0), -3.0);
}

TEST_F(ValueAssignmentTest, ATablesNumbersAndTextFieldsComeOverAsBefore) {
  // Ownership passes from the released pointer to the shell with AddItem.
  CShellTable* numbers = CShellTable::CShellTableFromMatrix(&m_shell.m_shell, Numbered(3), false, L"X", 0, 0).release();
  m_shell.m_shell.AddItem(L"t", numbers, 0);
  EXPECT_EQ(AssignWholeValue(m_shell.m_shell, *m_pValue, m_shell.m_shell.FindItemNode(L"t"), L""), 0);
  numbers->SetCellNumber(2, 1, 99.0, nullptr);
  // The cell was changed after the assignment, so the item keeps 10 * 2 + 1 = 21.
  EXPECT_EQ(Read(*m_pValue).GetAt(2, 1), 21.0);

  auto* mixed = new CShellTable(&m_shell.m_shell, 2, CShellTable::kExtended, 0, 0);
  mixed->DefineField(false, nullptr, 0, kFieldString, L"s", 0, 0);
  mixed->DefineField(false, nullptr, 1, kFieldNum, L"x", 0, 0);
  int32_t row = 0;
  EXPECT_TRUE(mixed->AppendRows(row, 2));
  EXPECT_FALSE(mixed->SetRowFromText(0, L"a;1.5").Any());
  EXPECT_FALSE(mixed->SetRowFromText(1, L"b;2.5").Any());
  m_shell.m_shell.AddItem(L"m", mixed, 0);
  EXPECT_EQ(AssignWholeValue(m_shell.m_shell, *m_pValue, m_shell.m_shell.FindItemNode(L"m"), L""), 0);
  const CNumMatrix out = Read(*m_pValue);
  ASSERT_EQ(out.GetRows(), 2);
  // The string field has no numbers to give and comes over as 0, keeping its column so that x
  // stays in column 1.
  EXPECT_EQ(out.GetAt(1, 0), 0.0);
  EXPECT_EQ(out.GetAt(1, 1), 2.5);

  auto* empty = new CShellTable(&m_shell.m_shell, 1, CShellTable::kParameter, 0, 0);
  empty->DefineField(false, nullptr, 0, kFieldNum, L"x", 0, 0);
  m_shell.m_shell.AddItem(L"e", empty, 0);
  // A table without rows is assigned successfully and empties the value; the matrix from before
  // does not survive.
  EXPECT_EQ(AssignWholeValue(m_shell.m_shell, *m_pValue, m_shell.m_shell.FindItemNode(L"e"), L""), 0);
  EXPECT_EQ(m_pValue->GetOutput().GetValue().GetType(), CShellData::TypeEmpty);
}

}  // namespace
