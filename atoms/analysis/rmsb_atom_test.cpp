/*
 * Checks the RMSB atom on spectra of five values, where a band's energy is a small whole number
 * times a known scale. Rmsb builds a harness with the fixed inputs and those of the case; the test
 * then prepares it, runs steps and compares Y, the error or the rows of a table. Refusals are
 * compared by their full text, so a reworded message in the atom fails here.
 */
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "atoms/analysis/track_atoms_test_support.h"

namespace {

using RmsbAtom = TrackAtoms;

// One input of a case: m_pszText, if not null, wins over m_value.
struct SInput {
  const wchar_t* m_pszName;
  SOperandValue m_value;
  const wchar_t* m_pszText = nullptr;  // a word instead of the value
};

// RMSB over X = 1 .. 5 at SR 8 (bins 1 Hz apart, the window 5 long, so the
// scale is 5 / 16) with the given inputs.
std::unique_ptr<CAtomHarness> Rmsb(const std::vector<SInput>& inputs, const std::vector<double>& x = {1, 2, 3, 4, 5}) {
  auto h = std::make_unique<CAtomHarness>(L"RMSB");
  // Fed rather than set as a constant; tests feed it again from the callback of a run to change
  // the spectrum between steps.
  FeedVector(*h, L"X", x);
  h->SetConstant(L"SR", 8.0);
  for (const SInput& input : inputs) {
    if (input.m_pszText) h->SetConstant(input.m_pszName, std::wstring(input.m_pszText));
    else FeedValue(*h, input.m_pszName, input.m_value);
  }
  return h;
}

// The squares at 0 to 4 Hz are 1, 4, 9, 16 and 25. Thus 1 to 2 Hz sums to 4 + 9 = 13, the whole to
// 55, and two equal bands to 14 and 50, each with the 9 of bin 2. A vector given for P3 or WIN
// counts by its length: {7, 7} means two bands.
TEST_F(RmsbAtom, BandsByDefinitionReferenceAndForm) {
  const double s = 5.0 / 16.0;
  const struct {
    const char* m_pszWhat;
    std::vector<SInput> m_inputs;
    std::vector<double> m_want;
  } cases[] = {
      {"Direct, one band 1 .. 2 Hz", {{L"P1", Sc(1)}, {L"P2", Sc(2)}}, {13 * s}},
      {"Direct without edges: the whole spectrum", {}, {55 * s}},
      {"Direct bands as vectors", {{L"P1", Vec({0, 3})}, {L"P2", Vec({1, 4})}}, {5 * s, 41 * s}},
      {"Equal, two bands 0 .. 4 Hz sharing bin 2",
       {{L"DEF", {}, L"Equal"}, {L"P2", Sc(4)}, {L"P3", Sc(2.9)}},
       {14 * s, 50 * s}},
      {"Geometric from 0 starts at 1 Hz: 1 .. 2 and 2 .. 4",
       {{L"DEF", {}, L"Geometric"}, {L"P1", Sc(0)}, {L"P2", Sc(4)}, {L"P3", Vec({7, 7})}},
       {13 * s, 50 * s}},
      {"REF Band weighs by the band's share of the bins",
       {{L"P1", Sc(1)}, {L"P2", Sc(2)}, {L"REF", {}, L"Band"}},
       {13 * s * 2 / 5}},
      {"a band narrower than a bin covers one value", {{L"P1", Sc(1.1)}, {L"P2", Sc(1.2)}}, {4 * s}},
      {"Linear", {{L"P1", Sc(1)}, {L"P2", Sc(2)}, {L"TYP", {}, L"Linear"}}, {std::sqrt(13 * s)}},
      {"Logarithmic against DBREF 2",
       {{L"P1", Sc(1)}, {L"P2", Sc(2)}, {L"TYP", {}, L"Logarithmic"}, {L"DBREF", Sc(2)}},
       {10 * std::log10(13 * s / 4)}},
      {"WIN as a vector gives its length",
       {{L"P1", Sc(1)}, {L"P2", Sc(2)}, {L"WIN", Vec({0, 0, 0, 0, 0, 0, 0, 0})}},
       {13 * 8.0 / 16}},
  };
  for (const auto& c : cases) {
    auto h = Rmsb(c.m_inputs);
    ASSERT_TRUE(h->Prepare()) << c.m_pszWhat;
    // Y is compared after three steps on the same spectrum, so energy carried over from one step
    // to the next would show.
    ASSERT_TRUE(h->RunSteady(3)) << c.m_pszWhat;
    EXPECT_TRUE(SameValues(ValuesOf(h->Output(L"Y")), c.m_want)) << c.m_pszWhat;
    // One band must give a plain number, several a vector.
    EXPECT_EQ(h->Output(L"Y").GetType(), c.m_want.size() == 1 ? CShellData::TypeScalar : CShellData::TypeVector)
        << c.m_pszWhat;
  }
  // Bins 1 and 2 are zero and the others are not, so only the band's own bins can lead to the
  // floor of -1000 dB.
  auto silent = Rmsb({{L"TYP", {}, L"Logarithmic"}, {L"P1", Sc(1)}, {L"P2", Sc(2)}}, {1, 0, 0, 4, 5});
  ASSERT_TRUE(silent->Prepare());
  ASSERT_EQ(silent->Run(1), 1);
  EXPECT_EQ(silent->Output(L"Y").GetScalar(), -1000.0);
}

// The spectrum ends at 4 Hz, so 5 is too high, and 2 to 2 has no width. Equal without P2 fails on
// the edges because the missing value reads as 0. Geometric moves only an edge of exactly 0 to 1
// Hz, so -1 is still refused.
TEST_F(RmsbAtom, RefusesBandsOutsideTheSpectrum) {
  const struct {
    std::vector<SInput> m_inputs;
    const wchar_t* m_pszError;
  } cases[] = {
      {{{L"P1", Sc(1)}, {L"P2", Sc(5)}}, L"atom RMSB, P1 and P2 give no band within 0 to SR/2"},
      {{{L"P1", Sc(2)}, {L"P2", Sc(2)}}, L"atom RMSB, P1 and P2 give no band within 0 to SR/2"},
      {{{L"P1", Sc(-1)}}, L"atom RMSB, P1 and P2 give no band within 0 to SR/2"},
      {{{L"P1", Vec({0, 1})}, {L"P2", Vec({1})}}, L"atom RMSB, P2 is no vector of the length of P1"},
      {{{L"P1", Sc(1)}, {L"P2", Vec({2})}}, L"atom RMSB, P1 and P2 are no band edges"},
      {{{L"DEF", {}, L"Equal"}, {L"P2", Sc(4)}}, L"atom RMSB, P3 is no number of bands"},
      {{{L"DEF", {}, L"Equal"}, {L"P3", Sc(2)}}, L"atom RMSB, P1 and P2 give no band within 0 to SR/2"},
      {{{L"DEF", {}, L"Equal"}, {L"P2", Sc(4)}, {L"P3", Sc(0.5)}}, L"atom RMSB, P3 is no number of bands from 1"},
      {{{L"DEF", {}, L"Geometric"}, {L"P1", Sc(-1)}, {L"P2", Sc(4)}, {L"P3", Sc(2)}},
       L"atom RMSB, P1 and P2 give no band within 0 to SR/2"},
      {{{L"WIN", {}, L"long"}}, L"atom RMSB, WIN is no integer"},
  };
  for (const auto& c : cases) {
    auto h = Rmsb(c.m_inputs);
    EXPECT_FALSE(h->Prepare()) << testing::PrintToString(std::wstring(c.m_pszError));
    EXPECT_EQ(h->Error(), c.m_pszError);
  }
  auto one = Rmsb({}, {1});
  EXPECT_FALSE(one->Prepare());
  EXPECT_EQ(one->Error(), L"atom RMSB, X needs at least 2 values");

  auto shorter = Rmsb({});
  ASSERT_TRUE(shorter->Prepare());
  // The ranges were made for five values; with three the first step is refused, so no step
  // completes.
  EXPECT_EQ(shorter->Run(1, [&](int) { FeedVector(*shorter, L"X", {1, 2, 3}); }), 0);
  EXPECT_EQ(shorter->Error(), L"atom RMSB, X has changed its length");
}

TEST_F(RmsbAtom, WritesOneRowPerStepIntoTheNumericFieldsFromCol) {
  // Fields: a number before COL, then number, text, number: the two bands
  // land in fields 1 and 3. The rows start at 0 again after a new
  // preparation, and rows beyond are kept.
  auto h = Rmsb({{L"DEF", {}, L"Equal"}, {L"P2", Sc(4)}, {L"P3", Sc(2)}});
  // The first harness owns the table and the pointer is used up to the end of the test, so h must
  // outlive the harnesses that borrow it below.
  CShellTable* table = h->AddOwnedItem(
      L"t", CShellTable::kTypeCode,
      MakeTable({{kFieldNum, L"A"}, {kFieldNum, L"B"}, {kFieldString, L"T"}, {kFieldNum, L"C"}}));
  h->SetConstant(L"TABLE", std::wstring(L"t"));
  h->SetConstant(L"COL", 1.0);
  ASSERT_TRUE(h->Prepare());
  // Step n feeds n + 1 in all five bins, and each band covers three of them: 3, 12 and 27 times
  // the scale, equal in both bands.
  ASSERT_TRUE(h->RunSteady(3, [&](int n) { FeedVector(*h, L"X", std::vector<double>(5, n + 1.0)); }, 2 * kAllocationsPerRow));
  ASSERT_EQ(table->GetRowCount(), 3);
  const double s = 5.0 / 16.0;
  // Three empty texts with bars between them: the text field was passed over.
  EXPECT_EQ(Column(*table, 2), L"||");
  EXPECT_TRUE(SameValues(ColumnNumbers(*table, 1), {3 * s, 12 * s, 27 * s}));
  EXPECT_TRUE(SameValues(ColumnNumbers(*table, 3), {3 * s, 12 * s, 27 * s}));
  auto again = Rmsb({{L"DEF", {}, L"Equal"}, {L"P2", Sc(4)}, {L"P3", Sc(2)}});
  again->AddItem(L"t", CShellTable::kTypeCode, table);
  again->SetConstant(L"TABLE", std::wstring(L"t"));
  again->SetConstant(L"COL", 1.0);
  ASSERT_TRUE(again->Prepare());
  ASSERT_EQ(again->Run(1, [&](int) { FeedVector(*again, L"X", std::vector<double>(5, 4.0)); }), 1);
  // The new preparation overwrites row 0 only, with 3 * 16 = 48 times the scale; rows 1 and 2 keep
  // the values of the first harness.
  EXPECT_TRUE(SameValues(ColumnNumbers(*table, 1), {48 * s, 12 * s, 27 * s}));

  // Two bands need two numeric fields. From field 2 on there is a text and one number; 4 lies past
  // the last field, 3, and -1 before the first.
  const struct {
    double m_col;
    const wchar_t* m_pszError;
  } refusals[] = {{2, L"atom RMSB, TABLE has fewer than 2 numeric fields from COL on"},
                  {4, L"atom RMSB, COL names no field of TABLE"},
                  {-1, L"atom RMSB, COL names no field of TABLE"}};
  for (const auto& c : refusals) {
    auto bad = Rmsb({{L"DEF", {}, L"Equal"}, {L"P2", Sc(4)}, {L"P3", Sc(2)}});
    bad->AddItem(L"t", CShellTable::kTypeCode, table);
    bad->SetConstant(L"TABLE", std::wstring(L"t"));
    bad->SetConstant(L"COL", c.m_col);
    EXPECT_FALSE(bad->Prepare());
    EXPECT_EQ(bad->Error(), c.m_pszError);
  }
  // A name that matches no item fails the preparation rather than running without a table.
  auto none = Rmsb({});
  none->SetConstant(L"TABLE", std::wstring(L"nothing"));
  EXPECT_FALSE(none->Prepare());
  EXPECT_EQ(none->Error(), L"atom RMSB, TABLE names no extended TABLE item");
}

}  // namespace
