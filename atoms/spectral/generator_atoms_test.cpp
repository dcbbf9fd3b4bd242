/*
 * Runs the NOISE and TONE atoms in a harness and compares their outputs cycle by cycle with values
 * computed here. NOISE takes its seed from a process-wide count, so its expected draws are worked
 * out relative to a seed the test has just taken itself. TONE is checked against sine sums written
 * out per case, then against the inputs it must refuse, at preparation or in a later cycle.
 */
#include "atoms/spectral/generator_atoms.h"

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <set>
#include <vector>

#include "atoms/spectral/level_atoms_test_support.h"

namespace {

// The draws of a 16-bit linear congruential generator from a seed.
std::vector<double> Draws(uint16_t nSeed, int nCount) {
  // The seed is stepped before it is used, so it is not itself the first draw. The cast wraps
  // modulo 65536: seed 1 gives 39022, a draw of about 0.595.
  std::vector<double> draws;
  for (int i = 0; i < nCount; ++i) {
    nSeed = static_cast<uint16_t>(nSeed * 25173u + 13849u);
    draws.push_back(nSeed / 65536.0);
  }
  return draws;
}

TEST_F(LevelAtoms, NoiseSeedsEachPreparationFromTheNextCount) {
  // Taking a seed moves the count, so the two preparations below get the next two; another NOISE
  // prepared in between would shift them.
  const uint16_t nBefore = TakeNoiseSeed();
  CAtomHarness h(L"NOISE");
  h.SetConstant(L"A", 2.0);
  h.SetConstant(L"B", -2.0);
  ASSERT_TRUE(h.Prepare());
  const std::vector<double> u = Draws(static_cast<uint16_t>(nBefore + 1), 200);
  const std::vector<double> y = ScalarsByCycle(h, L"Y", 200);
  for (size_t i = 0; i < y.size(); ++i) {
    // The range starts at the lower limit whichever input holds it: here B is -2 and the width 4,
    // while A 0 and B 1 below give the draw itself.
    EXPECT_EQ(y[i], -2.0 + u[i] * 4.0) << i;
    EXPECT_TRUE(y[i] >= -2.0 && y[i] < 2.0) << i;
  }
  // A second instance draws another sequence.
  CAtomHarness other(L"NOISE");
  other.SetConstant(L"A", 0.0);
  other.SetConstant(L"B", 1.0);
  ASSERT_TRUE(other.Prepare());
  EXPECT_EQ(ScalarsByCycle(other, L"Y", 3), Draws(static_cast<uint16_t>(nBefore + 2), 3));
}

TEST_F(LevelAtoms, NoiseSeedsAreNeverZero) {
  std::set<uint16_t> seen;
  // One full round of 16-bit counts: 0 is replaced by 1, so 1 turns up twice and 65535 distinct
  // seeds remain.
  for (int i = 0; i < 65536; ++i) {
    const uint16_t nSeed = TakeNoiseSeed();
    ASSERT_NE(nSeed, 0);
    seen.insert(nSeed);
  }
  EXPECT_EQ(seen.size(), 65535u);
}

TEST_F(LevelAtoms, NoiseDistributions) {
  CAtomHarness fixed(L"NOISE");
  fixed.SetConstant(L"A", 3.0);
  fixed.SetConstant(L"B", 3.0);
  ASSERT_TRUE(fixed.Prepare());
  EXPECT_EQ(ScalarsByCycle(fixed, L"Y", 5), std::vector<double>(5, 3.0));

  CAtomHarness exact(L"NOISE");
  // The word may be shortened and in lower case. With B 0 the spread vanishes and Y is exactly A.
  exact.SetConstant(L"TYP", std::wstring(L"g"));
  exact.SetConstant(L"A", 1.0);
  exact.SetConstant(L"B", 0.0);
  ASSERT_TRUE(exact.Prepare());
  EXPECT_EQ(ScalarsByCycle(exact, L"Y", 5), std::vector<double>(5, 1.0));

  // Twelve uniform values of +-B: standard deviation 2B, mean A.
  CAtomHarness gauss(L"NOISE");
  gauss.SetConstant(L"TYP", 1.0);
  FeedValue(gauss, L"A", Sc(0.0));
  gauss.SetConstant(L"B", 0.5);
  ASSERT_TRUE(gauss.Prepare());
  double sum = 0.0, squares = 0.0;
  const int n = 20000;
  ASSERT_TRUE(gauss.RunSteady(n, [&](int k) {
    // The callback runs before cycle k, so it reads the output of cycle k - 1. The first call has
    // nothing to read, which leaves n - 1 samples.
    if (k > 0) {
      sum += gauss.Output(L"Y").GetScalar() - 4.0;
      squares += std::pow(gauss.Output(L"Y").GetScalar() - 4.0, 2);
    }
    // Preparation saw A as 0; the mean must follow the 4 fed in the cycles.
    FeedValue(gauss, L"A", Sc(4.0));
  }));
  const double mean = sum / (n - 1);
  // With deviation 1 and 19999 samples the mean errs by about 0.007, so 0.05 leaves ample room for
  // whichever seed comes up.
  EXPECT_NEAR(mean, 0.0, 0.05);
  EXPECT_NEAR(std::sqrt(squares / (n - 1) - mean * mean), 1.0, 0.05);

  CAtomHarness bad(L"NOISE");
  bad.SetConstant(L"TYP", std::wstring(L"pink"));
  bad.SetConstant(L"A", 0.0);
  bad.SetConstant(L"B", 1.0);
  EXPECT_FALSE(bad.Prepare());
  EXPECT_EQ(bad.Error(), L"atom NOISE, TYP is none of linear/gauss: pink");
}

// A TONE harness with the given inputs.
struct STone {
  SOperandValue m_a, m_f;
  SOperandValue m_p = {};
  double m_n = 0.0;  // 0: N not given
  double m_rate = 8000.0;
};
std::unique_ptr<CAtomHarness> Tone(const STone& t) {
  auto h = std::make_unique<CAtomHarness>(L"TONE");
  FeedValue(*h, L"A", t.m_a);
  FeedValue(*h, L"F", t.m_f);
  if (!t.m_p.m_values.empty()) FeedValue(*h, L"P", t.m_p);
  if (t.m_n != 0.0) h->SetConstant(L"N", t.m_n);
  h->SetConstant(L"SR", t.m_rate);
  return h;
}

TEST_F(LevelAtoms, ToneSumsItsComponents) {
  const double w = 2.0 * std::numbers::pi / 8000.0;
  // A scalar A sounds N equal harmonics of F, a vector A with a scalar F weights them one by one,
  // and vectors for both give independent partials. A partial at frequency 0 holds the sine of its
  // phase, yet a scalar F of 0 gives silence whatever P is.
  struct SCase {
    const char* m_pszName;
    STone m_tone;
    std::function<double(int)> m_sample;  // sample k
  } const cases[] = {
      {"one harmonic", {Sc(1), Sc(100), Sc(0), 1}, [&](int k) { return std::sin(k * 100 * w); }},
      {"three harmonics",
       {Sc(0.5), Sc(100), Sc(0.25), 3},
       [&](int k) {
         double y = 0;
         for (int i = 1; i <= 3; ++i) y += 0.5 * std::sin(0.25 + k * i * 100 * w);
         return y;
       }},
      {"weighted harmonics",
       {Vec({1, 0.5}), Sc(200)},
       [&](int k) { return std::sin(k * 200 * w) + 0.5 * std::sin(k * 400 * w); }},
      {"partials, one frozen",
       {Vec({1, 2}), Vec({100, 0}), Vec({0, 0.5})},
       [&](int k) { return std::sin(k * 100 * w) + 2 * std::sin(0.5); }},
      {"no frequency", {Sc(1), Sc(0), Sc(1), 3}, [](int) { return 0.0; }},
  };
  for (const SCase& c : cases) {
    auto h = Tone(c.m_tone);
    ASSERT_TRUE(h->Prepare()) << c.m_pszName;
    std::vector<double> got;
    ASSERT_TRUE(h->RunSteady(50, [&](int n) {
      if (n > 0) got.push_back(h->Output(L"Y").GetScalar());
    })) << c.m_pszName;
    // The callback collected the first 49 samples; the last cycle has no call after it.
    got.push_back(h->Output(L"Y").GetScalar());
    for (int k = 0; k < 50; ++k) EXPECT_NEAR(got[static_cast<size_t>(k)], c.m_sample(k), 1e-9) << c.m_pszName << k;
  }
}

TEST_F(LevelAtoms, ToneRefusesWhatItCannotPlay) {
  // The third and fourth length cases show which complaint wins: with P given, its length is
  // compared first, so the short F is reported through P.
  struct SCase {
    STone m_tone;
    const wchar_t* m_pszError;
  } const cases[] = {
      {{Sc(1), Sc(100), {}, 1, 0.0}, L"atom TONE, SR is no rate above 0"},
      {{Sc(1), Sc(100), {}, 1, -8000.0}, L"atom TONE, SR is no rate above 0"},
      {{Vec({1, 1}), Sc(100), Vec({0, 0, 0})}, L"atom TONE, P is longer than A"},
      {{Vec({1, 1, 1}), Vec({100, 200}), Vec({0, 0, 0})}, L"atom TONE, P is longer than F"},
      {{Vec({1, 1, 1}), Vec({100, 200})}, L"atom TONE, F is shorter than A"},
      {{Sc(1), Vec({100, 200})}, L"atom TONE, F is a vector but A is none"},
      {{Sc(1), Sc(100), {}, -2}, L"atom TONE, N out of range 1 to 16777216"},
      {{Sc(1), Sc(100), {}, 33554432}, L"atom TONE, N out of range 1 to 16777216"},
  };
  for (const SCase& c : cases) {
    auto h = Tone(c.m_tone);
    EXPECT_FALSE(h->Prepare()) << testing::PrintToString(c.m_pszError);
    EXPECT_EQ(h->Error(), c.m_pszError);
  }
  // A shorter A later would be read past its end.
  auto h = Tone({Vec({1, 1}), Sc(100)});
  ASSERT_TRUE(h->Prepare());
  // Cycle 0 completes with two elements, cycle 1 meets one and fails, so one cycle is counted.
  EXPECT_EQ(h->Run(2, [&](int n) {
    if (n == 1) FeedValue(*h, L"A", Vec({1}));
  }),
            1);
  EXPECT_EQ(h->Error(), L"atom TONE, A has changed its length");
}

}  // namespace
