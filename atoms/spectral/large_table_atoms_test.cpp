/*
 * Drives LARGEIN2TABLE and LARGETABLE2OUT through a harness against a small table held in memory.
 * A test builds the table, binds it to an atom as item t, sets constants and feeds, and calls
 * Prepare before it runs cycles. Written rows are read back as text, and blocks read are compared
 * with values that follow from row and field number. Refusals are checked by their exact error
 * text, at Prepare for bad settings and during a run for inputs that change.
 */
#include <memory>
#include <string>
#include <vector>

#include "atoms/spectral/level_atoms_test_support.h"
#include "items/table/table_test_support.h"

namespace {

class LargeTableAtoms : public LevelAtoms {
 protected:
  // The TABLE constant leads the atom to the item registered as t. The harness gets just the
  // table's address, so the caller keeps ownership; the tests declare the table before the
  // harness, which makes it outlive the harness.
  std::unique_ptr<CAtomHarness> Atom(const wchar_t* pszKeyword, CShellTable& table) {
    auto h = std::make_unique<CAtomHarness>(pszKeyword);
    h->AddItem(L"t", CShellTable::kTypeCode, &table);
    h->SetConstant(L"TABLE", std::wstring(L"t"));
    return h;
  }
  // n numeric fields; row r holds 100 r + field.
  static std::unique_ptr<CShellTable> Numbers(int nFields, int nRows) {
    // The table has to be of the extended kind, since LARGETABLE2OUT refuses a plain one. With up
    // to 100 fields a value names its own cell: 203 can come only from row 2, field 3.
    auto table = std::make_unique<CShellTable>(nullptr, nFields, CShellTable::kExtended, 0, 0);
    for (int f = 0; f < nFields; ++f) table->DefineField(false, nullptr, f, kFieldNum, L"F" + std::to_wstring(f), 0, 0);
    for (int r = 0; r < nRows; ++r) {
      std::wstring text;
      for (int f = 0; f < nFields; ++f) text += (f ? L";" : L"") + std::to_wstring(100 * r + f);
      AddRow(*table, text);
    }
    return table;
  }
  // The elements as stored, column by column.
  static std::vector<double> Matrix(const CShellData& x) {
    const CNumMatrix* pMatrix = x.GetNumMatrix();
    std::vector<double> values;
    // Without a numeric matrix the list stays empty, so a comparison fails instead of reading
    // through a null pointer.
    for (int c = 0; pMatrix && c < pMatrix->GetColumns(); ++c)
      for (int r = 0; r < pMatrix->GetRows(); ++r) values.push_back(pMatrix->GetColumnPtr(c)[r]);
    return values;
  }
};

constexpr const wchar_t* kPortsForTest[] = {L"X0", L"X1", L"X2"};

// Field 0 numeric, 1 text, 2 to 5 numeric, 6 numeric.
std::unique_ptr<CShellTable> Mixed() {
  return MakeTable({{kFieldNum, L"A"},
                    {kFieldString, L"T"},
                    {kFieldNum, L"X"},
                    {kFieldNum, L"Y"},
                    {kFieldNum, L"Z"},
                    {kFieldInt, L"K"},
                    {kFieldNum, L"L"}});
}

TEST_F(LargeTableAtoms, In2TableWritesARowPerCycleFromTwentyPorts) {
  auto table = Mixed();
  AddRow(*table, L"5;old;0;0;0;0;0");
  auto h = Atom(L"LARGEIN2TABLE", *table);
  // Inputs take fields one after another from C on: X0 gets field 1, the three elements of X1
  // fields 2 to 4, X2 field 5 and X19 field 6. The unconnected ports between X2 and X19 take up no
  // field.
  h->SetConstant(L"C", 1.0);
  h->SetConstant(L"X0", std::wstring(L"new"));
  FeedValue(*h, L"X1", Vec({1, 2, 3}));
  FeedValue(*h, L"X2", Sc(7));
  FeedValue(*h, L"X19", Sc(-1));
  ASSERT_TRUE(h->Prepare());
  EXPECT_EQ(table->GetShareCount(), 2);
  // Each new row allocates, with its text cell.
  ASSERT_TRUE(h->RunSteady(3, [&](int n) { FeedValue(*h, L"X2", Sc(7 + n)); }, 2 * 3));
  // Writing starts at the existing row 0, whose field 0 lies before C and keeps its 5. The next
  // two rows are new, so their field 0 is empty.
  EXPECT_EQ(RowText(*table, 0), L"5;new;1;2;3;7;-1");
  EXPECT_EQ(RowText(*table, 1), L";new;1;2;3;8;-1");
  EXPECT_EQ(RowText(*table, 2), L";new;1;2;3;9;-1");
}

TEST_F(LargeTableAtoms, In2TableColumnModeWritesAFieldPerInput) {
  auto table = Numbers(3, 0);
  auto h = Atom(L"LARGEIN2TABLE", *table);
  h->SetConstant(L"C", 1.0);
  h->SetConstant(L"MODE", std::wstring(L"Yes"));
  std::vector<double> a(100), b(100);
  for (int i = 0; i < 100; ++i) a[static_cast<size_t>(i)] = i, b[static_cast<size_t>(i)] = -i;
  FeedValue(*h, L"X0", {a, true});
  FeedValue(*h, L"X1", {b, true});
  ASSERT_TRUE(h->Prepare());
  ASSERT_TRUE(h->RunSteady(2, [&](int n) {
    b[99] = n;
    FeedValue(*h, L"X1", {b, true});
  }));
  // The second cycle writes the same 100 rows again instead of adding 100 more, and row 99 shows
  // its b of 1.
  EXPECT_EQ(table->GetEntryCount(), 100);
  EXPECT_EQ(RowText(*table, 0), L";0;0");
  EXPECT_EQ(RowText(*table, 99), L";99;1");

  auto uneven = Atom(L"LARGEIN2TABLE", *table);
  uneven->SetConstant(L"MODE", 1.0);
  FeedValue(*uneven, L"X0", {a, true});
  FeedValue(*uneven, L"X1", {b, true});
  FeedValue(*uneven, L"X2", {std::vector<double>(99, 1.0), true});
  EXPECT_FALSE(uneven->Prepare());
  EXPECT_EQ(uneven->Error(), L"atom LARGEIN2TABLE, the X inputs differ in length");
}

TEST_F(LargeTableAtoms, In2TableRefusesWhatItsFieldsCannotTake) {
  auto table = Mixed();
  const std::vector<std::pair<const wchar_t*, SOperandValue>> cases[] = {
      {{L"C", Sc(1)}, {L"X0", Sc(1)}},            // a number into the text field
      {{L"C", Sc(4)}, {L"X0", Vec({1, 2, 3, 4})}},  // a vector beyond the last field
      {{L"C", Sc(7)}, {L"X0", Sc(1)}},            // no such field
      {},                                          // nothing to write
  };
  // The vector of four from field 4 would need fields 4 to 7, while the table ends at 6. Running
  // past the end gets the message of a non-numeric field; a C that itself lies outside gets its
  // own.
  const wchar_t* const errors[] = {
      L"atom LARGEIN2TABLE, X0 meets a field that is not numeric",
      L"atom LARGEIN2TABLE, X0 meets a field that is not numeric",
      L"atom LARGEIN2TABLE, C names no field of TABLE",
      L"atom LARGEIN2TABLE, no X input is given",
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto h = Atom(L"LARGEIN2TABLE", *table);
    for (const auto& [name, value] : cases[i]) FeedValue(*h, name, value);
    EXPECT_FALSE(h->Prepare());
    EXPECT_EQ(h->Error(), errors[i]);
  }
  auto text = Atom(L"LARGEIN2TABLE", *table);
  text->SetConstant(L"MODE", 1.0);
  // Field 1 holds text, so the refusal comes from column mode and not from the type of the field.
  text->SetConstant(L"C", 1.0);
  text->SetConstant(L"X0", std::wstring(L"a"));
  EXPECT_FALSE(text->Prepare());
  EXPECT_EQ(text->Error(), L"atom LARGEIN2TABLE, X0 is a text, which column mode cannot write");
}

TEST_F(LargeTableAtoms, In2TableWritesOnlyTheFieldsItChecked) {
  // A vector that grows would run into the next input's field.
  auto table = Mixed();
  auto h = Atom(L"LARGEIN2TABLE", *table);
  h->SetConstant(L"C", 2.0);
  FeedValue(*h, L"X0", Vec({1, 2}));
  FeedValue(*h, L"X1", Sc(9));
  ASSERT_TRUE(h->Prepare());
  // Run returns the number of cycles that succeeded. X0 takes fields 2 and 3 and X1 field 4; a
  // third element of X0 would land in field 4, so cycle 1 fails and leaves no second row behind.
  EXPECT_EQ(h->Run(3, [&](int n) {
    if (n == 1) FeedValue(*h, L"X0", Vec({1, 2, 3}));
  }),
            1);
  EXPECT_EQ(h->Error(), L"atom LARGEIN2TABLE, X0 has changed its length");
  EXPECT_EQ(table->GetEntryCount(), 1);
  EXPECT_EQ(RowText(*table, 0), L";;1;2;9;;");

  auto columns = Numbers(2, 0);
  auto c = Atom(L"LARGEIN2TABLE", *columns);
  c->SetConstant(L"MODE", 1.0);
  FeedValue(*c, L"X0", Vec({1, 2}));
  ASSERT_TRUE(c->Prepare());
  EXPECT_EQ(c->Run(2, [&](int n) { FeedValue(*c, L"X0", n ? Vec({1}) : Vec({1, 2})); }), 1);
  EXPECT_EQ(c->Error(), L"atom LARGEIN2TABLE, X0 has changed its length");

  // A text that turns into a number cannot be written into its text field.
  auto t = Atom(L"LARGEIN2TABLE", *table);
  t->SetConstant(L"C", 1.0);
  FeedValue(*t, L"X0", Sc(0));
  // The string replaces the number before Prepare, which would refuse a number for text field 1.
  t->Feed(L"X0").SetString(L"a");
  ASSERT_TRUE(t->Prepare());
  // No length changes here, so the mismatch shows up only when the entry is written in cycle 1.
  EXPECT_EQ(t->Run(3, [&](int n) {
    if (n == 1) FeedValue(*t, L"X0", Sc(1));
  }),
            1);
  EXPECT_EQ(t->Error(), L"atom LARGEIN2TABLE, add/set table entry failed");
}

TEST_F(LargeTableAtoms, Table2OutReadsBlocksInEveryMode) {
  auto table = Numbers(4, 5);
  // Vector and Number give one output per field, Array and TArray a single matrix in X0. For C 0,
  // NC 2, R 3, NR 2 the block is 300, 301 over 400, 401: Array keeps the fields as columns, TArray
  // turns them into rows.
  struct SCase {
    const wchar_t* m_pszMode;
    int m_nC, m_nNC, m_nR, m_nNR;
    std::vector<std::vector<double>> m_outputs;  // X0, X1, ... (a matrix column by column)
  } const cases[] = {
      {L"Vector", 1, 2, 0, 3, {{1, 101, 201}, {2, 102, 202}}},
      {L"Number", 1, 3, 2, 1, {{201}, {202}, {203}}},
      {L"Array", 0, 2, 3, 2, {{300, 400, 301, 401}}},
      {L"TArray", 0, 2, 3, 2, {{300, 301, 400, 401}}},
      // One row, one field, one cell: a matrix of one row is held as one column.
      {L"Array", 0, 4, 2, 1, {{200, 201, 202, 203}}},
      {L"TArray", 0, 4, 2, 1, {{200, 201, 202, 203}}},
      {L"Array", 1, 1, 0, 3, {{1, 101, 201}}},
      {L"TArray", 1, 1, 0, 3, {{1, 101, 201}}},
      {L"Array", 3, 1, 4, 1, {{403}}},
  };
  for (const SCase& c : cases) {
    auto h = Atom(L"LARGETABLE2OUT", *table);
    h->SetConstant(L"MODE", std::wstring(c.m_pszMode));
    h->SetConstant(L"C", c.m_nC);
    h->SetConstant(L"NC", c.m_nNC);
    h->SetConstant(L"R", c.m_nR);
    h->SetConstant(L"NR", c.m_nNR);
    ASSERT_TRUE(h->Prepare()) << testing::PrintToString(c.m_pszMode);
    ASSERT_TRUE(h->RunSteady(1));
    for (size_t k = 0; k < c.m_outputs.size(); ++k)
      EXPECT_EQ(Matrix(h->Output(kPortsForTest[k])), c.m_outputs[k]) << testing::PrintToString(c.m_pszMode) << k;
  }
}

TEST_F(LargeTableAtoms, Table2OutHasTwentyOutputs) {
  auto table = Numbers(21, 2);
  for (const wchar_t* pszMode : {L"Number", L"Vector"}) {
    auto h = Atom(L"LARGETABLE2OUT", *table);
    h->SetConstant(L"MODE", std::wstring(pszMode));
    // Without NC the atom takes the fields from C to the last: 21 from field 0, one more than
    // there are outputs. C = 1 leaves 20, and X19 then holds field 20 of row 0.
    EXPECT_FALSE(h->Prepare());
    EXPECT_EQ(h->Error(), L"atom LARGETABLE2OUT, NC out of range 1 to 20");

    auto twenty = Atom(L"LARGETABLE2OUT", *table);
    twenty->SetConstant(L"MODE", std::wstring(pszMode));
    twenty->SetConstant(L"C", 1.0);
    ASSERT_TRUE(twenty->Prepare());
    ASSERT_EQ(twenty->Run(1), 1);
    EXPECT_EQ(ValuesOf(twenty->Output(L"X19"))[0], 20.0);
  }
  auto array = Atom(L"LARGETABLE2OUT", *table);
  array->SetConstant(L"MODE", std::wstring(L"Array"));
  ASSERT_TRUE(array->Prepare());
  ASSERT_EQ(array->Run(1), 1);
  EXPECT_EQ(array->Output(L"X0").GetColumns(), 21);
  EXPECT_EQ(array->Output(L"X0").GetColumnData(20)[1], 120.0);
  // One row of the 21 fields, as a matrix of one row and of one column.
  for (const wchar_t* pszMode : {L"Array", L"TArray"}) {
    auto row = Atom(L"LARGETABLE2OUT", *table);
    row->SetConstant(L"MODE", std::wstring(pszMode));
    row->SetConstant(L"R", 1.0);
    ASSERT_TRUE(row->Prepare()) << testing::PrintToString(pszMode);
    // Row 1 is the last row, so three cycles succeed only because these modes read the same block
    // each time.
    ASSERT_TRUE(row->RunSteady(3)) << testing::PrintToString(pszMode);
    const CShellData& x = row->Output(L"X0");
    EXPECT_EQ(x.GetType(), CShellData::TypeMatrix);
    ASSERT_EQ(x.GetColumns(), 21);
    for (int k = 0; k < 21; ++k) EXPECT_EQ(x.GetElement(0, k), 100 + k) << testing::PrintToString(pszMode);
  }
}

TEST_F(LargeTableAtoms, Table2OutReadsRowAfterRowUntilTheTableEnds) {
  auto table = Numbers(2, 5);
  auto h = Atom(L"LARGETABLE2OUT", *table);
  h->SetConstant(L"R", 1.0);
  h->SetConstant(L"NR", 2.0);
  ASSERT_TRUE(h->Prepare());
  // With MODE left out each cycle reads one row further, from R = 1 on and past the two rows of
  // NR. Nine cycles are asked for, but the list stops after row 4, the last, when the next read
  // fails.
  EXPECT_EQ(ScalarsByCycle(*h, L"X1", 9), (std::vector<double>{101, 201, 301, 401}));
  EXPECT_EQ(h->Error(), L"atom LARGETABLE2OUT, read table entry failed");
}

TEST_F(LargeTableAtoms, Table2OutRefusesBadBlocks) {
  auto table = Mixed();
  AddRow(*table, L"1;a;2;3;4;5;6");
  // C = 2 steps over the text field, so those cases meet just the fault they are meant for. With
  // NC 6 the fields would be 2 to 7, one beyond the last.
  const std::vector<std::pair<const wchar_t*, SOperandValue>> cases[] = {
      {},                                 // the text field among them
      {{L"C", Sc(2)}, {L"NC", Sc(6)}},    // beyond the last field
      {{L"C", Sc(-1)}},
      {{L"C", Sc(2)}, {L"R", Sc(1)}},
      {{L"C", Sc(2)}, {L"NR", Sc(0)}},
      {{L"C", Sc(2)}, {L"MODE", Sc(4)}},
  };
  const wchar_t* const errors[] = {
      L"atom LARGETABLE2OUT, the fields C to C+NC-1 are not all numeric",
      L"atom LARGETABLE2OUT, C and NC name no fields of TABLE",
      L"atom LARGETABLE2OUT, C out of range 0 to 16777216",
      L"atom LARGETABLE2OUT, R and NR name no rows of TABLE",
      L"atom LARGETABLE2OUT, NR out of range 1 to 16777216",
      L"atom LARGETABLE2OUT, MODE is none of Number/Vector/Array/TArray: 4",
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto h = Atom(L"LARGETABLE2OUT", *table);
    for (const auto& [name, value] : cases[i]) FeedValue(*h, name, value);
    EXPECT_FALSE(h->Prepare()) << i;
    EXPECT_EQ(h->Error(), errors[i]);
  }
  // The 0 asks for a table that is not extended; a numeric field alone does not satisfy the atom.
  auto plain = MakeTable({{kFieldNum, L"A"}}, 0);
  auto h = Atom(L"LARGETABLE2OUT", *plain);
  EXPECT_FALSE(h->Prepare());
  EXPECT_EQ(h->Error(), L"atom LARGETABLE2OUT, TABLE names no extended TABLE item");
}

}  // namespace
