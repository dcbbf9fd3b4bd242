/*
 * Runs the ADPAR1 and ADANA1 atoms on spectra whose band levels are mostly round decibel numbers
 * and compares the results with values worked out by hand. Both setups use the same band, bins 4
 * to 7 with reference 2, so BandSpectrum can feed either atom. Inputs are set before Prepare, and
 * each run then feeds its spectra through a lambda called with the cycle number. ADPAR1 is checked
 * through its outputs, ADANA1 through the rows it appends to a table.
 */
#include <cmath>
#include <vector>

#include "atoms/analysis/analysis_atoms_test_support.h"

namespace {

CAtomHarness AdPar1(const wchar_t* pszType, int nRows) {
  CAtomHarness h(L"ADPAR1");
  h.SetConstant(L"TYPE", std::wstring(pszType));
  h.SetConstant(L"N", nRows);
  FeedVector(h, L"A", std::vector<double>(16, 0.0));
  h.SetConstant(L"AREF", 2.0);
  h.SetConstant(L"DF", 10.0);
  h.SetConstant(L"FMIN", 40.0);
  h.SetConstant(L"FMAX", 70.0);  // bins 4 to 7
  return h;
}

// 16 bins, the band 4..7 holding the four values times the reference 2.
std::vector<double> BandSpectrum(const std::vector<double>& band) {
  std::vector<double> a(16, 1e9);  // outside the band: never read
  // Against AREF 2 a band value v reads as 20 log10(v) dB, so 10 gives 20 dB. More than 12 values
  // would write past the 16 bins.
  for (size_t j = 0; j < band.size(); ++j) a[4 + j] = 2.0 * band[j];
  return a;
}

TEST_F(AnalysisAtoms, AdPar1RmsAndSpectrogram) {
  CAtomHarness rms = AdPar1(L"RMS", 3);
  ASSERT_TRUE(rms.Prepare());
  ASSERT_TRUE(rms.RunSteady(4, [&](int) { FeedVector(rms, L"A", BandSpectrum({1, 1, 1, 1})); }));
  EXPECT_EQ(ValuesOf(rms.Output(L"Y")).size(), 3u);
  // Four bins at ratio 1 add up to power 4, about 6.02 dB.
  for (const double y : ValuesOf(rms.Output(L"Y"))) EXPECT_NEAR(y, 10.0 * std::log10(4.0), 1e-12);
  EXPECT_EQ(rms.Output(L"SPG").GetRows(), 0);

  // A bin without energy lies 120 dB below the frame's loudest one.
  CAtomHarness spg = AdPar1(L"SPG", 2);
  ASSERT_TRUE(spg.Prepare());
  ASSERT_EQ(spg.Run(2, [&](int) { FeedVector(spg, L"A", BandSpectrum({10, 0, 1, 100})); }), 2);
  const std::vector<double> row = RowOf(spg.Output(L"SPG"), 1);
  ASSERT_EQ(row.size(), 4u);
  EXPECT_NEAR(row[0], 20.0, 1e-12);
  EXPECT_NEAR(row[1], 40.0 - 120.0, 1e-12);
  EXPECT_NEAR(row[2], 0.0, 1e-12);
  EXPECT_NEAR(row[3], 40.0, 1e-12);
}

TEST_F(AnalysisAtoms, AdPar1Set1DescribesEveryRowAfterTheLast) {
  CAtomHarness h = AdPar1(L"SET1", 3);
  h.SetConstant(L"ARANGE", 60.0);
  ASSERT_TRUE(h.Prepare());
  // Levels 0 20 40 60, the same 6 dB up, and all at -120 dB.
  const std::vector<std::vector<double>> bands = {{1, 10, 100, 1000}, {2, 20, 200, 2000}, {1e-6, 1e-6, 1e-6, 1e-6}};
  ASSERT_TRUE(h.RunSteady(3, [&](int n) { FeedVector(h, L"A", BandSpectrum(bands[static_cast<size_t>(n)])); }));
  const CShellData& y = h.Output(L"Y");
  ASSERT_EQ(y.GetColumns(), 9);
  const double lift = 20.0 * std::log10(2.0);
  EXPECT_NEAR(y.GetElement(0, 0), 20.0 * std::log10(std::sqrt(1 + 1e2 + 1e4 + 1e6)), 1e-9);
  EXPECT_NEAR(y.GetElement(0, 1), 30.0, 1e-9);
  // Levels 0, 20, 40, 60 deviate from their mean 30 by 30, 10, 10, 30; the squares sum to 2000 and
  // are divided by n - 1 = 3.
  EXPECT_NEAR(y.GetElement(0, 2), std::sqrt(2000.0 / 3.0), 1e-9);
  EXPECT_NEAR(y.GetElement(0, 3), 1000.0 * 2.0, 1e-9);  // 20 dB per 10 Hz
  // The range-limited levels: 60 dB below the loudest level of the run.
  const double offset = 60.0 - (60.0 + lift);
  // The offset is about -6.02 dB, so the first bin's 0 dB falls below zero and counts as 0, yet
  // the divisor stays 4: about 25.48.
  EXPECT_NEAR(y.GetElement(0, 4), ((20 + offset) + (40 + offset) + (60 + offset)) / 4, 1e-9);
  EXPECT_GT(y.GetElement(0, 5), 50.0);
  // Column 7 compares neighbouring rows: a uniform 6 dB lift keeps the shape, hence 1. The first
  // row has no predecessor and takes the second row's value.
  EXPECT_NEAR(y.GetElement(1, 7), 1.0, 1e-12);
  EXPECT_EQ(y.GetElement(0, 7), y.GetElement(1, 7));
  for (const int c : {4, 5, 6, 8}) EXPECT_EQ(y.GetElement(2, c), 0.0) << c;

  CAtomHarness noRange = AdPar1(L"SET1", 3);
  EXPECT_FALSE(noRange.Prepare());
  EXPECT_EQ(noRange.Error(), L"atom ADPAR1, ARANGE is no number above 0");
  CAtomHarness narrow = AdPar1(L"RMS", 3);
  // FMIN = FMAX = 40 leaves bin 4 alone, one short of the two required.
  narrow.SetConstant(L"FMAX", 40.0);
  EXPECT_FALSE(narrow.Prepare());
  EXPECT_EQ(narrow.Error(), L"atom ADPAR1, FMIN and FMAX are no band of 2 bins or more within A");
}

// The fixture owns the table and hands the harness a plain pointer. m_data is declared first so
// that it is destroyed after m_h.
struct SAdAna1 {
  std::unique_ptr<CShellTable> m_data = NumericTable(6);
  CAtomHarness m_h{L"ADANA1"};
  SAdAna1() {
    FeedVector(m_h, L"A", std::vector<double>(16, 0.0));
    m_h.SetConstant(L"AREF", 2.0);
    m_h.SetConstant(L"A0", 10.0);
    m_h.SetConstant(L"AW", 0.0);
    m_h.SetConstant(L"DF", 10.0);
    m_h.SetConstant(L"FMIN", 40.0);
    m_h.SetConstant(L"FMAX", 70.0);
    m_h.SetConstant(L"DATA", std::wstring(L"data"));
    m_h.AddItem(L"data", CShellTable::kTypeCode, m_data.get());
  }
};

TEST_F(AnalysisAtoms, AdAna1AppendsARowPerSpectrum) {
  SAdAna1 a;
  ASSERT_TRUE(a.m_h.Prepare());
  // Below the reference, then falling by 20 dB per bin from 60 dB, then 6 dB up.
  const std::vector<std::vector<double>> bands = {{0.4, 0.4, 0.4, 0.4}, {1000, 100, 10, 1}, {2000, 200, 20, 2}};
  ASSERT_TRUE(a.m_h.RunSteady(3, [&](int n) { FeedVector(a.m_h, L"A", BandSpectrum(bands[static_cast<size_t>(n)])); },
                                kRowAllocations * 2));
  ASSERT_EQ(a.m_data->GetRowCount(), 3);
  // 0.4 is about -8 dB, and all four bins together still stay below 0 dB.
  for (int f = 0; f < 6; ++f) EXPECT_EQ(CellNumber(*a.m_data, 0, f), 0.0) << f;
  EXPECT_NEAR(CellNumber(*a.m_data, 1, 0), 10.0 * std::log10(1e6 + 1e4 + 1e2 + 1), 1e-9);
  EXPECT_NEAR(CellNumber(*a.m_data, 1, 5), 2000.0, 1e-9);  // falling 20 dB per 10 Hz
  // Above A0 = 10 dB: 50, 30 and 10 dB on 40, 50, 60 Hz.
  EXPECT_NEAR(CellNumber(*a.m_data, 1, 1), (50 * 40 + 30 * 50 + 10 * 60) / 90.0, 1e-9);
  EXPECT_GT(CellNumber(*a.m_data, 1, 3), 0.0);
  EXPECT_NEAR(CellNumber(*a.m_data, 2, 4), 1.0, 1e-12);

  // A table with rows already: the run's first row still correlates with nothing.
  SAdAna1 b;
  int32_t nRow = 0;
  EXPECT_TRUE(b.m_data->AppendRows(nRow, 1));
  ASSERT_TRUE(b.m_h.Prepare());
  ASSERT_EQ(b.m_h.Run(1, [&](int) { FeedVector(b.m_h, L"A", BandSpectrum({1000, 100, 10, 1})); }), 1);
  EXPECT_EQ(CellNumber(*b.m_data, 1, 4), 0.0);
  // Eight bins would still cover the band 4 to 7, so it is the changed length itself that stops
  // the run.
  EXPECT_EQ(b.m_h.Run(1, [&](int) { FeedVector(b.m_h, L"A", std::vector<double>(8, 1.0)); }), 0);
  EXPECT_EQ(b.m_h.Error(), L"atom ADANA1, A has changed its length");

  // DATA must name a TABLE item.
  SAdAna1 c;
  c.m_h.SetConstant(L"DATA", std::wstring(L"nothing"));
  EXPECT_FALSE(c.m_h.Prepare());
  EXPECT_EQ(c.m_h.Error(), L"atom ADANA1, DATA names no TABLE item");
}

}  // namespace
