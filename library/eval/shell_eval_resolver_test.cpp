#include "library/eval/shell_eval_resolver.h"

#include <gtest/gtest.h>

#include <cmath>

#include "items/table/shell_table.h"
#include "library/eval/ex_eval.h"
#include "shell/core/shell.h"
#include "shell/core/shell_services.h"
#include "shell/items/fake_item_test_support.h"
#include "shell/values/sp_in.h"
#include "shell/values/sp_out.h"
#include "platform/memory/allocation_count.h"

namespace shell_eval_resolver_test {

// Doubles its first argument in place.
bool DoubleFirst(CExEval&, int32_t, CNumMatrix* args, CNumMatrix& result) {
  args[0].Multiply(CNumMatrix(2.0));
  args[0].m_bChanged = true;
  return result.CreateFilled(0.0, 1, 1);
}
// Makes its first argument two rows of more columns than a table's fields
// may take.
bool Widen(CExEval&, int32_t, CNumMatrix* args, CNumMatrix& result) {
  args[0].CreateFilled(1.0, 2, static_cast<int>(CNumMatrix::kMaxElements * sizeof(double) / sizeof(STableField)) + 1);
  args[0].m_bChanged = true;
  return result.CreateFilled(0.0, 1, 1);
}
bool Sum(CExEval&, int32_t argCount, CNumMatrix* args, CNumMatrix& result) {
  double sum = 0.0;
  for (int32_t k = 0; k < argCount; ++k) sum += args[k].GetAt(0, 0);
  return result.CreateFilled(sum, 1, 1);
}
const SBuiltinFunction kFunctions[] = {
    {L"DoubleFirst", DoubleFirst, 1, 1}, {L"Widen", Widen, 1, 1}, {L"t", Sum, 0, 2}, {L"n", Sum, 0, 2},
    {L"v", Sum, 0, 2},                   {L"w", Sum, 0, 2},       {nullptr, nullptr, 0, 0},
};

// A parameter table of the given column under the name.
CShellTable* AddColumnTable(CShell& shell, const std::wstring& name, std::initializer_list<double> values) {
  CNumMatrix column(static_cast<int>(values.size()), 1);
  int row = 0;
  for (double value : values) *column.GetElementPtr(row++, 0) = value;
  CShellTable* table = CShellTable::CShellTableFromMatrix(&shell, column, false, L"X", -1, -1).release();
  shell.AddItem(name, table, 0);
  return table;
}

class ShellEvalResolverTest : public ::testing::Test {
 protected:
  // The value of a 1 x 1 result, or NaN with the error code in m_nError.
  double Eval(const std::wstring& text) {
    CShellEvalResolver resolver(m_shell);
    CExEval eval(resolver, m_functions);
    eval.SetExpression(text);
    m_nError = eval.Evaluate() ? 0 : eval.GetError();
    return m_nError == 0 ? eval.GetResult()->GetAt(0, 0) : std::nan("");
  }

