/*
 * Runs the LIMITER and AGCR atoms in a harness and compares their outputs with values worked out
 * beforehand. Inputs and constants are set first, then Prepare checks them, and only after it
 * succeeds are cycles run. The LIMITER tests look at Y and at Q, the running share of limited
 * samples. The AGCR tests mostly feed one scalar per cycle, because delay and gain carry over from
 * cycle to cycle and show up in Y only later. Refusal tests stop after Prepare and compare the
 * error text.
 */
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "atoms/spectral/level_atoms_test_support.h"

namespace {

TEST_F(LevelAtoms, LimiterCharacteristics) {
  // Rectangle passes magnitudes up to and including LIM and sends larger ones straight to MAX,
  // keeping the sign: with LIM 0.5 and MAX 1, 0.5 stays while 0.6 becomes 1 and -0.7 becomes -1.
  struct SCase {
    const wchar_t* m_pszType;
    double m_max, m_lim;
    std::vector<double> m_x, m_y;
  } const cases[] = {
      {L"Rectangle", 1, 1, {-3, -1, 0.5, 1, 2}, {-1, -1, 0.5, 1, 1}},
      {L"Rectangle", 1, 0.5, {0.6, 0.5, -0.7}, {1, 0.5, -1}},
      // Above LIM the curves head for MAX: r = 0.5, c = 1/pi (Atan), 0.5 (Exponential).
      {L"Atan", 2, 1, {1.5, -4}, {2 * (std::atan(0.25 * std::numbers::pi) / std::numbers::pi + 0.5),
                                   -2 * (std::atan(1.5 * std::numbers::pi) / std::numbers::pi + 0.5)}},
      {L"Exponential", 2, 1, {1.5, 0.25}, {2 * (1 - 0.5 * std::exp(-0.5)), 0.25}},
  };
  // The Atan case at 1.5: x / MAX - r = 0.25, divided by c = 1/pi gives atan(0.25 pi) / pi =
  // 0.212, so Y = 2 x 0.712 = 1.424.
  for (const SCase& c : cases) {
    CAtomHarness h(L"LIMITER");
    FeedValue(h, L"X", {c.m_x, true});
    h.SetConstant(L"TYP", std::wstring(c.m_pszType));
    h.SetConstant(L"MAX", c.m_max);
    h.SetConstant(L"LIM", c.m_lim);
    ASSERT_TRUE(h.Prepare());
    // Y is read after a second cycle over the same X, so a result that built up between cycles
    // would not match.
    ASSERT_TRUE(h.RunSteady(2));
    EXPECT_TRUE(SameValues(ValuesOf(h.Output(L"Y")), c.m_y))
        << testing::PrintToString(c.m_pszType) << testing::PrintToString(ValuesOf(h.Output(L"Y")));
  }
}

TEST_F(LevelAtoms, LimiterCurvesMeetTheLineAndApproachTheCeiling) {
  for (const wchar_t* pszType : {L"Atan", L"Exponential"}) {
    CAtomHarness h(L"LIMITER");
    // The first sample lies just above LIM: to stay within 1e-12 of the input the curve must start
    // without a step and with slope 1, as a slope of 0.9 would already miss by 1e-8.
    FeedValue(h, L"X", Vec({0.5 + 1e-7, 1e9}));
    h.SetConstant(L"TYP", std::wstring(pszType));
    h.SetConstant(L"LIM", 0.5);
    ASSERT_TRUE(h.Prepare());
    ASSERT_EQ(h.Run(1), 1);
    const std::vector<double> y = ValuesOf(h.Output(L"Y"));
    EXPECT_NEAR(y[0], 0.5 + 1e-7, 1e-12) << testing::PrintToString(pszType);
    EXPECT_NEAR(y[1], 1.0, 1e-9) << testing::PrintToString(pszType);
    EXPECT_LE(y[1], 1.0);
  }
}

TEST_F(LevelAtoms, LimiterCountsTheLimitedShare) {
  CAtomHarness h(L"LIMITER");
  h.Feed(L"X").SetScalar(0.0);
  h.SetConstant(L"LIM", 0.5);
  ASSERT_TRUE(h.Prepare());
  // Before the first cycle there is nothing to divide by, and Q reads 0.
  EXPECT_EQ(h.Output(L"Q").GetScalar(), 0.0);
  // Q covers the samples since preparation: 1/1, 1/2, 2/3, 2/4. The 0.5 equals LIM and does not
  // count as limited.
  const double x[] = {0.6, 0.5, -2, 0};
  EXPECT_EQ(ScalarsByCycle(h, L"Q", 4, [&](int k) { h.Feed(L"X").SetScalar(x[k]); }),
            (std::vector<double>{1, 0.5, 2.0 / 3, 0.5}));

  // In the first row LIM also lies above MAX, yet the error names MAX: it is checked first.
  const std::tuple<double, double, const wchar_t*> refused[] = {
      {0, 1, L"atom LIMITER, MAX is no number above 0"},
      {1, 0, L"atom LIMITER, LIM is no number above 0 and up to MAX"},
      {1, 1.5, L"atom LIMITER, LIM is no number above 0 and up to MAX"},
  };
  for (const auto& [max, lim, pszError] : refused) {
    CAtomHarness bad(L"LIMITER");
    bad.Feed(L"X").SetScalar(0.0);
    bad.SetConstant(L"MAX", max);
    bad.SetConstant(L"LIM", lim);
    EXPECT_FALSE(bad.Prepare());
    EXPECT_EQ(bad.Error(), pszError);
  }
}

TEST_F(LevelAtoms, LimiterPassesNaNWithoutCountingIt) {
  // An infinity is limited like any large sample; NaN has no magnitude.
  CAtomHarness h(L"LIMITER");
  FeedValue(h, L"X", Vec({0.6, NAN, 0.5, -INFINITY}));
  h.SetConstant(L"LIM", 0.5);
  ASSERT_TRUE(h.Prepare());
  ASSERT_EQ(h.Run(1), 1);
  EXPECT_TRUE(SameValues(ValuesOf(h.Output(L"Y")), {1, NAN, 0.5, -1})) << testing::PrintToString(ValuesOf(h.Output(L"Y")));
  // Limited are 0.6 and -INFINITY, out of three counted samples. Were NaN part of the total, Q
  // would be 2/4.
  EXPECT_EQ(h.Output(L"Q").GetScalar(), 2.0 / 3);
}

// An AGCR harness over a scalar X with DELAY 3 (or the one given).
std::unique_ptr<CAtomHarness> Agcr(double delay = 3) {
  auto h = std::make_unique<CAtomHarness>(L"AGCR");
  h->Feed(L"X").SetScalar(0.0);
  h->SetConstant(L"DELAY", delay);
  return h;
}

TEST_F(LevelAtoms, AgcrDelaysByTheWindowAtUnitGainBetweenAmaxAndFull) {
  auto h = Agcr();
  ASSERT_TRUE(h->Prepare());
  std::vector<double> x;
  // Magnitudes run from 0.55 to 0.61, all above AMAX, so nothing calls for a lift and the gain
  // must stay exactly 1 for the exact comparison below.
  for (int k = 0; k < 60; ++k) x.push_back((k % 2 ? -1 : 1) * (0.55 + 0.01 * (k % 7)));
  const std::vector<double> y =
      ScalarsByCycle(*h, L"Y", 60, [&](int k) { h->Feed(L"X").SetScalar(x[static_cast<size_t>(k)]); });
  ASSERT_EQ(y.size(), 60u);
  for (size_t k = 0; k < 60; ++k) EXPECT_EQ(y[k], k < 3 ? 0.0 : x[k - 3]) << k;
}

TEST_F(LevelAtoms, AgcrLiftsQuietSignalsAndReturnsToUnitGainAfterAPause) {
  // Peaks of 0.1 against AMAX 0.5: 1.5^log2(5) / sqrt(1.1) = 2.44, so the
  // gain climbs to 1.1^10.
  auto h = Agcr(4);
  h->SetConstant(L"NULL", 0.01);
  ASSERT_TRUE(h->Prepare());
  // Gives the last output over the constant input. This is the gain only when nCycles exceeds
  // DELAY, so that the sample leaving is also x. The atom's state carries over from one call to
  // the next.
  const auto gain = [&](double x, int nCycles) {
    const std::vector<double> y = ScalarsByCycle(*h, L"Y", nCycles, [&](int) { h->Feed(L"X").SetScalar(x); });
    return y.back() / x;
  };
  // The gain moves in factors of 1.1: 1.1^9 = 2.36 is still short of 2.44, 1.1^10 = 2.59 is the
  // first beyond it.
  EXPECT_NEAR(gain(0.1, 200), std::pow(1.1, 10), 1e-9);
  // Below NULL the gain first heads for GMAX, then, after PAUSE (64)
  // quiet samples, back to 1.
  EXPECT_GT(gain(0.001, 40), std::pow(1.1, 10));
  EXPECT_NEAR(gain(0.001, 200), 1.0, 1e-9);
}

TEST_F(LevelAtoms, AgcrLowersTheGainBeforeAnOverloadLeaves) {
  auto h = Agcr(8);
  ASSERT_TRUE(h->Prepare());
  ASSERT_EQ(h->Run(400, [&](int) { h->Feed(L"X").SetScalar(0.1); }), 400);
  // At the gain of 2.59 that a steady 0.1 reaches in the test above, 0.9 would leave as 2.33. The
  // delay gives the atom eight cycles to bring the gain down before the loud sample comes out.
  std::vector<double> y = ScalarsByCycle(*h, L"Y", 12, [&](int k) { h->Feed(L"X").SetScalar(k == 0 ? 0.9 : 0.1); });
  EXPECT_NEAR(y[8], 0.9, 1e-12);  // the loud sample, eight samples later, at gain 1
  EXPECT_TRUE(h->RunSteady(100, [&](int) { h->Feed(L"X").SetScalar(0.1); }));
}

TEST_F(LevelAtoms, AgcrRefusesBadParameters) {
  // Entry i belongs to errors[i], so both tables must keep the same order. Inputs not listed keep
  // their defaults, which leaves one cause per entry. A value of exactly 1 is refused for GMAX and
  // GINT because the bound is exclusive, and 2147483648 no longer fits a 32-bit integer.
  const std::vector<std::pair<const wchar_t*, double>> cases[] = {
      {{L"AMAX", 1.0}},
      {{L"AMAX", 0.0}},
      {{L"NULL", 0.6}},
      {{L"GMAX", 1.0}},
      {{L"GREF", 0.5}},
      {{L"GINT", 1.0}},
      {{L"DELAY", 2.0}},
      {{L"DELAY", 2147483647.0}},  // two lines of 32 GB
      {{L"DELAY", 8.0}, {L"PAUSE", 7.0}},
      {{L"DELAY", 2147483648.0}},
  };
  const wchar_t* const errors[] = {
      L"atom AGCR, AMAX is no number above 0 and below FULL",
      L"atom AGCR, AMAX is no number above 0 and below FULL",
      L"atom AGCR, NULL is above AMAX",
      L"atom AGCR, GMAX is no number above 1",
      L"atom AGCR, GREF is no number above 1",
      L"atom AGCR, GINT is no number above 1",
      L"atom AGCR, DELAY out of range 3 to 16777216",
      L"atom AGCR, DELAY out of range 3 to 16777216",
      L"atom AGCR, PAUSE is no integer of DELAY or more",
      L"atom AGCR, DELAY out of range 3 to 16777216",
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    CAtomHarness h(L"AGCR");
    h.Feed(L"X").SetScalar(0.0);
    for (const auto& [pszInput, value] : cases[i]) h.SetConstant(pszInput, value);
    EXPECT_FALSE(h.Prepare());
    EXPECT_EQ(h.Error(), errors[i]);
  }
}

}  // namespace
