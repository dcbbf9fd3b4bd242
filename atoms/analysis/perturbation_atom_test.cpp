/*
 * Builds tables of marks small enough to work each measure out by hand, and runs the PERTURBATION
 * atom over them through a harness. Atom wires one harness to a marks table of its own and to the
 * fixture's m_output; a test then calls Prepare, Run and reads the Ratio output or the appended
 * rows. Since m_output belongs to the fixture, rows from several harnesses in one test collect in
 * it unless the test replaces it.
 */
#include <gtest/gtest.h>

#include "atoms/analysis/voice_atoms_test_support.h"

namespace {

class Perturbation : public AnalysisAtoms {
 protected:
  // Setup refuses an output table unless its fields 0 to 2 are numeric, hence three.
  Perturbation() : m_output(NumericTable(3)) {}
  // PERTURBATION over marks (position, amplitude, code) at 10 kHz.
  std::unique_ptr<CAtomHarness> Atom(const std::vector<std::vector<double>>& marks, int jitter, int method,
                                     int parameter = 1) {
    auto h = std::make_unique<CAtomHarness>(L"PERTURBATION");
    h->AddOwnedItem(L"marks", CShellTable::kTypeCode, TableOf(marks, 3));
    // Only a raw pointer goes to the harness, so m_output must be replaced before Atom is called,
    // not while a harness still uses it.
    h->AddItem(L"out", CShellTable::kTypeCode, m_output.get());
    h->SetConstant(L"Table", std::wstring(L"marks"));
    h->SetConstant(L"OutputTable", std::wstring(L"out"));
    h->SetConstant(L"SR", 10000.0);
    h->SetConstant(L"Jitter", jitter);
    h->SetConstant(L"Method", method);
    // The odd-number check in Setup runs for every method, so even tests of methods 0 and 1 need a
    // valid value here; 1 passes.
    h->SetConstant(L"Parameter", parameter);
    return h;
  }
  std::unique_ptr<CShellTable> m_output;
};

// In the first run the periods 100 and 120 differ by 20 around a mean of 110. In the second the
// changes are 0 and 10, mean 5, around 310 / 3. Only absolute jitter divides by the rate: 20 /
// 10000 = 0.002 s.
TEST_F(Perturbation, MeasuresEachRunOfMarks) {
  // Runs: 100..300 (periods 100, 120: amplitudes 1, 2, 1); one mark at 500
  // (code 3, too short); 600..900 with periods 100, 100, 110.
  const std::vector<std::vector<double>> marks = {{100, 1, 0},  {200, 2, 1},  {320, 1, 2},  {500, 1, 3},
                                                  {600, 1, 0},  {700, 1, 1},  {800, 1, 1},  {910, 1, 2}};
  struct SCase {
    const char* what;
    int jitter, method;
    std::vector<double> measures;
  };
  const SCase cases[] = {
      {"shimmer in dB", 0, 0, {20 * std::log10(2.0), 0.0}},
      {"relative shimmer", 0, 1, {(1.0 + 1.0) / 2 / (4.0 / 3), 0.0}},
      {"absolute jitter in seconds", 1, 0, {20.0 / 10000, 5.0 / 10000}},
      {"relative jitter", 1, 1, {20.0 / 110, 5.0 / (310.0 / 3)}}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    m_output = NumericTable(3);
    auto h = Atom(marks, c.jitter, c.method);
    ASSERT_TRUE(h->Prepare());
    EXPECT_EQ(h->Output(L"Ratio").GetScalar(), -1.0);
    ASSERT_EQ(h->Run(1), 1);
    // The lone mark has its first row equal to its last, a distance of 0 below the 2 needed, so it
    // is skipped without ending the scan.
    ASSERT_EQ(m_output->GetRowCount(), 2);
    EXPECT_EQ(Numbers(*m_output, 0), (std::vector<double>{100, 600}));
    EXPECT_EQ(Numbers(*m_output, 1), (std::vector<double>{320, 910}));
    const std::vector<double> got = Numbers(*m_output, 2);
    for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(got[i], c.measures[i], 1e-12) << i;
    EXPECT_DOUBLE_EQ(h->Output(L"Ratio").GetScalar(), c.measures[1]);
  }
  EXPECT_NEAR(20 * std::log10(2.0), 6.0206, 1e-4);
}

TEST_F(Perturbation, TakesTheQuotientOverWindowsOfKValues) {
  // Nine marks, eight periods 100 + 10 (i % 2): K = 5 gives windows 0 .. 3,
  // each of mean 104 or 106 against a centre of 100 or 110.
  std::vector<std::vector<double>> marks;
  double position = 0;
  for (int i = 0; i < 9; ++i) {
    // Code 0 on the first mark and 2 on the last make all nine a single run.
    marks.push_back({position, 1.0, i == 0 ? 0.0 : i == 8 ? 2.0 : 1.0});
    position += 100 + 10 * (i % 2);
  }
  auto h = Atom(marks, 1, 2, 5);
  ASSERT_TRUE(h->Prepare());
  ASSERT_EQ(h->Run(1), 1);
  // Windows from 0: values 100 110 100 110 100 (mean 104, centre 100), then
  // 106 against 110, and so on: every distance 4.
  EXPECT_NEAR(h->Output(L"Ratio").GetScalar(), 4.0 / 105.0, 1e-12);

  // K = 7 needs 8 rows after the first: the run of 9 marks has them, K = 9 not.
  auto longer = Atom(marks, 1, 2, 9);
  // K = 9 asks for 10 rows from first to last and the run has 8, so no measure replaces the -1 set
  // at the start of the step.
  ASSERT_TRUE(longer->Prepare());
  ASSERT_EQ(longer->Run(1), 1);
  EXPECT_EQ(longer->Output(L"Ratio").GetScalar(), -1.0);
}

// Each step reads the same marks afresh and appends its row again, so three steps leave three
// equal rows: periods 100 and 110, change 10 over mean 105.
TEST_F(Perturbation, AppendsAgainAtEveryStepAndAllocatesNothingMore) {
  auto h = Atom({{0, 1, 0}, {100, 1, 1}, {210, 1, 2}}, 1, 1);
  ASSERT_TRUE(h->Prepare());
  ASSERT_TRUE(h->RunSteady(3, nullptr, 2 * 3));  // the table's growth: 3 for each row
  EXPECT_EQ(m_output->GetRowCount(), 3);
  EXPECT_NEAR(h->Output(L"Ratio").GetScalar(), 10.0 / 105.0, 1e-12);
}

TEST_F(Perturbation, GivesMinusOneWithoutARun) {
  const std::vector<std::vector<double>> cases[] = {
      {{0, 1, 1}, {100, 1, 1}, {200, 1, 1}},   // no code 0, 2 or 3
      {{0, 1, 0}, {100, 1, 1}, {200, 1, 1}},   // a run never closed
      {{300, 1, 0}, {100, 1, 1}, {200, 1, 2}},  // ending before its beginning
      {}};
  for (const auto& marks : cases) {
    auto h = Atom(marks, 1, 0);
    ASSERT_TRUE(h->Prepare());
    // A malformed run ends the scan but is no error: the step still completes and writes -1.
    ASSERT_EQ(h->Run(1), 1);
    EXPECT_EQ(h->Output(L"Ratio").GetScalar(), -1.0);
  }
  EXPECT_EQ(m_output->GetRowCount(), 0);
}

TEST_F(Perturbation, AcceptsOnlyAnOddParameterUpTo19) {
  for (int k : {1, 19}) {
    auto h = Atom({}, 1, 2, k);
    EXPECT_TRUE(h->Prepare()) << k;
  }
  // 4 lies within the declared bounds and fails the odd check in Setup; 21 is odd and fails the
  // bounds.
  const std::pair<int, const wchar_t*> refused[] = {{4, L"atom PERTURBATION, Parameter is no odd number from 1 to 19"},
                                                    {21, L"atom PERTURBATION, Parameter out of range 1 to 19"}};
  for (const auto& [k, error] : refused) {
    // No marks are needed, as Setup checks the parameter and the rows are read only in Compute.
    auto h = Atom({}, 1, 2, k);
    EXPECT_FALSE(h->Prepare());
    EXPECT_EQ(h->Error(), error);
  }
}

}  // namespace