  CShellServices m_services;
  CShell m_shell{nullptr, &m_services};
  CFunctionNameMap m_functions{kFunctions};
  int32_t m_nError = 0;
};

TEST_F(ShellEvalResolverTest, ItemsAndPortsComeBeforeFunctionsOfTheSameName) {
  AddColumnTable(m_shell, L"t", {5.0});
  std::wstring temp;
  ASSERT_TRUE(m_shell.AddNumericTemp(temp, CNumMatrix(7.0)));
  // VALUE items here are bare output ports.
  CSPOut free;
  free.GetValue().SetScalar(11.0);
  CFakeItem freeItem(CShell::kValue);
  freeItem.m_pPort = &free;
  m_shell.AddItem(L"v", &freeItem, 0);
  CSPOut read;
  read.GetValue().SetScalar(13.0);
  CSPIn input;
  input.Connect(&read);
  CFakeItem readItem(CShell::kValue);
  readItem.m_pPort = &read;
  m_shell.AddItem(L"w", &readItem, 0);

  EXPECT_EQ(Eval(L"t + " + temp + L" + v"), 23.0);
  // A port that feeds an input is no operand: the name is the function's.
  EXPECT_EQ(Eval(L"w(1, 2)"), 3.0);
  // An empty table does not load, so its name calls the function.
  AddColumnTable(m_shell, L"n", {});
  EXPECT_EQ(Eval(L"n(1, 2)"), 3.0);
  // A table that loads shadows the function; its brackets are left over.
  EXPECT_TRUE(std::isnan(Eval(L"t(1, 2)")));
  EXPECT_EQ(m_nError, 17);
  m_shell.DeleteItem(m_shell.FindItemNode(L"v"));
  m_shell.DeleteItem(m_shell.FindItemNode(L"w"));
}

TEST_F(ShellEvalResolverTest, ChangedArgumentReplacesTheTableAndReleasesTheOldOne) {
  CShellTable* old = AddColumnTable(m_shell, L"t", {1.0, 2.0, 3.0});
  old->AddRef();  // a second holder keeps the old table observable
  EXPECT_EQ(Eval(L"DoubleFirst(t)"), 0.0);
  EXPECT_EQ(old->GetShareCount(), 1);
  old->Release();

  auto* table = m_shell.FindItemOf<CShellTable>(L"t");
  ASSERT_NE(table, old);
  EXPECT_TRUE(table->IsParameter());
  EXPECT_EQ(table->GetShell(), &m_shell);
  EXPECT_EQ(table->GetStartSize(), 5);
  ASSERT_EQ(table->GetRowCount(), 3);
  double cell = 0.0;
  ASSERT_TRUE(table->GetCellNumber(2, 0, &cell));
  EXPECT_EQ(cell, 6.0);
  EXPECT_EQ(table->GetField(0)->m_strName, L"X0");

  // A bracketed name is still the table; an expression is none.
  EXPECT_EQ(Eval(L"DoubleFirst((t))"), 0.0);
  EXPECT_TRUE(std::isnan(Eval(L"DoubleFirst(t + 0)")));
  EXPECT_EQ(m_nError, 36);
}

TEST_F(ShellEvalResolverTest, ChangedArgumentOfMoreColumnsThanFieldsFailsAndKeepsTheTable) {
  CShellTable* old = AddColumnTable(m_shell, L"t", {1.0, 2.0, 3.0});
  EXPECT_TRUE(std::isnan(Eval(L"Widen(t)")));
  EXPECT_EQ(m_nError, 1);  // as a failed allocation
  EXPECT_EQ(m_shell.FindItemOf<CShellTable>(L"t"), old);
  EXPECT_EQ(old->GetRowCount(), 3);
}

TEST_F(ShellEvalResolverTest, ReadingATableOrAValueSharesItsNumbers) {
  ASSERT_TRUE(g_bAllocationsCounted);
  CNumMatrix numbers(1000, 2);
  for (int k = 0; k < 2000; ++k) *numbers.GetElementPtr(k % 1000, k / 1000) = k;
  CShellTable* table = CShellTable::CShellTableFromMatrix(&m_shell, numbers, false, L"X", -1, -1).release();
  m_shell.AddItem(L"t", table, 0);
  CSPOut port;
  port.GetValue().SetNumMatrix(&numbers, false);
  CFakeItem value(CShell::kValue);
  value.m_pPort = &port;
  m_shell.AddItem(L"v", &value, 0);

  CShellEvalResolver resolver(m_shell);
  for (const wchar_t* name : {L"t", L"v"}) {
    CNumMatrix operand;
    SItemNode* node = nullptr;
    const int64_t before = g_nThreadAllocations;
    ASSERT_TRUE(resolver.LoadOperand(name, operand, &node)) << name;
    EXPECT_EQ(g_nThreadAllocations - before, 0) << name;
    EXPECT_EQ(operand.GetAt(999, 1), 1999.0) << name;
    // The reader's write is its own: the item keeps its numbers.
    *operand.GetElementPtr(999, 1) = -1.0;
    CNumMatrix again;
    ASSERT_TRUE(resolver.LoadOperand(name, again, &node)) << name;
    EXPECT_EQ(again.GetAt(999, 1), 1999.0) << name;
  }
  // A cell written after a read leaves the reader's numbers alone.
  CNumMatrix before;
  SItemNode* node = nullptr;
  ASSERT_TRUE(resolver.LoadOperand(L"t", before, &node));
  table->SetCellNumber(0, 0, 42.0, nullptr);
  EXPECT_EQ(before.GetAt(0, 0), 0.0);
  CNumMatrix after;
  ASSERT_TRUE(resolver.LoadOperand(L"t", after, &node));
  EXPECT_EQ(after.GetAt(0, 0), 42.0);
  m_shell.DeleteItem(m_shell.FindItemNode(L"v"));
}

}  // namespace
