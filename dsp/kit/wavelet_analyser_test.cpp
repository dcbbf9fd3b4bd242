#include "dsp/kit/wavelet_analyser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/kit/analyser_errors.h"

namespace {

using Bank = CWaveletKernelBank;
constexpr double kRate = 16000;

bool InitRange(CWaveletAnalyser& a, uint32_t options, int nBins, double first, double second, double f0 = 5,
               double aCut = 3, double order = 2) {
  return a.InitRange(options, 160, kRate, f0, aCut, order, nBins, first, second, -1, 0.45, 0.4);
}

TEST(WaveletAnalyserTest, SetUpsRefusedWithTheirCodes) {
  struct Case {
    uint32_t options;
    int nBins;
    double first, second, f0, aCut, order;
    int error;
  };
  using A = CWaveletAnalyser;
  const Case cases[] = {
      {A::kRangeDelta, 0, 100, 200, 5, 3, 2, 3},
      {A::kRangeDelta, 3, 0, 200, 5, 3, 2, 4},
      {A::kRangeDelta, 1, 100, 200, 5, 3, 2, 6},
      {A::kDelta, 3, 100, -1, 5, 3, 2, 6},
      {A::kRangeQuotient, 1, 100, 200, 5, 3, 2, 7},
      {A::kQuotient, 3, 100, 1.0, 5, 3, 2, 7},
      {A::kRangeDelta, 3, 100, 8000.001, 5, 3, 2, 5},
      {A::kQuotient, 3, 100, 10, 5, 3, 2, 5},
      {0x50, 3, 100, 200, 5, 3, 2, 10},
      {A::kRangeDelta | Bank::kMexicanHat, 3, 100, 200, 0.1, 0.5, 2, 12},
      {A::kRangeDelta | Bank::kGaussDerivative, 3, 100, 200, 5, 3, 0.9, 13},
      {A::kRangeDelta | Bank::kGaussGeneral, 3, 100, 200, 5, 3, 0.5, 13},
      {A::kRangeDelta | A::kDownsampling, 3, 100, 200, 5, 3, 2, 17},  // edges below
  };
  for (const Case& c : cases) {
    CWaveletAnalyser a;
    const double f1 = (c.options & A::kDownsampling) ? 0.05 : 0.4;
    EXPECT_FALSE(a.InitRange(c.options, 160, kRate, c.f0, c.aCut, c.order, c.nBins, c.first, c.second, -1, 0.45, f1));
    EXPECT_EQ(a.GetError(), c.error) << std::hex << c.options << " " << c.nBins;
    EXPECT_FALSE(a.IsReady());
    EXPECT_EQ(a.GetQueue(), nullptr);
  }
  for (uint32_t type = 0; type <= Bank::kMorletII; type += 0x100) {
    CWaveletAnalyser a;
    EXPECT_EQ(InitRange(a, type, 3, 100, 200, 0.4), type == Bank::kMexicanHat) << type;
    if (type != Bank::kMexicanHat) {
      EXPECT_EQ(a.GetError(), 11);
    }
  }
  CWaveletAnalyser a;
  EXPECT_FALSE(a.InitRange(0, 160, 0.5, 5, 3, 2, 3, 100, 200, -1, 0.45, 0.4));
  EXPECT_EQ(a.GetError(), 2);
  const std::vector<double> unsorted{100, 300, 200}, outside{100, 9000};
  EXPECT_FALSE(a.InitVector(0, 160, kRate, 5, 3, 2, unsorted, -1, 0.45, 0.4));
  EXPECT_EQ(a.GetError(), 9);
  EXPECT_FALSE(a.InitVector(0, 160, kRate, 5, 3, 2, outside, -1, 0.45, 0.4));
  EXPECT_EQ(a.GetError(), 8);
  EXPECT_FALSE(a.InitVector(0, 160, kRate, 5, 3, 2, {}, -1, 0.45, 0.4));
  EXPECT_EQ(a.GetError(), 3);
  // A last bin right at half the rate is taken.
  ASSERT_TRUE(InitRange(a, CWaveletAnalyser::kRangeQuotient, 48, 50, 8000));
  EXPECT_EQ(a.Frequencies().back(), 8000);
  EXPECT_NEAR(a.Frequencies()[1] / a.Frequencies()[0], std::pow(160.0, 1 / 47.0), 1e-12);
}

TEST(WaveletAnalyserTest, KernelShapesAndTheirParameters) {
  int error = 0;
  Bank bank;
  // "gaussNderiv" rounds the order and derives F0; odd orders are odd functions.
  ASSERT_TRUE(bank.Init(&error, Bank::kGaussDerivative, 1, 5, 3, 2.4));
  EXPECT_DOUBLE_EQ(bank.GetF0(), std::sqrt(2.0) / (2 * std::numbers::pi));
  ASSERT_TRUE(bank.Init(&error, Bank::kGaussDerivative, 1, 5, 3, 1.2));
  ASSERT_TRUE(bank.SetBin(&error, 0, kRate, 1000));
  for (int k = 1; k <= bank.GetHalfLength(0); ++k) EXPECT_EQ(bank.Real(0, -k), -bank.Real(0, k));
  ASSERT_TRUE(bank.Init(&error, Bank::kMexicanHat, 1, 0.1, 3, 2));
  EXPECT_DOUBLE_EQ(bank.GetF0(), 0.225079079);

  // "gouppillaud" is the Morlet wavelet less a term e^(-pi^2 F0^2 - u^2)
  // that vanishes for F0 = 5.
  Bank morlet;
  ASSERT_TRUE(bank.Init(&error, Bank::kGoupillaud, 1, 5, 3, 2));
  ASSERT_TRUE(morlet.Init(&error, Bank::kMorlet, 1, 5, 3, 2));
  ASSERT_TRUE(bank.SetBin(&error, 0, kRate, 440));
  ASSERT_TRUE(morlet.SetBin(&error, 0, kRate, 440));
  ASSERT_EQ(bank.GetHalfLength(0), static_cast<int>(3 * 5.0 / 440 * kRate));
  for (int k = -bank.GetHalfLength(0); k <= bank.GetHalfLength(0); ++k) {
    EXPECT_NEAR(bank.Real(0, k), morlet.Real(0, k), 1e-15) << k;
    EXPECT_NEAR(bank.Imaginary(0, k), morlet.Imaginary(0, k), 1e-15) << k;
  }

  EXPECT_FALSE(bank.SetBin(&error, 1, kRate, 440));
  EXPECT_EQ(error, 14);
  EXPECT_FALSE(bank.SetBin(&error, 0, kRate, 8001));
  EXPECT_EQ(error, 15);
  EXPECT_FALSE(bank.SetBin(&error, 0, 0.5, 0.1));
  EXPECT_EQ(error, 2);
  // A kernel too long to hold is refused, not allocated.
  EXPECT_FALSE(bank.SetBin(&error, 0, kRate, 1e-6));
  EXPECT_EQ(error, 18);
  EXPECT_NEAR(LogGamma(5.0), std::log(24.0), 1e-9);
  EXPECT_EQ(IntegerPower(1.5, 3), 3.375);
  EXPECT_EQ(IntegerPower(1.5, 0), 1.0);
}

// "gaussgeneral", "laplace" and "morletii" tap by tap against their
// formulas: R = dt g(u) (cos p - shift), I = dt g(u) sin p with
// dt = 1 / (fs s), s = F0 / f, u = k dt and p = 2 pi F0 u; offset -k holds
// R and -I of offset +k; Apply is the dot product of the taps with the
// samples around the centre.
TEST(WaveletAnalyserTest, KernelsFollowTheirFormulas) {
  constexpr double kPi = std::numbers::pi;
  struct SCase {
    uint32_t type;
    double f0, order;
    double (*envelope)(double u, double order);
    double shift;
  } const cases[] = {
      {Bank::kGaussGeneral, 1.5, 3,
       [](double u, double order) {
         return std::sqrt(order / (2 * std::tgamma(1 / order))) * std::exp(-std::pow(u / std::sqrt(2.0), order));
       },
       0.0},
      {Bank::kLaplace, 2, 0, [](double u, double) { return std::sqrt(2.0) / 2 * std::exp(-u / std::sqrt(2.0)); }, 0.0},
      // F0 near its lowest, so that the shift e^(-pi F0^2) of R counts.
      {Bank::kMorletII, 0.6, 0, [](double u, double) { return std::exp(-2 * kPi * u * u); },
       std::exp(-kPi * 0.6 * 0.6)},
  };
  const double frequencies[] = {310.0, 1234.5};
  std::vector<double> x(4001);
  for (size_t j = 0; j < x.size(); ++j)
    x[j] = std::cos(2 * kPi * 300 * j / kRate + 0.2) + 0.5 * std::sin(2 * kPi * 1250 * j / kRate);
  const double* centre = x.data() + 2000;
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.type);
    int error = 0;
    Bank bank;
    ASSERT_TRUE(bank.Init(&error, c.type, 2, c.f0, 3, c.order));
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(bank.SetBin(&error, i, kRate, frequencies[i]));
      const double scale = c.f0 / frequencies[i], dt = 1 / (kRate * scale);
      const int h = static_cast<int>(3 * scale * kRate);
      ASSERT_EQ(bank.GetHalfLength(i), h);
      ASSERT_LT(h, 2000);
      double re = 0, im = 0;
      for (int k = -h; k <= h; ++k) {
        const double u = std::abs(k) * dt, p = 2 * kPi * c.f0 * u, g = dt * c.envelope(u, c.order);
        const double r = g * (std::cos(p) - c.shift), q = (k < 0 ? -g : g) * std::sin(p);
        EXPECT_NEAR(bank.Real(i, k), r, 1e-9 * dt) << i << " offset " << k;
        EXPECT_NEAR(bank.Imaginary(i, k), q, 1e-9 * dt) << i << " offset " << k;
        re += r * centre[k];
        im += q * centre[k];
      }
      double appliedRe = 0, appliedIm = 0;
      bank.Apply(i, &appliedRe, &appliedIm, centre);
      EXPECT_NEAR(appliedRe, re, 1e-9) << i;
      EXPECT_NEAR(appliedIm, im, 1e-9) << i;
    }
  }
}

