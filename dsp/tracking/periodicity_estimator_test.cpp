/*
 * Checks the estimator's argument limits, its result on exact and irregular frames, and the low
 * pass at both ends of the spectrum, across split calls and at full scale. The irregular frame is
 * compared with a direct evaluation of the formulas, the other cases with known outcomes.
 */
#include "dsp/tracking/periodicity_estimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Period 8, one value per phase.
std::vector<int16_t> Periodic(size_t n) {
  const int16_t cycle[8] = {100, 900, -300, 2000, -1500, 0, 40, -700};
  std::vector<int16_t> s(n);
  for (size_t i = 0; i < n; ++i) s[i] = cycle[i % 8];
  return s;
}

// Each rejected row breaks just one condition, next to a row that holds it: 96 samples are exactly
// 16 periods of 6 and run, 97 do not. For 1025 samples the shortest period is 65, so that 16 * 65
// = 1040 leaves only the 1024 limit to fail.
TEST(PeriodicityEstimator, RunsOnlyWhereTheConditionsHold) {
  struct SCase {
    size_t m_nLength;
    int32_t m_nMin, m_nMax;
    bool m_bRuns;
  };
  const SCase cases[] = {
      {80, 6, 26, true},     {80, 5, 26, false},  {80, 6, 6, false},     {26, 6, 26, false}, {27, 6, 26, true},
      {96, 6, 26, true},     {97, 6, 26, false},  {1024, 64, 100, true}, {1025, 65, 100, false},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(EstimatePeriodicity(Periodic(c.m_nLength), c.m_nMin, c.m_nMax, nullptr) >= 0, c.m_bRuns) << c.m_nLength;
}

TEST(PeriodicityEstimator, APeriodicFrameIsOneAtItsShortestPeriod) {
  int32_t period = -1;
  // Periods 8, 16 and 24 all fit exactly: the tie goes to 8.
  EXPECT_EQ(EstimatePeriodicity(Periodic(80), 6, 26, &period), 32767);
  EXPECT_EQ(period, 8);
  // Silence has no energy to divide by, so no period qualifies; the period must be reset to 0
  // rather than keep the 8 from before.
  EXPECT_EQ(EstimatePeriodicity(std::vector<int16_t>(80, 0), 6, 26, &period), 0);
  EXPECT_EQ(period, 0);
}

TEST(PeriodicityEstimator, MatchesTheFormulasOnAnIrregularFrame) {
  std::vector<int16_t> s(60);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(1000 * std::sin(0.7 * i) + 300 * std::cos(0.13 * i * i));
  double energy = 0.0;
  for (int16_t v : s) energy += static_cast<double>(v) * v;
  int32_t best = 0, bestPeriod = 0;
  for (int32_t p = 6; p <= 20; ++p) {
    double i0 = 0.0, i1 = 0.0;
    for (int32_t j = 0; j < p; ++j) {
      double sum = 0.0, squares = 0.0, count = 0.0;
      for (size_t n = static_cast<size_t>(j); n < s.size(); n += static_cast<size_t>(p), ++count) {
        sum += s[n];
        squares += static_cast<double>(s[n]) * s[n];
      }
      i0 += sum * sum / count;
      i1 += squares / count;
    }
    // Scaling and truncation match the estimator's, so the results can be compared exactly.
    const int32_t r = energy > i1 && i0 > i1 ? static_cast<int32_t>((i0 - i1) / (energy - i1) * 32768) : 0;
    if (r > best) {
      best = r;
      bestPeriod = p;
    }
  }
  int32_t period = 0;
  EXPECT_EQ(EstimatePeriodicity(s, 6, 20, &period), best);
  EXPECT_EQ(period, bestPeriod);
}

TEST(PeriodicityLowPass, PassesDcKeepsItsStateAndStopsHighFrequencies) {
  std::vector<int16_t> dc(400, 1000);
  std::vector<int16_t> out(400);
  PeriodicityLowPass whole;
  whole.Filter(dc, out);
  // The gain at 0 Hz is about 0.999, and rounding in each section shifts the settled value
  // slightly.
  EXPECT_NEAR(out.back(), 1000, 3);

  // Two halves with the delay line carried are the whole.
  std::vector<int16_t> tone(400);
  // 0.05 radians per sample lies in the pass band and 2.5 far above it; the sum stays within 16000
  // and fits 16 bits.
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(8000 * std::sin(0.05 * i) + 8000 * std::sin(2.5 * i));
  std::vector<int16_t> once(400), halves(400);
  PeriodicityLowPass a, b;
  a.Filter(tone, once);
  b.Filter(std::span(tone).first(200), std::span(halves).first(200));
  b.Filter(std::span(tone).subspan(200), std::span(halves).subspan(200));
  EXPECT_EQ(once, halves);

  // Nyquist-near input: left well below 1 %.
  std::vector<int16_t> high(400);
  for (size_t i = 0; i < high.size(); ++i) high[i] = static_cast<int16_t>(i % 2 ? 20000 : -20000);
  PeriodicityLowPass c;
  c.Filter(high, out);
  // The first 100 outputs are skipped because the filter is still settling from its zero state.
  for (size_t i = 100; i < out.size(); ++i) EXPECT_LE(std::abs(out[i]), 100) << i;

  // Full-scale input saturates instead of wrapping.
  std::vector<int16_t> full(400, INT16_MAX);
  PeriodicityLowPass d;
  d.Filter(full, out);
  // A wrapped value would show up as negative.
  for (int16_t v : out) EXPECT_GE(v, 0);
}

}  // namespace
