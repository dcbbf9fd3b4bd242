#include <cmath>
#include <optional>

#include "atoms/spectral/frame_atoms_test_support.h"

namespace {

using Vector = std::vector<double>;
using NoiseGateAtom = SpectralAtoms;

// The gate as its definition reads, over the bins first to last of each band.
class CGateModel {
 public:
  CGateModel(size_t nBins, size_t s1, size_t s2, size_t n1, size_t n2) : m_s(nBins, 0.0), m_signal{s1, s2}, m_noise{n1, n2} {}
  Vector Step(const Vector& x, double k, double o, double r) {
    for (size_t i = 0; i < x.size(); ++i) m_s[i] = (1 - k) * m_s[i] + k * x[i];
    const auto [ms, vs] = Statistics(m_signal);
    const auto [mn, vn] = Statistics(m_noise);
    const double b = std::pow(10, r / 20);
    const double c = vs > 0 && vn < vs ? b * vn / vs : b;
    const double t = (std::pow(10, o / 20) + c) * mn;
    Vector y(x.size(), 0.0);
    if (t > 0)
      for (size_t i = 0; i < x.size(); ++i) y[i] = x[i] * std::min(1.0, m_s[i] / t);
    return y;
  }

 private:
  std::pair<double, double> Statistics(std::pair<size_t, size_t> band) const {
    double sum = 0, squares = 0;
    for (size_t i = band.first; i <= band.second; ++i) sum += m_s[i], squares += m_s[i] * m_s[i];
    const double n = static_cast<double>(band.second - band.first + 1), mean = sum / n;
    return {mean, squares / n - mean * mean};
  }
  Vector m_s;
  std::pair<size_t, size_t> m_signal, m_noise;
};

Vector Spectrum(size_t nBins, int nCycle) {
  Vector x(nBins);
  for (size_t i = 0; i < nBins; ++i) x[i] = 1.0 + 0.5 * std::sin(0.37 * i * (nCycle + 1)) + (i > 20 && i < 60 ? 8.0 : 0.0);
  return x;
}

TEST_F(NoiseGateAtom, GatesAsDefinedWithTheDefaultBands) {
  // 257 bins at 16 kHz: the signal band is bins 10 to 117, the noise band
  // 138 to 245. K, O and R change from cycle to cycle; a K outside 0 to 1
  // stops short of the ends, one that is no scalar is the default.
  struct SCycle {
    std::optional<double> m_k, m_o, m_r;
    double m_kUsed, m_oUsed, m_rUsed;
  } const cycles[] = {{{}, {}, {}, std::sqrt(0.5), 18, 12},
                      {0.3, 6, 3, 0.3, 6, 3},
                      {1.0, 0, 0, 1.0, 0, 0},
                      {2.0, {}, -6, 0.9999, 18, -6},
                      {-1.0, 10, {}, 0.0001, 10, 12}};
  CGateModel model(257, 10, 117, 138, 245);
  CAtomHarness h(L"DENOISE1");
  FeedVector(h, L"X", Spectrum(257, 0));
  h.SetConstant(L"SR", 16000.0);
  ASSERT_TRUE(h.Prepare());
  for (int n = 0; n < static_cast<int>(std::size(cycles)); ++n) {
    const SCycle& c = cycles[n];
    ASSERT_EQ(h.Run(1, [&](int) {
      FeedVector(h, L"X", Spectrum(257, n));
      if (c.m_k) h.Feed(L"K").SetScalar(*c.m_k);
      else h.Feed(L"K").SetString(L"default");
      if (c.m_o) h.Feed(L"O").SetScalar(*c.m_o);
      else FeedVector(h, L"O", Vector{1.0, 2.0});
      if (c.m_r) h.Feed(L"R").SetScalar(*c.m_r);
      else h.Feed(L"R").SetString(L"default");
    }),
              1);
    const Vector want = model.Step(Spectrum(257, n), c.m_kUsed, c.m_oUsed, c.m_rUsed);
    const Vector got = ValuesOf(h.Output(L"Y"));
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], want[i], 1e-12 * (1 + std::fabs(want[i]))) << n << " " << i;
  }
}