// Amplitudes and phases of the bins over frames of a long sine at the
// frequency of bin `bin`.
std::vector<std::vector<double>> AnalyseSine(uint32_t options, int bin, int frames) {
  CWaveletAnalyser a;
  EXPECT_TRUE(InitRange(a, options | CWaveletAnalyser::kAmplitudePhase | CWaveletAnalyser::kRangeQuotient, 24, 50,
                        7000));
  const double f = a.Frequencies()[static_cast<size_t>(bin)];
  std::vector<double> x(1 << 16);
  for (size_t i = 0; i < x.size(); ++i) x[i] = std::cos(2 * std::numbers::pi * f * static_cast<double>(i) / kRate + 0.7);
  CFrameQueue* q = a.GetQueue();
  EXPECT_TRUE(q->AddBuffer(x.data(), static_cast<int64_t>(x.size())));
  std::vector<std::vector<double>> results;
  for (int n = 0; n < frames && q->GetFrameCount() > 0; ++n) {
    std::vector<double> amplitude(24), phase(24);
    EXPECT_TRUE(a.Step(amplitude.data(), phase.data()));
    results.push_back(amplitude);
    results.push_back(phase);
  }
  return results;
}

TEST(WaveletAnalyserTest, AStationarySineKeepsItsPhaseWithAndWithoutDownsampling) {
  for (int bin : {2, 12, 22}) {
    const auto plain = AnalyseSine(CWaveletAnalyser::kCentred, bin, 30);
    const auto decimated = AnalyseSine(CWaveletAnalyser::kCentred | CWaveletAnalyser::kDownsampling, bin, 30);
    ASSERT_EQ(plain.size(), 60u);
    ASSERT_EQ(decimated.size(), 60u);
    const size_t b = static_cast<size_t>(bin);
    // Frames well inside the signal: the first ones reach into the centring zeros.
    for (size_t n = 20; n < 60; n += 2) {
      // What moves is the cut kernel's small answer to the sine's negative frequency.
      EXPECT_NEAR(plain[n + 1][b], plain[21][b], 2e-3) << bin;
      EXPECT_NEAR(decimated[n + 1][b], decimated[21][b], 2e-3) << bin;
      EXPECT_NEAR(plain[n][b], 1.0, 0.1) << bin;
      EXPECT_NEAR(20 * std::log10(decimated[n][b] / plain[n][b]), 0.0, 1.0) << bin;
    }
    // The phase is that of the sine at the frame's centre: -0.7 for cos(wt + 0.7).
    EXPECT_NEAR(std::remainder(plain[21][b] + 0.7, 2 * std::numbers::pi), 0.0, 2e-3) << bin;
  }
}

TEST(WaveletAnalyserTest, DownsamplingPutsLowBinsOnCoarseVersions) {
  CWaveletAnalyser a;
  ASSERT_TRUE(InitRange(a, CWaveletAnalyser::kRangeQuotient | CWaveletAnalyser::kDownsampling, 48, 50, 7000));
  EXPECT_EQ(a.GetBinVersion(0), 6);  // 50 Hz < 0.4 * 16000 / 64
  EXPECT_EQ(a.GetBinVersion(47), 0);
  EXPECT_EQ(a.GetQueue()->GetSteps(), 6);
  for (int i = 0; i < 48; ++i) {
    const int v = a.GetBinVersion(i);
    EXPECT_GE(a.GetQueue()->GetFrameLength(v), 2 * a.Kernels().GetHalfLength(i) + 1) << i;
  }
  // Without, the frame spans the lowest bin's kernel at the full rate.
  ASSERT_TRUE(InitRange(a, CWaveletAnalyser::kRangeQuotient, 48, 50, 7000));
  EXPECT_EQ(a.GetQueue()->GetFrameLength(0), 2 * static_cast<int>(3 * 5.0 / 50 * kRate) + 1);
}

}  // namespace
