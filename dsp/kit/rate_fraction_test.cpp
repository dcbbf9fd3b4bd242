/*
 * Looks up the fraction for pairs of rates and the output length that follows from it. Whole rates
 * must give an exact fraction and length; other rates go through the denominator search, or are
 * left without a fraction so that the length comes from doubles.
 */
#include "dsp/kit/rate_fraction.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(RateFraction, WholeRatesGiveTheirRatioAndLengthsExactly) {
  struct SCase {
    double in, out;
    int64_t p, q;
    int64_t nInput, nOutput;
  } const cases[] = {
      {48000, 44100, 160, 147, 48000, 44100},  // doubles give 44099
      {48000, 22050, 320, 147, 48000, 22050},  // doubles give 22049
      {44100, 48000, 147, 160, 44100, 48000},
      {16000, 8000, 2, 1, 16001, 8000},
      {8000, 16000, 1, 2, 1001, 2002},
      {100000, 99991, 100000, 99991, 10000, 9999},
      {2147483647, 1, 2147483647, 1, 4294967295, 2},
  };
  for (const SCase& c : cases) {
    const SRateFraction fraction = FindRateFraction(c.in, c.out, 1000);
    EXPECT_TRUE(fraction.m_bExact) << c.in << " " << c.out;
    EXPECT_EQ(fraction.m_nP, c.p) << c.in << " " << c.out;
    EXPECT_EQ(fraction.m_nQ, c.q) << c.in << " " << c.out;
    // For 100000 to 99991 the 10000 input frames are less than one period p, so the length is the
    // remainder term alone: 10000 * 99991 / 100000 = 9999.
    EXPECT_EQ(fraction.OutputLength(c.nInput, c.in / c.out), c.nOutput) << c.in << " " << c.out;
  }
}

TEST(RateFraction, OtherRatesTakeASmallDenominatorOrNone) {
  // 8000.5 / 16001 is 1/2 to the last bit; the length stays a double's.
  const SRateFraction half = FindRateFraction(8000.5, 16001, 1000);
  EXPECT_FALSE(half.m_bExact);
  EXPECT_EQ(half.m_nP, 1);
  EXPECT_EQ(half.m_nQ, 2);
  EXPECT_EQ(half.OutputLength(1001, 0.5), 2002);

  // No q up to 1000 brings sqrt(2) q close enough to a whole number, so p and q stay 0 and the
  // length is floor(1000 / 1.41421) = 707.
  const SRateFraction none = FindRateFraction(16000, 16000 / std::sqrt(2.0), 1000);
  EXPECT_EQ(none.m_nQ, 0);
  EXPECT_EQ(none.OutputLength(1000, std::sqrt(2.0)), 707);
  // A whole rate beyond 2^31 counts as no whole rate.
  EXPECT_FALSE(FindRateFraction(4294967296.0, 1, 1000).m_bExact);
}

}  // namespace
