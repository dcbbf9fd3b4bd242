/*
 * Checks which settings MelFilterBank accepts, then the energies it gives for a flat spectrum and
 * for a single bin.
 */
#include "dsp/kit/mel_filter_bank.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(MelFilterBank, RefusesWhatMakesNoBank) {
  struct SCase {
    size_t m_nFft;
    double m_rate, m_fMin, m_fMax;
    size_t m_nFilters;
    double m_fac1, m_fac2;
    bool m_bValid;
  };
  // With fMin = fMax the filters shrink to single zero weights but remain valid. A negative fac1
  // passes because its sign cancels in the weights. A zero fac1 gives 0 / 0, and fac2 = -100 takes
  // the logarithm of 1 - 100 / 100 = 0.
  const SCase cases[] = {
      {512, 16000, 100, 8000, 24, 1127, 700, true},  {512, 16000, 100, 8000.1, 24, 1127, 700, false},
      {512, 16000, 0, 8000, 24, 1127, 700, false},   {512, 16000, 100, 99, 24, 1127, 700, false},
      {512, 0, 100, 8000, 24, 1127, 700, false},     {512, 16000, 100, 8000, 0, 1127, 700, false},
      {1, 16000, 100, 8000, 24, 1127, 700, false},   {512, 16000, 100, 8000, 24, 0, 700, false},
      {512, 16000, 100, 8000, 24, 1127, 0, false},   {512, 16000, 100, 100, 3, 1127, 700, true},    {512, 16000, 100, 8000, 24, 1127, -100, false},
      {512, 16000, 100, 8000, 24, -1127, 700, true},
  };
  for (const SCase& c : cases) {
    MelFilterBank bank;
    EXPECT_EQ(bank.Init(c.m_nFft, c.m_rate, c.m_fMin, c.m_fMax, c.m_nFilters, c.m_fac1, c.m_fac2), c.m_bValid)
        << c.m_fMax << " " << c.m_nFilters;
  }
}

TEST(MelFilterBank, FlatSpectrumGivesTrianglesOfGrowingArea) {
  MelFilterBank bank;
  ASSERT_TRUE(bank.Init(512, 16000, 100, 8000, 24, 1127, 700));
  const std::vector<double> flat(257, 1.0);
  std::vector<double> energies(24);
  bank.Apply(flat, energies);
  // Wider filters at higher frequencies sum more bins, each weight at most 1.
  for (size_t k = 1; k < energies.size(); ++k) EXPECT_GE(energies[k], energies[k - 1] - 1.0) << k;
  EXPECT_GT(energies.back(), 10.0);
  // A single bin lights only the filters that cover it.
  std::vector<double> one(257, 0.0);
  one[256] = 1.0;
  bank.Apply(one, energies);
  // Bin 256 is 8000 Hz, the outer edge of the last filter. The loop leaves that filter out; the
  // others end below this bin and must give exactly 0.
  for (size_t k = 0; k + 1 < energies.size(); ++k) EXPECT_EQ(energies[k], 0.0) << k;
}

}  // namespace
