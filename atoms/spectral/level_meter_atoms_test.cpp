/*
 * Checks PPM and T1STAT against levels and statistics worked out by hand or in long double.
 * Signals go in either one sample per cycle or as a vector within a single cycle, and both ways
 * must lead to the same figures. The two atoms keep state from Prepare on, so each case builds its
 * own harness, sets constants, calls Prepare and then runs. Refused parameters are checked by
 * their exact error text.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "atoms/spectral/level_atoms_test_support.h"
#include "dsp/vec/reference.h"

namespace {

// Prepare is left to the caller, so that a test can still add REF or SIZE or replace a constant
// set here.
std::unique_ptr<CAtomHarness> Ppm(const wchar_t* pszType, double t, const wchar_t* pszUnit = L"Value") {
  auto h = std::make_unique<CAtomHarness>(L"PPM");
  h->Feed(L"X").SetScalar(0.0);
  h->SetConstant(L"TYP", std::wstring(pszType));
  h->SetConstant(L"T", t);
  h->SetConstant(L"UNIT", std::wstring(pszUnit));
  return h;
}

TEST_F(LevelAtoms, PpmDetectorsFollowTheirSequences) {
  // In the Hold case the 1 sets a count of three, which the three zeros use up; the next sample,
  // 0.5, then becomes the level although it is lower. For RMS with T 2 the mean square runs 0.5,
  // 0.75, 0.375, and the level is the root of twice that.
  struct SCase {
    const wchar_t* m_pszType;
    double m_t;
    std::vector<double> m_x, m_levels;
  } const cases[] = {
      // The held peak gives way three samples after it was set.
      {L"Hold", 3, {1, 0, 0, 0, 0.5, 0.25, 0.75}, {1, 1, 1, 1, 0.5, 0.5, 0.75}},
      {L"Exponential", 1, {1, 0, 0, 0, 0.2}, {1, 0.5, 0.25, 0.125, 0.2}},
      {L"E", 2, {-1, 0, 0}, {1, std::sqrt(0.5), 0.5}},
      // The mean square over T samples, times 2.
      {L"RMS", 2, {1, 1, 0}, {1, std::sqrt(1.5), std::sqrt(0.75)}},
      // A sample that is no finite number is skipped: the level runs on.
      {L"RMS", 10, {1, 1, NAN, 1}, {std::sqrt(0.2), std::sqrt(0.38), std::sqrt(0.38), std::sqrt(0.542)}},
      {L"Exponential", 1, {1, INFINITY, 0}, {1, 1, 0.5}},
  };
  for (const SCase& c : cases) {
    auto h = Ppm(c.m_pszType, c.m_t);
    ASSERT_TRUE(h->Prepare());
    const std::vector<double> got =
        ScalarsByCycle(*h, L"Y", static_cast<int>(c.m_x.size()), [&](int k) { h->Feed(L"X").SetScalar(c.m_x[k]); });
    EXPECT_TRUE(SameValues(got, c.m_levels)) << testing::PrintToString(got) << testing::PrintToString(c.m_pszType);
    // Y is in unit Value here, so M must equal the largest Y so far.
    EXPECT_EQ(h->Output(L"M").GetScalar(), *std::max_element(got.begin(), got.end()));
  }
}

TEST_F(LevelAtoms, PpmTakesAVectorSampleBySample) {
  auto h = Ppm(L"Hold", 3, L"Square");
  FeedValue(*h, L"X", Vec({1, 0, 0, 0, 0.5}));
  ASSERT_TRUE(h->Prepare());
  // Each repeat of the block begins with 1, above the 0.5 still held, so the detector ends each
  // cycle in the same state: level 0.5, square 0.25.
  ASSERT_TRUE(h->RunSteady(3));
  EXPECT_EQ(h->Output(L"Y").GetScalar(), 0.25);
  EXPECT_EQ(h->Output(L"M").GetScalar(), 1.0);
  EXPECT_EQ(h->Output(L"P").GetScalar(), 0.0);
}

TEST_F(LevelAtoms, PpmRmsOfASineSettlesNearItsAmplitude) {
  auto h = Ppm(L"RMS", 100);
  ASSERT_TRUE(h->Prepare());
  // The sine has 20 samples per period, so the average spans about five periods. 4000 samples are
  // 40 averaging lengths, enough for the start from 0 to fade; the tolerance covers the ripple
  // that remains.
  ASSERT_TRUE(h->RunSteady(4000, [&](int k) { h->Feed(L"X").SetScalar(2.0 * std::sin(2 * std::numbers::pi * k / 20)); }));
  EXPECT_NEAR(h->Output(L"Y").GetScalar(), 2.0, 0.05);
}

TEST_F(LevelAtoms, PpmUnitsAndMeterScale) {
  const double inf = std::numeric_limits<double>::infinity();
  // At -100 dB the attenuation lies 20 into the segment from 80 to 140, whose marks run from 28.5
  // to 32: the mark is 29.67 and P is 2.33.
  struct SCase {
    const wchar_t* m_pszUnit;
    double m_ref, m_level;
    double m_y, m_p;  // P for a SIZE of 32
  } const cases[] = {
      {L"Ratio", 2, 0.5, 0.25, 0},
      {L"DB", 1, 0.1, -20, 12.5},
      {L"DB", 1, 1, 0, 32},
      {L"DB", 0.5, 1, 20 * std::log10(2.0), 32},
      {L"DB", 1, std::pow(10.0, -2.5), -50, 6.5},
      {L"DB", 1, 1e-4, -80, 3.5},
      {L"DB", 1, 1e-5, -100, 32 - (28.5 + 20 * 3.5 / 60)},
      {L"DB", 1, 1e-7, -140, 0},
      {L"DB", 1, 0, -inf, 0},
  };
  for (const SCase& c : cases) {
    auto h = Ppm(L"Hold", 10, c.m_pszUnit);
    h->SetConstant(L"REF", c.m_ref);
    h->SetConstant(L"SIZE", 32.0);
    ASSERT_TRUE(h->Prepare());
    ASSERT_EQ(h->Run(1, [&](int) { h->Feed(L"X").SetScalar(c.m_level); }), 1);
    const std::string name = testing::PrintToString(c.m_pszUnit) + " " + std::to_string(c.m_level);
    // EXPECT_NEAR would subtract two infinities, get NaN and fail, so -inf is compared exactly.
    if (std::isinf(c.m_y)) {
      EXPECT_EQ(h->Output(L"Y").GetScalar(), c.m_y) << name;
    } else {
      EXPECT_NEAR(h->Output(L"Y").GetScalar(), c.m_y, 1e-12) << name;
    }
    EXPECT_NEAR(h->Output(L"P").GetScalar(), c.m_p, 1e-12) << name;
  }
}

TEST_F(LevelAtoms, PpmRefusesBadParameters) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"T", L"atom PPM, T out of range 1 to inf"},
      {L"REF", L"atom PPM, REF is no number above 0"},
      {L"SIZE", L"atom PPM, SIZE is no number above 0"},
  };
  for (const auto& [pszInput, pszError] : cases) {
    auto h = Ppm(L"Hold", 10);
    // T falls below the minimum in its declaration, while Setup itself refuses REF and SIZE, hence
    // the two kinds of message.
    h->SetConstant(pszInput, 0.0);
    EXPECT_FALSE(h->Prepare());
    EXPECT_EQ(h->Error(), pszError);
  }
}

std::vector<double> Statistics(CAtomHarness& h) { return ValuesOf(h.Output(L"Y")); }

TEST_F(LevelAtoms, T1StatCountsFromTheThirdSampleOn) {
  // At 8 samples per second the eight samples last 1 s, so the rates equal the counts. A peak
  // needs a sample on either side: the last -1 has no successor and does not count, which leaves
  // three peaks beside three crossings.
  const std::vector<double> x = {0, 1, 0, -1, 0, 1, 0, -1};
  const std::vector<double> y = {1, 0, 0.5, std::sqrt(0.5), std::sqrt(0.5), 1, 3, 3, 0, 0};
  // The magnitude 1, in 4 of 8 samples, lies above the seven lower class levels but not above the
  // top one, AMAX / CR = 1. Entries 8 and 9 belong to no class and stay 0.
  const std::vector<double> h = {50, 50, 50, 50, 50, 50, 50, 0, 0, 0};

  CAtomHarness bySample(L"T1STAT");
  bySample.Feed(L"X").SetScalar(0.0);
  bySample.SetConstant(L"SR", 8.0);
  ASSERT_TRUE(bySample.Prepare());
  ASSERT_TRUE(bySample.RunSteady(8, [&](int k) {
    // The feed runs before its cycle, so at k = 2 two samples have been counted and Y is still
    // zero; at k = 3 it covers three.
    if (k == 2) {
      EXPECT_EQ(Statistics(bySample), std::vector<double>(10, 0.0));
    }
    if (k == 3) {
      EXPECT_EQ(Statistics(bySample)[0], 3.0 / 8);
    }
    bySample.Feed(L"X").SetScalar(x[static_cast<size_t>(k)]);
  }));
  EXPECT_TRUE(SameValues(Statistics(bySample), y)) << testing::PrintToString(Statistics(bySample));
  EXPECT_EQ(ValuesOf(bySample.Output(L"H")), h);

  CAtomHarness byVector(L"T1STAT");
  byVector.Feed(L"X").SetVectorFrom(8, x.data());
  byVector.SetConstant(L"SR", 8.0);
  ASSERT_TRUE(byVector.Prepare());
  ASSERT_EQ(byVector.Run(1), 1);
  EXPECT_TRUE(SameValues(Statistics(byVector), y));
  EXPECT_EQ(ValuesOf(byVector.Output(L"H")), h);
}

// Mean, mean magnitude, RMS and deviation of 10^6 samples far from 0 with
// small parts, within a few roundings of the exact figures made in long
// double. Running sums lost the parts, and E[x^2] - mean^2 then cancelled.
TEST_F(LevelAtoms, T1StatOfValuesFarFromZeroKeepsTheirSmallParts) {
  using vec::reference::ExactSum;
  constexpr size_t n = 1000000;
  const double eps = std::numeric_limits<double>::epsilon();
  for (const auto& [offset, part] : {std::pair{1e8, 1e-3}, std::pair{1e15, 1e3}}) {
    SCOPED_TRACE(offset);
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> parts(0.0, part);
    std::vector<double> x(n);
    for (double& v : x) v = offset + parts(random);
    const long double mean = ExactSum(n, [&x](size_t i) { return x[i]; }) / n;
    const long double variance = ExactSum(n, [&x, mean](size_t i) { return (x[i] - mean) * (x[i] - mean); }) / n;
    // One factor is widened before the product, which would otherwise be rounded to double first.
    const long double rms = std::sqrt(ExactSum(n, [&x](size_t i) { return static_cast<long double>(x[i]) * x[i]; }) / n);
    const double sigma = static_cast<double>(std::sqrt(variance));
    // The mean within (log2 n + 26) roundings of the offset; its error
    // squared over 2 sigma in the deviation.
    const double meanBound = (26 + std::log2(n)) * eps * offset;
    const double sigmaBound = meanBound * meanBound / sigma + 50 * eps * sigma;
    CAtomHarness h(L"T1STAT");
    h.Feed(L"X").SetVectorFrom(static_cast<int>(n), x.data());
    ASSERT_TRUE(h.Prepare());
    ASSERT_EQ(h.Run(1), 1);
    const std::vector<double> y = Statistics(h);
    EXPECT_NEAR(y[1], static_cast<double>(mean), meanBound);
    EXPECT_NEAR(y[2], static_cast<double>(mean), meanBound);
    EXPECT_NEAR(y[3], static_cast<double>(rms), meanBound);
    EXPECT_NEAR(y[4], sigma, sigmaBound);
  }
}

// Values near the largest double keep a finite mean and RMS; an infinity or
// a NaN among the samples gives the figures a sum of them gives.
TEST_F(LevelAtoms, T1StatOfHugeAndNonFiniteSamples) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  // Thirty times 1e307 adds up to 3e308, beyond the largest double, and a single square overflows
  // already. Each case has at least three samples, as T1STAT writes nothing before the third.
  const struct {
    std::vector<double> x;
    std::vector<double> meanMagnitudeRmsDeviation;
  } cases[] = {
      {std::vector<double>(30, 1e307), {1e307, 1e307, 1e307, 0}},
      {{-1e307, -1e307, -1e307, -1e307}, {-1e307, 1e307, 1e307, 0}},
      {{1, inf, 2}, {inf, inf, inf, nan}},
      {{inf, 1, 2}, {inf, inf, inf, nan}},
      {{1, -inf, inf}, {nan, inf, inf, nan}},
      {{1, nan, 2}, {nan, nan, nan, nan}},
      {{1, inf, nan}, {nan, nan, nan, nan}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.x));
    CAtomHarness h(L"T1STAT");
    h.Feed(L"X").SetVectorFrom(static_cast<int>(c.x.size()), c.x.data());
    ASSERT_TRUE(h.Prepare());
    ASSERT_EQ(h.Run(1), 1);
    const std::vector<double> y = Statistics(h);
    EXPECT_TRUE(SameValues({y[1], y[2], y[3], y[4]}, c.meanMagnitudeRmsDeviation))
        << testing::PrintToString(std::vector<double>(y.begin() + 1, y.begin() + 5));
  }
}

TEST_F(LevelAtoms, T1StatClassLevels) {
  // With CN 4 and the defaults the classes start above 0.125, 0.25, 0.5 and 1.
  CAtomHarness h(L"T1STAT");
  FeedValue(h, L"X", Vec({0.1, -0.2, 0.3, 0.6, -1.5, 3}));
  h.SetConstant(L"CN", 4.0);
  ASSERT_TRUE(h.Prepare());
  ASSERT_EQ(h.Run(1), 1);
  // The magnitudes 0.1, 0.2, 0.3, 0.6, 1.5 and 3 exceed the four levels 5, 4, 3 and 2 times. H
  // still has ten entries, the rest zero.
  EXPECT_TRUE(SameValues(ValuesOf(h.Output(L"H")), {500.0 / 6, 400.0 / 6, 300.0 / 6, 200.0 / 6, 0, 0, 0, 0, 0, 0}));
  EXPECT_NEAR(Statistics(h)[8], 1.0 / 6, 1e-15);  // one overload above AMAX 2

  // AMAX and CR are refused at the bound itself, SR and CN only below a minimum that is allowed.
  const std::tuple<const wchar_t*, double, const wchar_t*> refused[] = {
      {L"SR", 0.5, L"atom T1STAT, SR out of range 1 to inf"},
      {L"AMAX", 0, L"atom T1STAT, AMAX is no number above 0"},
      {L"CR", 1, L"atom T1STAT, CR is no number above 1"},
      {L"CN", 1, L"atom T1STAT, CN out of range 2 to inf"},
  };
  for (const auto& [pszInput, value, pszError] : refused) {
    CAtomHarness bad(L"T1STAT");
    bad.Feed(L"X").SetScalar(0.0);
    bad.SetConstant(pszInput, value);
    EXPECT_FALSE(bad.Prepare());
    EXPECT_EQ(bad.Error(), pszError);
  }
}

}  // namespace
