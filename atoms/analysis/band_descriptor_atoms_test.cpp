#include <algorithm>
#include <cmath>
#include <vector>

#include "atoms/analysis/analysis_atoms_test_support.h"
#include "dsp/numeric/bark_scale.h"

namespace {

// Amplitudes k^-1/2 from bin 1 on (bin 0 equal to bin 1): 3 dB less per
// octave, times a gain.
std::vector<double> PinkSpectrum(int n, double gain) {
  std::vector<double> a(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) a[static_cast<size_t>(k)] = gain / std::sqrt(std::max(k, 1));
  return a;
}

CAtomHarness AdSet1(int n, double afloor) {
  CAtomHarness h(L"ADSET1");
  h.SetConstant(L"N", 3.0);
  FeedVector(h, L"A", PinkSpectrum(n, 1000.0));
  h.SetConstant(L"AREF", 1.0);
  h.SetConstant(L"DF", 10.0);
  h.SetConstant(L"FMIN", 100.0);
  h.SetConstant(L"FMAX", 1600.0);
  h.SetConstant(L"AFLOOR", afloor);
  return h;
}

TEST_F(AnalysisAtoms, AdSet1DescribesAThreeDbPerOctaveSlope) {
  CAtomHarness h = AdSet1(200, 0.0);
  ASSERT_TRUE(h.Prepare());
  // Rows 1 and 2 are the spectrum times 2 and times 4: the same shape.
  ASSERT_TRUE(h.RunSteady(4, [&](int n) { FeedVector(h, L"A", PinkSpectrum(200, 1000.0 * (1 << std::min(n, 2)))); }));
  const CShellData& res = h.Output(L"RES1");
  ASSERT_EQ(res.GetRows(), 3);
  ASSERT_EQ(res.GetColumns(), 8);
  for (int r = 0; r < 3; ++r) {
    EXPECT_NEAR(res.GetElement(r, 3), -10.0 * std::log10(2.0), 1e-9) << r;  // dB per octave
    EXPECT_LT(res.GetElement(r, 7), 0.0) << r;
    EXPECT_GT(res.GetElement(r, 1), 100.0) << r;
    EXPECT_LT(res.GetElement(r, 1), 1600.0) << r;
    EXPECT_GT(res.GetElement(r, 2), 0.0) << r;
  }
  EXPECT_EQ(res.GetElement(0, 4), 0.0);
  EXPECT_NEAR(res.GetElement(1, 4), 1.0, 1e-12);
  EXPECT_NEAR(res.GetElement(1, 0) - res.GetElement(0, 0), 20.0 * std::log10(2.0), 1e-9);
  // The fourth cycle wrote nothing: row 2 still holds the gain 4.
  EXPECT_NEAR(res.GetElement(2, 0) - res.GetElement(0, 0), 20.0 * std::log10(4.0), 1e-9);

  // All levels at or below the floor: the shape columns are 0, the others
  // still computed.
  CAtomHarness floored = AdSet1(200, 200.0);
  ASSERT_TRUE(floored.Prepare());
  ASSERT_EQ(floored.Run(1), 1);
  const std::vector<double> row = RowOf(floored.Output(L"RES1"), 0);
  EXPECT_EQ(row[1], 0.0);
  EXPECT_EQ(row[2], 0.0);
  EXPECT_EQ(row[3], 0.0);
  EXPECT_EQ(row[7], 0.0);
  EXPECT_GT(row[0], 0.0);
  EXPECT_GT(row[6], 0.0);
}

// Columns 1, 2, 5 and 6 by their formulas over the levels L_j = 20 log10(a_j
// / AREF) of the band (0 at or below 0 dB): 6 the population deviation of
// L, 5 the sum over the windows i = 0 .. n - 4 of L_(i+1) less the mean of
// L_i .. L_(i+2); then with F_j = max(L_j - AFLOOR, 0) and S their sum, 1
// the centroid sum F_j f_j / S and 2 the spread sqrt(sum F_j (f_j - c)^2 /
// S) / c.
TEST_F(AnalysisAtoms, AdSet1ShapeColumnsFollowTheirFormulas) {
  // Bins 4 .. 10 at 50 Hz form the band; the first is below AREF, the
  // sixth lies below the floor.
  const std::vector<double> band = {0.005, 0.2, 1.5, 0.7, 3.0, 0.02, 0.9};
  std::vector<double> a(20, 0.3);
  std::copy(band.begin(), band.end(), a.begin() + 4);
  const double aref = 0.01, floor = 10.0;
  CAtomHarness h(L"ADSET1");
  h.SetConstant(L"N", 2.0);
  FeedVector(h, L"A", a);
  h.SetConstant(L"AREF", aref);
  h.SetConstant(L"DF", 50.0);
  h.SetConstant(L"FMIN", 190.0);
  h.SetConstant(L"FMAX", 510.0);
  h.SetConstant(L"AFLOOR", floor);
  ASSERT_TRUE(h.Prepare());
  ASSERT_EQ(h.Run(1), 1);
  const std::vector<double> row = RowOf(h.Output(L"RES1"), 0);

  const size_t n = band.size();
  std::vector<double> level(n), floored(n), f(n);
  double mean = 0, sum = 0;
  for (size_t j = 0; j < n; ++j) {
    level[j] = std::max(20 * std::log10(band[j] / aref), 0.0);
    floored[j] = std::max(level[j] - floor, 0.0);
    f[j] = 50.0 * static_cast<double>(4 + j);
    mean += level[j] / static_cast<double>(n);
    sum += floored[j];
  }
  ASSERT_EQ(level[0], 0.0);
  ASSERT_EQ(floored[5], 0.0);
  double deviation = 0, roughness = 0, centroid = 0, spread = 0;
  for (size_t j = 0; j < n; ++j) deviation += (level[j] - mean) * (level[j] - mean) / static_cast<double>(n);
  for (size_t i = 0; i + 3 < n; ++i) roughness += level[i + 1] - (level[i] + level[i + 1] + level[i + 2]) / 3;
  for (size_t j = 0; j < n; ++j) centroid += floored[j] * f[j] / sum;
  for (size_t j = 0; j < n; ++j) spread += floored[j] * (f[j] - centroid) * (f[j] - centroid) / sum;
  EXPECT_NEAR(row[6], std::sqrt(deviation), 1e-9);
  EXPECT_NEAR(row[5], roughness, 1e-9);
  EXPECT_NEAR(row[1], centroid, 1e-9);
  EXPECT_NEAR(row[2], std::sqrt(spread) / centroid, 1e-12);
}

TEST_F(AnalysisAtoms, AdSet1RefusesBadBandsAndChangedSpectra) {
  const std::pair<double, double> bands[] = {{100, 100}, {100, 102}, {1600, 100}, {100, 5000}, {-100, 500}};
  for (const auto& [fmin, fmax] : bands) {
    CAtomHarness h = AdSet1(200, 0.0);
    h.SetConstant(L"FMIN", fmin);
    h.SetConstant(L"FMAX", fmax);
    EXPECT_FALSE(h.Prepare()) << fmin << " " << fmax;
    EXPECT_EQ(h.Error(), L"atom ADSET1, FMIN and FMAX are no bins 0 <= FMIN < FMAX < the length of A");
  }
  CAtomHarness aref = AdSet1(200, 0.0);
  aref.SetConstant(L"AREF", 0.0);
  EXPECT_FALSE(aref.Prepare());
  EXPECT_EQ(aref.Error(), L"atom ADSET1, AREF is no number above 0");

  CAtomHarness shorter = AdSet1(200, 0.0);
  ASSERT_TRUE(shorter.Prepare());
  EXPECT_EQ(shorter.Run(2, [&](int n) { FeedVector(shorter, L"A", PinkSpectrum(n ? 100 : 200, 1.0)); }), 1);
  EXPECT_EQ(shorter.Error(), L"atom ADSET1, A has changed its length");
}

TEST_F(AnalysisAtoms, AdSet2SumsThirdOctaveAndBarkBands) {
  // Every bin at the reference: a band of k bins has the level 10 log10 k.
  // Third octaves from 100 Hz at 10 Hz per bin: edges 10, 13, 16, 20.
  CAtomHarness third(L"ADSET2");
  third.SetConstant(L"N", 2.0);
  FeedVector(third, L"A", std::vector<double>(64, 0.5));
  third.SetConstant(L"AREF", 0.5);
  third.SetConstant(L"DF", 10.0);
  third.SetConstant(L"FMIN", 100.0);
  third.SetConstant(L"M", 3.0);
  ASSERT_TRUE(third.Prepare());
  ASSERT_TRUE(third.RunSteady(3));
  const std::vector<double> want = {10 * std::log10(4.0), 10 * std::log10(4.0), 10 * std::log10(5.0)};
  for (int r = 0; r < 2; ++r) {
    const std::vector<double> row = RowOf(third.Output(L"RES1"), r);
    ASSERT_EQ(row.size(), 3u);
    for (size_t b = 0; b < 3; ++b) EXPECT_NEAR(row[b], want[b], 1e-12) << r << " " << b;
  }

  // One-Bark bands from 1 Bark: the edges are the bins of 1, 2, 3 Bark.
  CAtomHarness bark(L"ADSET2");
  bark.SetConstant(L"N", 2.0);
  FeedVector(bark, L"A", std::vector<double>(400, 1.0));
  bark.SetConstant(L"AREF", 1.0);
  bark.SetConstant(L"DF", 1.0);
  bark.SetConstant(L"FMIN", 1.0);
  bark.SetConstant(L"M", 2.0);
  bark.SetConstant(L"TYPE", 1.0);
  ASSERT_TRUE(bark.Prepare());
  ASSERT_EQ(bark.Run(1), 1);
  const std::vector<double> levels = RowOf(bark.Output(L"RES1"), 0);
  for (int b = 0; b < 2; ++b) {
    const double bins = std::trunc(BarkToHz(b + 2.0) + 0.5) - std::trunc(BarkToHz(b + 1.0) + 0.5) + 1;
    EXPECT_NEAR(levels[static_cast<size_t>(b)], 10 * std::log10(bins), 1e-12) << b;
  }

  // Bands past the spectrum are refused.
  CAtomHarness past(L"ADSET2");
  past.SetConstant(L"N", 2.0);
  FeedVector(past, L"A", std::vector<double>(16, 1.0));
  past.SetConstant(L"AREF", 1.0);
  past.SetConstant(L"DF", 10.0);
  past.SetConstant(L"FMIN", 100.0);
  past.SetConstant(L"M", 3.0);
  EXPECT_FALSE(past.Prepare());
  EXPECT_EQ(past.Error(), L"atom ADSET2, the band edges are no ascending bins of A");
}

}  // namespace
