/*
 * Drives TABLE2OUT and IN2TABLE through a CAtomHarness against small tables built in memory. A
 * test adds the table as an item, sets the inputs, calls Prepare and then runs cycles, checking
 * outputs, cell texts, errors or the table's share count. The fixture's numeric cells encode their
 * own row and field, so an expected number tells which cell was read. The harness gets the table
 * as a plain pointer, so tables are declared before the harness that uses them and outlive it.
 */
#include "items/table/table_test_support.h"
#include "atoms/elementary/elementary_atoms_test_support.h"

namespace {

class TableAtoms : public ElementaryAtoms {
 protected:
  // Four numeric fields and a text field; row r holds r*10 + field.
  TableAtoms() {
    // Field 4 is the only text field, so a block from field 0 can be at most four fields wide.
    // Tests on wrong field types rely on that position.
    m_table =
        MakeTable({{kFieldNum, L"A"}, {kFieldNum, L"B"}, {kFieldInt, L"C"}, {kFieldNum, L"D"}, {kFieldString, L"T"}});
    for (int r = 0; r < 5; ++r) {
      // The text cell repeats the row's tens: row 3 becomes 30;31;32;33;t30.
      const std::wstring n = std::to_wstring(r * 10);
      AddRow(*m_table, n + L";" + std::to_wstring(r * 10 + 1) + L";" + std::to_wstring(r * 10 + 2) + L";" +
                           std::to_wstring(r * 10 + 3) + L";t" + n);
    }
  }
  // Gives a harness with the fixture's table as item t and TABLE already naming it. The other
  // inputs are left to the test, which sets them before Prepare.
  std::unique_ptr<CAtomHarness> Atom(const wchar_t* pszKeyword) {
    auto h = std::make_unique<CAtomHarness>(pszKeyword);
    h->AddItem(L"t", CShellTable::kTypeCode, m_table.get());
    h->SetConstant(L"TABLE", std::wstring(L"t"));
    return h;
  }
  std::unique_ptr<CShellTable> m_table;
};

// The cases include blocks of one row, one field and one cell, where Array and TArray must give
// the same values.
TEST_F(TableAtoms, Table2OutReadsBlocksInEveryMode) {
  struct SCase {
    const wchar_t* m_pszMode;
    int m_nC, m_nNC, m_nR, m_nNR;
    std::vector<std::vector<double>> m_outputs;  // X0, X1, ... (a matrix column by column)
  } const cases[] = {
      {L"Vector", 1, 2, 0, 3, {{1, 11, 21}, {2, 12, 22}}},
      {L"Number", 1, 3, 2, 1, {{21}, {22}, {23}}},
      {L"Array", 0, 2, 3, 2, {{30, 40, 31, 41}}},
      {L"TArray", 0, 2, 3, 2, {{30, 31, 40, 41}}},
      // One row, one field, one cell: a matrix of one row is held as one column.
      {L"Array", 0, 4, 2, 1, {{20, 21, 22, 23}}},
      {L"TArray", 0, 4, 2, 1, {{20, 21, 22, 23}}},
      {L"Array", 1, 1, 0, 3, {{1, 11, 21}}},
      {L"TArray", 1, 1, 0, 3, {{1, 11, 21}}},
      {L"Array", 3, 1, 4, 1, {{43}}},
      {L"Rows", 2, 2, 4, 1, {{42, 43}}},
      {L"Columns", 3, 1, 1, 3, {{13, 23, 33}}},
  };
  // A fresh harness per case keeps the constants of one case out of the next.
  for (const SCase& c : cases) {
    auto h = Atom(L"TABLE2OUT");
    h->SetConstant(L"MODE", std::wstring(c.m_pszMode));
    h->SetConstant(L"C", c.m_nC);
    h->SetConstant(L"NC", c.m_nNC);
    h->SetConstant(L"R", c.m_nR);
    h->SetConstant(L"NR", c.m_nNR);
    ASSERT_TRUE(h->Prepare()) << testing::PrintToString(c.m_pszMode);
    ASSERT_EQ(h->Run(1), 1);
    for (size_t k = 0; k < c.m_outputs.size(); ++k) {
      const CShellData& x = h->Output(std::wstring(L"X" + std::to_wstring(k)).c_str());
      // The ending matches both Array and TArray. Their result must have the matrix type even when
      // the block is a single row or cell.
      if (std::wstring_view(c.m_pszMode).ends_with(L"Array")) {
        EXPECT_EQ(x.GetType(), CShellData::TypeMatrix);
      }
      std::vector<double> values;
      // Walking down each column tells the two shapes apart: rows {30, 31} and {40, 41} read 30,
      // 40, 31, 41 as Array and 30, 31, 40, 41 as TArray.
      for (int col = 0; col < x.GetNumMatrix()->GetColumns(); ++col)
        for (int row = 0; row < x.GetNumMatrix()->GetRows(); ++row)
          values.push_back(x.GetNumMatrix()->GetColumnPtr(col)[row]);
      EXPECT_EQ(values, c.m_outputs[k]) << testing::PrintToString(c.m_pszMode) << k;
    }
  }
}

// MODE and R are left at their defaults, which read row 0 first and one row further in each cycle.
TEST_F(TableAtoms, Table2OutFollowsTheRunCountUntilTheLastRow) {
  auto h = Atom(L"TABLE2OUT");
  h->SetConstant(L"NC", 1.0);
  ASSERT_TRUE(h->Prepare());
  std::vector<double> seen;
  // Nine cycles are asked for, but the table has five rows, so the sixth fails. The callback comes
  // before each cycle and sees the output of the one before, hence nothing is recorded at n = 0.
  EXPECT_EQ(h->Run(9,
                   [&](int n) {
                     if (n > 0) seen.push_back(h->Output(L"X0").GetScalar());
                   }),
            5);
  // The failed cycle leaves X0 as it was, which is why 40 appears twice in the expected list.
  seen.push_back(h->Output(L"X0").GetScalar());
  EXPECT_EQ(seen, (std::vector<double>{0, 10, 20, 30, 40, 40}));
  EXPECT_EQ(h->Error(), L"atom TABLE2OUT, get table entry data failed");
}

TEST_F(TableAtoms, Table2OutRefusesBadBlocks) {
  // Each case spoils one thing: more fields than outputs in mode Vector, the text field, a
  // negative field, rows 4 and 5 of a table that ends at row 4, no rows at all, and a mode number
  // past the last word.
  const std::vector<std::pair<const wchar_t*, SOperandValue>> cases[] = {
      {{L"MODE", Sc(1)}, {L"NC", Sc(11)}},
      {{L"C", Sc(3)}, {L"NC", Sc(2)}},  // the text field
      {{L"C", Sc(-1)}},
      {{L"R", Sc(4)}, {L"NR", Sc(2)}},
      {{L"NR", Sc(0)}},
      {{L"MODE", Sc(6)}},
  };
  for (const auto& inputs : cases) {
    auto h = Atom(L"TABLE2OUT");
    // Four fields from field 0 are a valid block, so the refusal comes from the case's own inputs.
    // Without NC the block would run into the text field.
    h->SetConstant(L"NC", 4.0);
    for (const auto& [name, value] : inputs) FeedValue(*h, name, value);
    EXPECT_FALSE(h->Prepare()) << testing::PrintToString(inputs[0].first);
  }
  auto plain = MakeTable({{kFieldNum, L"A"}}, 0);
  CAtomHarness h(L"TABLE2OUT");
  h.AddItem(L"p", CShellTable::kTypeCode, plain.get());
  h.SetConstant(L"TABLE", std::wstring(L"p"));
  EXPECT_FALSE(h.Prepare());
}

// The table has eleven fields, one more than there are outputs, and NC is not given, so the block
// runs from C to the last field.
TEST_F(TableAtoms, Table2OutHasTenOutputs) {
  auto wide = MakeTable({{kFieldNum, L"F0"}, {kFieldNum, L"F1"}, {kFieldNum, L"F2"}, {kFieldNum, L"F3"},
                         {kFieldNum, L"F4"}, {kFieldNum, L"F5"}, {kFieldNum, L"F6"}, {kFieldNum, L"F7"},
                         {kFieldNum, L"F8"}, {kFieldNum, L"F9"}, {kFieldNum, L"F10"}});
  AddRow(*wide, L"0;1;2;3;4;5;6;7;8;9;10");
  auto table2Out = [&](const wchar_t* pszMode) {
    auto h = std::make_unique<CAtomHarness>(L"TABLE2OUT");
    h->AddItem(L"w", CShellTable::kTypeCode, wide.get());
    h->SetConstant(L"TABLE", std::wstring(L"w"));
    h->SetConstant(L"MODE", std::wstring(pszMode));
    return h;
  };
  for (const wchar_t* pszMode : {L"Number", L"Vector"}) {
    auto h = table2Out(pszMode);
    EXPECT_FALSE(h->Prepare());
    // From C = 0 the field count comes to 11, and the limit applies although NC was never set.
    EXPECT_EQ(h->Error(), L"atom TABLE2OUT, NC out of range 1 to 10");

    auto ten = table2Out(pszMode);
    // Starting one field later leaves exactly ten, so X9 carries field 1 + 9 = 10, whose cell
    // holds 10.
    ten->SetConstant(L"C", 1.0);
    ASSERT_TRUE(ten->Prepare()) << testing::PrintToString(pszMode);
    ASSERT_EQ(ten->Run(1), 1);
    EXPECT_EQ(ten->Output(L"X9").GetNumMatrix()->GetColumnPtr(0)[0], 10.0);
  }
  // The limit of ten does not hold for modes that put the whole block on X0; the row comes out as
  // a column of eleven values.
  auto rows = table2Out(L"Rows");
  ASSERT_TRUE(rows->Prepare());
  ASSERT_EQ(rows->Run(1), 1);
  EXPECT_EQ(rows->Output(L"X0").GetNumMatrix()->GetRows(), 11);
  // The one row of eleven fields as a matrix of one row (Array) and of one
  // column (TArray): both read as one row of the eleven values.
  for (const wchar_t* pszMode : {L"Array", L"TArray"}) {
    auto block = table2Out(pszMode);
    ASSERT_TRUE(block->Prepare()) << testing::PrintToString(pszMode);
    // One table row is enough for three cycles, because these modes read the same block each time.
    ASSERT_TRUE(block->RunSteady(3)) << testing::PrintToString(pszMode);
    const CShellData& x = block->Output(L"X0");
    EXPECT_EQ(x.GetType(), CShellData::TypeMatrix);
    ASSERT_EQ(x.GetColumns(), 11);
    for (int k = 0; k < 11; ++k) EXPECT_EQ(x.GetElement(0, k), k) << testing::PrintToString(pszMode);
  }
}

// X0 goes to field 1, the vector in X1 to fields 2 to 4 and X3 to field 5; X2 is not given and
// takes no field. The table starts with one row, so the first cycle overwrites and the second
// appends.
TEST_F(TableAtoms, In2TableWritesRowsAndAppends) {
  auto table = MakeTable({{kFieldNum, L"A"},
                          {kFieldString, L"T"},
                          {kFieldNum, L"X"},
                          {kFieldNum, L"Y"},
                          {kFieldNum, L"Z"},
                          {kFieldInt, L"K"}});
  AddRow(*table, L"5;old;0;0;0;0");
  CAtomHarness h(L"IN2TABLE");
  h.AddItem(L"t", CShellTable::kTypeCode, table.get());
  h.SetConstant(L"TABLE", std::wstring(L"t"));
  h.SetConstant(L"C", 1.0);
  h.SetConstant(L"X0", std::wstring(L"new"));
  FeedValue(h, L"X1", Vec({1, 2, 3}));
  FeedValue(h, L"X3", Sc(7));
  ASSERT_TRUE(h.Prepare());
  // One share is the test's own, the other the atom's, held since Prepare.
  EXPECT_EQ(table->GetShareCount(), 2);
  // The callback feeds X3 before each cycle, so row 0 gets 7 and row 1 gets 8.
  EXPECT_EQ(h.Run(2, [&](int n) { FeedValue(h, L"X3", Sc(7 + n)); }), 2);
  EXPECT_EQ(RowText(*table, 0), L"5;new;1;2;3;7");
  // Field 0 lies before C and is never written: it stays empty in the new row, while row 0 above
  // keeps its 5.
  EXPECT_EQ(RowText(*table, 1), L";new;1;2;3;8");
}

// The table starts empty, so the first cycle appends two rows for the vector in X0. The second
// writes over them, and the scalar in X1, by then 10, fills both.
TEST_F(TableAtoms, In2TableColumnModeRewritesTheSameRows) {
  auto table = MakeTable({{kFieldNum, L"A"}, {kFieldNum, L"B"}});
  CAtomHarness h(L"IN2TABLE");
  h.AddItem(L"t", CShellTable::kTypeCode, table.get());
  h.SetConstant(L"TABLE", std::wstring(L"t"));
  h.SetConstant(L"MODE", std::wstring(L"Yes"));
  FeedValue(h, L"X0", Vec({1, 2}));
  FeedValue(h, L"X1", Sc(9));
  ASSERT_TRUE(h.Prepare());
  EXPECT_EQ(h.Run(2, [&](int n) { FeedValue(h, L"X1", Sc(9 + n)); }), 2);
  EXPECT_EQ(Column(*table, 0) + L";" + Column(*table, 1), L"1|2;10|10");

  // Vectors of lengths 2 and 3 share no row count, so Prepare has to refuse them. MODE is given
  // here as the number 1 instead of the word.
  CAtomHarness differ(L"IN2TABLE");
  differ.AddItem(L"t", CShellTable::kTypeCode, table.get());
  differ.SetConstant(L"TABLE", std::wstring(L"t"));
  differ.SetConstant(L"MODE", 1.0);
  FeedValue(differ, L"X0", Vec({1, 2}));
  FeedValue(differ, L"X1", Vec({3, 4, 5}));
  EXPECT_FALSE(differ.Prepare());
}

TEST_F(TableAtoms, In2TableRefusesFieldsOfTheWrongType) {
  // The fixture has fields 0 to 4. C = 5 fails before any X is looked at, and the empty case fails
  // because no X took a field.
  const std::vector<std::pair<const wchar_t*, SOperandValue>> cases[] = {
      {{L"C", Sc(4)}, {L"X0", Sc(1)}},        // a number into the text field
      {{L"C", Sc(3)}, {L"X0", Vec({1, 2})}},  // a vector running into the text field
      {{L"C", Sc(5)}, {L"X0", Sc(1)}},        // no such field
      {},                                     // nothing to write
  };
  for (const auto& inputs : cases) {
    auto h = Atom(L"IN2TABLE");
    for (const auto& [name, value] : inputs) FeedValue(*h, name, value);
    EXPECT_FALSE(h->Prepare());
  }
  // The opposite mismatch: C stays at 0, so the text meets a numeric field.
  auto text = Atom(L"IN2TABLE");
  text->SetConstant(L"X0", std::wstring(L"abc"));
  EXPECT_FALSE(text->Prepare());
}

// The table is shared from the preparation until the atom goes, also when
// a later check refuses it.
TEST_F(TableAtoms, CyclesAllocateNothing) {
  // Five cycles are as many as Number and Rows can give on five rows, and NC = 4 keeps the text
  // field out of the block.
  for (const wchar_t* pszMode : {L"Number", L"Array", L"Rows"}) {
    auto h = Atom(L"TABLE2OUT");
    h->SetConstant(L"MODE", std::wstring(pszMode));
    h->SetConstant(L"NC", 4.0);
    EXPECT_TRUE(h->Prepare()) << testing::PrintToString(pszMode);
    EXPECT_TRUE(h->RunSteady(5)) << testing::PrintToString(pszMode);
  }

  auto table = MakeTable({{kFieldNum, L"A"}, {kFieldNum, L"B"}});
  CAtomHarness columns(L"IN2TABLE");
  columns.AddItem(L"t", CShellTable::kTypeCode, table.get());
  columns.SetConstant(L"TABLE", std::wstring(L"t"));
  columns.SetConstant(L"MODE", std::wstring(L"Yes"));
  FeedValue(columns, L"X0", Vec({1, 2, 3}));
  FeedValue(columns, L"X1", Sc(0));
  ASSERT_TRUE(columns.Prepare());
  // The scalar is changed in place, so the feeding itself should not allocate. The last of the
  // four cycles has n = 3, the value left in all three rows.
  EXPECT_TRUE(columns.RunSteady(4, [&](int n) { columns.Feed(L"X1").SetScalar(n); }));
  EXPECT_EQ(Column(*table, 1), L"3|3|3");

  // A row per cycle: only the table's growth allocates, its new row and now
  // and then a longer row list.
  CAtomHarness rows(L"IN2TABLE");
  rows.AddItem(L"t", CShellTable::kTypeCode, table.get());
  rows.SetConstant(L"TABLE", std::wstring(L"t"));
  FeedValue(rows, L"X0", Vec({4, 5}));
  ASSERT_TRUE(rows.Prepare());
  // The allowance comes to two allocations for each of the eight cycles.
  EXPECT_TRUE(rows.RunSteady(8, nullptr, 2 * 8));
  // The column run left three rows. Row mode starts again at row 0, so three cycles overwrite and
  // five append.
  EXPECT_EQ(table->GetEntryCount(), 8);
}

TEST_F(TableAtoms, ShareTheTableFromPreparationToTheEnd) {
  const int32_t nShares = m_table->GetShareCount();
  // NC = 9 is more than the table has and is refused, but only after the table was taken, so the
  // share count rises in both rounds.
  for (const double nc : {1.0, 9.0}) {
    {
      auto h = Atom(L"TABLE2OUT");
      h->SetConstant(L"NC", nc);
      EXPECT_EQ(h->Prepare(), nc == 1.0);
      EXPECT_EQ(m_table->GetShareCount(), nShares + 1);
    }
    // The harness has gone at the closing brace and the atom's share with it, whether or not it
    // was ever prepared.
    EXPECT_EQ(m_table->GetShareCount(), nShares);
  }
}

}  // namespace
