#include "dsp/kit/morlet_bank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

SMorletSettings Settings(int format) {
  SMorletSettings s;
  s.m_dRate = 8000;
  s.m_dSpacing = 100;
  s.m_nFirst = 2;
  s.m_nLast = 4;
  s.m_dF0 = 5;
  s.m_dCut = 3;
  s.m_nFormat = format;
  return s;
}

// The analysed sample is n / 2; taps beyond the frame are left out; an
// empty frame gives zero coefficients (format 1: power 0, phase 0).
TEST(MorletBankTest, CentreEdgesAndAnEmptyFrame) {
  CMorletBank bank;
  ASSERT_EQ(bank.Build(Settings(0)), CMorletBank::EFault::kNone);
  const double impulse[] = {0, 0, 1, 0, 0};
  bank.Analyse(impulse, 5, 0, 0, 1, 0);
  for (int k = 0; k < bank.Count(); ++k) {
    EXPECT_EQ(bank.Real()[k], bank.CosineKernel(k)[0]);
    EXPECT_EQ(bank.Imaginary()[k], 0.0);
  }
  const double late[] = {0, 0, 0, 0, 1};
  bank.Analyse(late, 5, 0, 0, 1, 0);
  EXPECT_EQ(bank.Real()[0], bank.CosineKernel(0)[2]);
  EXPECT_EQ(bank.Imaginary()[0], bank.SineKernel(0)[2]);
  const double early[] = {1, 0, 0, 0, 0};
  bank.Analyse(early, 5, 0, 0, 1, 0);
  EXPECT_EQ(bank.Imaginary()[0], -bank.SineKernel(0)[2]);

  ASSERT_EQ(bank.Build(Settings(1)), CMorletBank::EFault::kNone);
  bank.Analyse(nullptr, 0, 0, 0, 1, 0);
  for (int k = 0; k < bank.Count(); ++k) {
    EXPECT_EQ(bank.Real()[k], 0.0);
    EXPECT_EQ(bank.Imaginary()[k], 0.0);
  }
  EXPECT_EQ(bank.HalfLength(0), 600);  // 5 / 200 Hz x 3 spreads x 8000 Hz
}

// The kernels of the oscillating types against their formulas, tap by tap,
// with u = i dt / sigma and phi = 2 pi c u; then one coefficient of a frame
// as the sum x[j] psi((j - c0) dt), cosine part even, sine part odd. The
// channels (220, 330, 440 Hz) give half lengths that are not whole numbers
// of samples.
TEST(MorletBankTest, OscillatingKernelsFollowTheirFormulas) {
  constexpr double kPi = std::numbers::pi, kRate = 8000, kCut = 3;
  struct SCase {
    int type;
    double c, p;
    // The envelope g (without dt / sigma) and the shift of the cosine part.
    double (*envelope)(double u, double c, double p);
    double (*shift)(double c);
  } const cases[] = {
      {0, 2, 0, [](double u, double, double) { return 0.797884561 * std::exp(-u * u / 2); },
       [](double) { return 0.0; }},
      {1, 2, 3,
       [](double u, double, double p) {
         return std::sqrt((p / 2) / std::tgamma(1 / p)) * std::exp(-std::pow(std::fabs(u) / std::sqrt(2.0), p));
       },
       [](double) { return 0.0; }},
      {2, 2, 0, [](double u, double, double) { return std::sqrt(2.0) / 2 * std::exp(-std::fabs(u) / std::sqrt(2.0)); },
       [](double) { return 0.0; }},
      // A small c, so that the correction terms count.
      {5, 0.5, 0,
       [](double u, double c, double) {
         return 0.797884561 * (std::exp(-u * u / 2) - std::sqrt(2.0) * std::exp(-u * u - kPi * kPi * c * c));
       },
       [](double) { return 0.0; }},
      {6, 0.5, 0, [](double u, double, double) { return std::exp(-2 * kPi * u * u); },
       [](double c) { return std::exp(-kPi * c * c); }},
  };
  std::vector<double> x(601);
  for (size_t j = 0; j < x.size(); ++j)
    x[j] = std::cos(2 * kPi * 330 * j / kRate + 0.4) + 0.3 * std::sin(2 * kPi * 520 * j / kRate);
  const int centre = 300;
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.type);
    SMorletSettings s;
    s.m_dRate = kRate;
    s.m_dSpacing = 110;
    s.m_nFirst = 2;
    s.m_nLast = 4;
    s.m_dF0 = c.c;
    s.m_dCut = kCut;
    s.m_nType = c.type;
    s.m_dOrder = c.p;
    CMorletBank bank;
    ASSERT_EQ(bank.Build(s), CMorletBank::EFault::kNone);
    bank.Analyse(x.data(), static_cast<int>(x.size()), 0, 0, 1, 0);
    for (int k = 0; k < bank.Count(); ++k) {
      const double f = (2 + k) * 110.0, sigma = c.c / f, dt = 1 / kRate;
      const int m = static_cast<int>(sigma * kCut / dt);
      ASSERT_EQ(bank.HalfLength(k), m) << k;
      double re = 0, im = 0;
      for (int i = 0; i <= m; ++i) {
        const double u = i * dt / sigma, phi = 2 * kPi * c.c * u;
        const double g = c.envelope(u, c.c, c.p) * dt / sigma;
        const double cosine = g * (std::cos(phi) - c.shift(c.c)), sine = g * std::sin(phi);
        EXPECT_NEAR(bank.CosineKernel(k)[i], cosine, 1e-9 * dt / sigma) << k << " tap " << i;
        EXPECT_NEAR(bank.SineKernel(k)[i], sine, 1e-9 * dt / sigma) << k << " tap " << i;
        re += cosine * (i == 0 ? x[centre] : x[centre + i] + x[centre - i]);
        im += sine * (i == 0 ? 0.0 : x[centre + i] - x[centre - i]);
      }
      EXPECT_NEAR(bank.Real()[k], re, 1e-9) << k;
      EXPECT_NEAR(bank.Imaginary()[k], im, 1e-9) << k;
    }
  }
}

}  // namespace