TEST_F(NoiseGateAtom, GainIsTheSmoothedValueOverTheThresholdAtMostOne) {
  // K 1 makes the smoothed spectrum the latest; O 0 and R -1000 make the
  // threshold the noise band's mean (1 here): 2 passes, 0.5 is halved. K 0
  // keeps the smoothed spectrum at zeros, and a silent noise band gives a
  // threshold of 0: both give zeros.
  struct SCase {
    double m_k;
    double m_noise;
    Vector m_y;
  } const cases[] = {{1.0, 1.0, {2.0, 0.25}}, {0.0, 1.0, {0.0, 0.0}}, {1.0, 0.0, {0.0, 0.0}}};
  for (const SCase& c : cases) {
    Vector x(101, c.m_noise);  // SR 1: bins 4 to 46 signal, 54 to 96 noise
    x[5] = 2.0;
    x[6] = 0.5;
    CAtomHarness h(L"DENOISE1");
    FeedVector(h, L"X", x);
    h.SetConstant(L"K", c.m_k);
    h.SetConstant(L"O", 0.0);
    h.SetConstant(L"R", -1000.0);
    ASSERT_TRUE(h.Prepare());
    ASSERT_TRUE(h.RunSteady(3));
    const Vector y = ValuesOf(h.Output(L"Y"));
    EXPECT_NEAR(y[5], c.m_y[0], 1e-12);
    EXPECT_NEAR(y[6], c.m_y[1], 1e-12);
  }
}

TEST_F(NoiseGateAtom, RefusesBadRatesBandsAndLengths) {
  struct SCase {
    const wchar_t* m_pszInput;
    std::optional<double> m_number;
    const wchar_t* m_pszText;
    const wchar_t* m_pszError;
  } const cases[] = {
      {L"SR", 0.5, nullptr, L"atom DENOISE1, SR out of range 1 to inf"},
      {L"SR", {}, L"fast", L"atom DENOISE1, SR is no number"},
      {L"S1", {}, L"low", L"atom DENOISE1, S1 is no number"},
      {L"N2", {}, nullptr, L"atom DENOISE1, N2 is no number"},  // a matrix
      {L"S2", 100.0, nullptr, L"atom DENOISE1, the signal band S1 to S2 is empty or outside the spectrum"},
      {L"N1", 8000.0, nullptr, L"atom DENOISE1, the noise band N1 to N2 is empty or outside the spectrum"},
      {L"N2", 9000.0, nullptr, L"atom DENOISE1, the noise band N1 to N2 is empty or outside the spectrum"},
  };
  for (const SCase& c : cases) {
    CAtomHarness h(L"DENOISE1");
    FeedVector(h, L"X", Vector(257, 1.0));
    if (std::wstring(c.m_pszInput) != L"SR") h.SetConstant(L"SR", 16000.0);
    if (c.m_number) h.SetConstant(c.m_pszInput, *c.m_number);
    else if (c.m_pszText) h.SetConstant(c.m_pszInput, std::wstring(c.m_pszText));
    else h.Feed(c.m_pszInput).SetMatrix(2, 2, 0.0);
    EXPECT_FALSE(h.Prepare()) << testing::PrintToString(std::wstring(c.m_pszInput));
    EXPECT_EQ(h.Error(), c.m_pszError);
  }

  CAtomHarness h(L"DENOISE1");
  FeedVector(h, L"X", Vector(257, 1.0));
  ASSERT_TRUE(h.Prepare());
  EXPECT_EQ(h.Run(2, [&](int n) {
    if (n == 1) FeedVector(h, L"X", Vector(129, 1.0));
  }),
            1);
  EXPECT_EQ(h.Error(), L"atom DENOISE1, X has changed its length");
}

}  // namespace
