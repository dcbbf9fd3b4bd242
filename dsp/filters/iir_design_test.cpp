/*
 * Checks DesignIIRFilter at a sampling rate of 1, so band edges read as fractions of the rate. The
 * tests run no signal through a filter: Magnitude evaluates the returned coefficients on the unit
 * circle, and the ripple and attenuation limits are compared with that. One table pins the return
 * codes of refused settings, another sweeps filter types and band kinds, and its elliptic rows go
 * on to ExpectStopBand. The remaining tests compare single designs with values known in closed
 * form or with a loose bound.
 */
#include "dsp/filters/iir_design.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>
#include <string>
#include <vector>

namespace {

// |H| at frequency f (fs = 1).
double Magnitude(const SIirDesign& d, double f) {
  // The modulus is 1, so only the angle turns with f: at f = 0.25 this is -i, and its powers run
  // 1, -i, -1, i.
  const std::complex<double> z = std::polar(1.0, -2 * std::numbers::pi * f);  // z^-1
  std::complex<double> num = 0, den = 0, power = 1;
  // Both polynomials have order + 1 coefficients, so the bound is inclusive.
  for (int i = 0; i <= d.order; ++i, power *= z) {
    num += d.numerator[i] * power;
    den += d.denominator[i] * power;
  }
  return std::abs(num / den);
}

TEST(IirDesignTest, ErrorCodes) {
  struct Case {
    int type, kind;
    double order, ripple, stop, fs, f2, f1;
    int code;
  };
  // A negative stop is an attenuation in dB, a positive one a stop-edge frequency. The elliptic
  // rows with codes 8 to 11 put that edge on the wrong side: a low pass at 0.25 cannot have its
  // stop band start at 0.2. An order of 25 gives 12 even for a band pass, while 13 gives 13 there.
  const Case cases[] = {
      {4, 1, 4, 1, -40, 1, 0.2, 0, 1},      {0, 1, 4, 1, -40, 1, 0.2, 0, 1},
      {1, 0, 4, 1, -40, 1, 0.2, 0, 2},      {1, 5, 4, 1, -40, 1, 0.2, 0, 2},
      {1, 1, 0.9, 1, -40, 1, 0.2, 0, 3},    {1, 1, NAN, 1, -40, 1, 0.2, 0, 3},
      {2, 1, 4, 0, -40, 1, 0.2, 0, 4},      {3, 1, 4, -1, -40, 1, 0.2, 0, 4},
      {1, 1, 4, 0, -40, 0, 0.2, 0, 5},      {1, 1, 4, 0, -40, 1, 0.5, 0, 6},
      {1, 1, 4, 0, -40, 1, 0, 0, 6},        {1, 2, 4, 0, -40, 1, 0.3, 0, 7},
      {1, 4, 4, 0, -40, 1, 0.3, 0.6, 7},    {3, 1, 4, 1, 0.2, 1, 0.25, 0, 8},
      {3, 2, 4, 1, 0.15, 1, 0.3, 0.1, 9},   {3, 3, 4, 1, 0.3, 1, 0.25, 0, 10},
      {3, 4, 4, 1, 0.35, 1, 0.3, 0.1, 11},  {3, 1, 25, 1, -40, 1, 0.2, 0, 12},
      {3, 2, 25, 1, -40, 1, 0.3, 0.1, 12},  {1, 1, 30, 0, -40, 1, 0.1, 0, 12},  // would overflow the root arrays
      {2, 3, 25, 0.5, -40, 1, 0.1, 0, 12},  {1, 2, 13, 0, -40, 1, 0.3, 0.1, 13},
      {2, 4, 13, 1, -40, 1, 0.3, 0.1, 13},
  };
  for (const Case& c : cases) {
    SIirDesign d;
    EXPECT_EQ(DesignIIRFilter(c.type, c.kind, c.order, c.ripple, c.stop, c.fs, c.f2, c.f1, d), c.code)
        << "type " << c.type << " kind " << c.kind << " order " << c.order;
    // Each row starts from a new d, so this shows that a refused design leaves the order at 0.
    EXPECT_EQ(d.order, 0);
  }
}

// The expected values follow from the bilinear transform, where tan(pi / 4) = 1 leaves s^2 +
// sqrt(2) s + 1 unscaled. Substituting (1 - z) / (1 + z), with z the delay, gives 2 + sqrt(2), 0
// and 2 - sqrt(2); dividing by the first yields 1, 0 and 3 - 2 sqrt(2).
TEST(IirDesignTest, SecondOrderButterworthAtAQuarterOfTheRate) {
  SIirDesign d;
  ASSERT_EQ(DesignIIRFilter(1, 1, 2, 0, 0, 1, 0.25, 0, d), 0);
  ASSERT_EQ(d.order, 2);
  EXPECT_NEAR(d.denominator[0], 1, 1e-15);
  EXPECT_NEAR(d.denominator[1], 0, 1e-15);
  EXPECT_NEAR(d.denominator[2], 3 - 2 * std::sqrt(2.0), 1e-15);  // 0.1716
  EXPECT_NEAR(d.numerator[1], 2 * d.numerator[0], 1e-15);
  EXPECT_NEAR(d.numerator[2], d.numerator[0], 1e-15);
  // At frequency 0 all powers are 1, so equal coefficient sums mean a gain of 1.
  EXPECT_NEAR(std::accumulate(d.numerator.begin(), d.numerator.end(), 0.0),
              std::accumulate(d.denominator.begin(), d.denominator.end(), 0.0), 1e-15);
}

// Checks one stop band [low, high] of an elliptic design: past the
// transitions at the ends that touch a pass band, the response stays at or
// below the attenuation and reaches it (equiripple).
void ExpectStopBand(const SIirDesign& d, double low, double high, bool lowIsEdge, bool highIsEdge, double level,
                    const char* label) {
  std::vector<double> f, h;
  for (double x = low; x <= high; x += 0.0005) f.push_back(x), h.push_back(Magnitude(d, x));
  size_t first = 0, last = h.size() - 1;
  // An edge shared with a pass band still has the pass-band floor as its response, so the samples
  // of the transition are skipped until the level is first met.
  if (lowIsEdge) {
    while (first < h.size() && h[first] > level) ++first;
  }
  if (highIsEdge) {
    while (last > first && h[last] > level) --last;
  }
  // If the level is never met, first ends at h.size() and this stops the helper before the loop
  // reads the samples.
  ASSERT_LT(first, last) << label;
  double highest = 0;
  for (size_t i = first; i <= last; ++i) {
    EXPECT_LE(h[i], level * (1 + 1e-6)) << label << " at " << f[i];
    highest = std::max(highest, h[i]);
  }
  // The grid can miss the exact peaks, so half the level is enough to show that the attenuation is
  // not far exceeded.
  EXPECT_GT(highest, 0.5 * level) << label;
}

TEST(IirDesignTest, ResponsesStayWithinTheirRippleAtTheBandEdges) {
  struct Case {
    int type, kind, order;
    double ripple, attenuation, f1, f2;
  };
  const Case cases[] = {
      {1, 1, 5, 0, 0, 0, 0.1},       {1, 2, 4, 0, 0, 0.1, 0.2},    {1, 3, 6, 0, 0, 0, 0.3},
      {1, 4, 3, 0, 0, 0.15, 0.3},    {2, 1, 6, 1, 0, 0, 0.2},      {2, 2, 5, 0.5, 0, 0.1, 0.25},
      {2, 3, 5, 2, 0, 0, 0.2},       {2, 4, 4, 1, 0, 0.2, 0.3},    {3, 1, 6, 0.5, 60, 0, 0.2},
      {3, 2, 5, 1, 50, 0.15, 0.25},  {3, 3, 7, 0.1, 70, 0, 0.3},   {3, 4, 4, 1, 40, 0.1, 0.3},
  };
  for (const Case& c : cases) {
    const std::string label = "type " + std::to_string(c.type) + " kind " + std::to_string(c.kind);
    SIirDesign d;
    // The attenuation changes sign to be read as dB, and f2 goes before f1, the reverse of the
    // table.
    ASSERT_EQ(DesignIIRFilter(c.type, c.kind, c.order, c.ripple, -c.attenuation, 1, c.f2, c.f1, d), 0) << label;
    const bool band = c.kind == kIirBandPass || c.kind == kIirBandStop;
    // Band designs double the order: the elliptic band pass of order 5 comes back as order 10.
    ASSERT_EQ(d.order, band ? 2 * c.order : c.order);
    // The pass band's floor: -3 dB for Butterworth, the ripple otherwise, met at each edge.
    const double floor = c.type == kIirButterworth ? std::sqrt(0.5) : std::pow(10, -c.ripple / 20);
    const std::vector<double> edges = band ? std::vector<double>{c.f1, c.f2} : std::vector<double>{c.f2};
    for (double f : edges) EXPECT_NEAR(Magnitude(d, f), floor, 1e-6) << label << " at " << f;
    auto inPass = [&](double f) {
      switch (c.kind) {
        case kIirLowPass: return f < c.f2;
        case kIirBandPass: return f > c.f1 && f < c.f2;
        case kIirHighPass: return f > c.f2;
        default: return f < c.f1 || f > c.f2;
      }
    };
    // The points lie midway between multiples of 0.005, and the edges in the table are such
    // multiples, so no point lands on an edge.
    for (double f = 0.0025; f < 0.5; f += 0.005) {
      if (!inPass(f)) continue;
      EXPECT_GE(Magnitude(d, f), floor - 1e-9) << label << " at " << f;
      EXPECT_LE(Magnitude(d, f), 1 + 1e-9) << label << " at " << f;
    }
    if (c.type != kIirElliptic) continue;
    // 60 dB becomes 0.001, 40 dB 0.01.
    const double level = std::pow(10, -c.attenuation / 20);
    switch (c.kind) {
      case kIirLowPass: ExpectStopBand(d, c.f2, 0.5, true, false, level, label.c_str()); break;
      case kIirHighPass: ExpectStopBand(d, 0, c.f2, false, true, level, label.c_str()); break;
      case kIirBandPass:
        ExpectStopBand(d, 0, c.f1, false, true, level, label.c_str());
        ExpectStopBand(d, c.f2, 0.5, true, false, level, label.c_str());
        break;
      default: ExpectStopBand(d, c.f1, c.f2, true, true, level, label.c_str()); break;
    }
  }
}

// A Chebyshev polynomial of even order has magnitude 1 at zero and one of odd order is 0 there, so
// the response starts at the ripple floor, 0.891 for 1 dB, or at 1.
TEST(IirDesignTest, ChebyshevDcGainFollowsTheOrder) {
  SIirDesign even, odd;
  ASSERT_EQ(DesignIIRFilter(2, 1, 4, 1, 0, 1, 0.2, 0, even), 0);
  ASSERT_EQ(DesignIIRFilter(2, 1, 5, 1, 0, 1, 0.2, 0, odd), 0);
  EXPECT_NEAR(Magnitude(even, 0), std::pow(10, -1.0 / 20), 1e-12);
  EXPECT_NEAR(Magnitude(odd, 0), 1, 1e-12);
}

TEST(IirDesignTest, EllipticStopEdgeGivenAsAFrequency) {
  SIirDesign d;
  ASSERT_EQ(DesignIIRFilter(3, 1, 5, 0.5, 0.25, 1, 0.2, 0, d), 0);
  // The attenuation reached beyond 0.25 is whatever order 5 gives, but the
  // stop band starts there: the response is far below the pass band.
  for (double f = 0.25; f < 0.5; f += 0.01) EXPECT_LT(Magnitude(d, f), 0.05) << f;
}

}  // namespace
