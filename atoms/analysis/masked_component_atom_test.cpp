/*
 * Checks the IRRECKEL atom, which zeroes the bins of a power spectrum that do not rise above a
 * masking threshold. Atom puts a spectrum, the rate and the mode on a harness, and DirectThreshold
 * works out the expected threshold for the level mode by plain sums. The energy and bins modes
 * have no such reference and are judged by what they keep in Y. Constants are set before Prepare,
 * and outputs are read after a run.
 */
#include <cmath>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms_test_support.h"
#include "dsp/numeric/bark_scale.h"

namespace masked_component_atom_test {

class MaskedComponents : public AnalysisAtoms {};

// With N = 64 the bins lie 125 Hz apart, and bin 32, the last, falls on 4000 Hz.
constexpr double kRate = 8000.0;

// A half power spectrum of 33 bins (N = 64): peaks over a low floor.
std::vector<double> Spectrum() {
  // The floor stays between 0.5e-4 and 1.5e-4, so the five peaks stand far above it and the level
  // mode has bins both to keep and to remove.
  std::vector<double> x(33);
  for (size_t i = 0; i < x.size(); ++i) x[i] = 1e-4 * (1.0 + 0.5 * std::sin(static_cast<double>(i)));
  x[4] = 1.0;
  x[5] = 0.3;
  x[12] = 0.5;
  x[20] = 0.05;
  x[28] = 0.8;
  return x;
}

CAtomHarness Atom(const std::vector<double>& x, const wchar_t* pszMode = L"Level") {
  CAtomHarness h(L"IRRECKEL");
  FeedVector(h, L"X", x);
  h.SetConstant(L"SR", kRate);
  h.SetConstant(L"MODE", std::wstring(pszMode));
  return h;
}

// The threshold straight from its definition: each bin on the Bark grid of
// NB = 128 points (fine enough for 33 bins at 8 kHz), a circular
// convolution of length 256 with the normalised two-slope kernel, back to
// the bins with the "backward" weight 100 / CB, divided by 10^((PAR - 1) / 10).
std::vector<double> DirectThreshold(const std::vector<double>& x, double par) {
  constexpr int nb = 128, n2 = 256;
  const double l = 27, u = 24, t = 0.3, df = kRate / 64;
  const double dz = HzToBark(kRate / 2) / nb;
  // The kernel in dB is c0 + a y - b sqrt(y^2 + t) with y = d + x0. The shift x0 and the offset c0
  // put its maximum at d = 0 with 0 dB. Far from there it falls by b - a = u = 24 dB per Bark
  // upwards and a + b = l = 27 dB per Bark downwards.
  const double c0 = std::sqrt(l * u * t), a = (l - u) / 2, x0 = a * std::sqrt(t / (l * u)), b = (l + u) / 2;
  std::vector<double> kernel(n2), grid(n2), spread(n2);
  double sum = 0;
  // Starts at 1, so kernel[0] stays 0 and a bin adds nothing to its own threshold. Indices from
  // 128 up stand for negative distances: k = 255 is one grid step down.
  for (int k = 1; k < n2; ++k) {
    const double d = (k < nb ? k : k - n2) * dz;
    kernel[static_cast<size_t>(k)] = std::pow(10.0, (c0 + a * (d + x0) - b * std::sqrt((d + x0) * (d + x0) + t)) / 10);
    sum += kernel[static_cast<size_t>(k)];
  }
  for (double& v : kernel) v *= n2 / (120 * (2 * sum + 1));
  std::vector<int> map(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    // Rounds to the nearest grid point. The value is assigned, not added, so the result holds only
    // while no two bins share a point.
    map[i] = static_cast<int>(std::floor(HzToBark(static_cast<double>(i) * df) / dz + 0.5));
    grid[static_cast<size_t>(map[i])] = x[i];
  }
  // The bins fill only the lower part of the 256 points, and the zeros above keep the two ends of
  // the spectrum from wrapping onto each other.
  for (int j = 0; j < n2; ++j)
    for (int k = 0; k < n2; ++k) spread[static_cast<size_t>(j)] += grid[static_cast<size_t>(k)] * kernel[static_cast<size_t>((j - k + n2) % n2)];
  std::vector<double> m(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    const double f = static_cast<double>(i) * df;
    // The critical bandwidth in Hz: 100 at f = 0, where the weight is 1, and about 162 at 1000 Hz,
    // where the weight is about 0.62.
    const double band = 25 + 75 * std::pow(1 + 1.4e-6 * f * f, 0.69);
    // A larger par lowers the threshold: par = 0 multiplies it by about 1.26, par = 6 divides it
    // by about 3.16.
    m[i] = spread[static_cast<size_t>(map[i])] * 100 / band / std::pow(10.0, (par - 1) / 10);
  }
  return m;
}

TEST_F(MaskedComponents, AcceptsHalfSpectraOfPowersOfTwo) {
  struct SCase {
    size_t nBins;
    double rate;
    bool bAccepted;
  };
  // A length passes when it is a power of two plus one, from 2 = 1 + 1 to 257 = 256 + 1, and its
  // neighbours 256 and 258 do not. The rate must be at least 5000.
  for (const SCase& c : {SCase{257, 8000, true}, SCase{256, 8000, false}, SCase{258, 8000, false},
                         SCase{2, 8000, true}, SCase{1, 8000, false}, SCase{257, 4999, false}, SCase{257, 5000, true}}) {
    CAtomHarness h(L"IRRECKEL");
    FeedVector(h, L"X", std::vector<double>(c.nBins, 1.0));
    h.SetConstant(L"SR", c.rate);
    h.SetConstant(L"NB", 1.0);  // refined until the bins fall apart
    EXPECT_EQ(h.Prepare(), c.bAccepted) << c.nBins << " " << c.rate;
    if (c.bAccepted) {
      EXPECT_EQ(h.Run(1), 1);
      EXPECT_EQ(ValuesOf(h.Output(L"Y")).size(), c.nBins);
    }
  }
  struct SRefusal {
    const wchar_t* pszInput;
    double value;
  };
  // One input at a time is spoiled on an otherwise valid atom. The mode is E because PAR is a
  // fraction there and 1.0 is refused, while the level mode below runs with 6.
  for (const SRefusal& r : {SRefusal{L"L", 0}, SRefusal{L"U", -1}, SRefusal{L"T", -0.1}, SRefusal{L"NB", 0.5},
                            SRefusal{L"RHT", 1.5}, SRefusal{L"PAR", 1.0}}) {
    CAtomHarness h = Atom(Spectrum(), L"E");
    h.SetConstant(r.pszInput, r.value);
    EXPECT_FALSE(h.Prepare()) << testing::PrintToString(std::wstring(r.pszInput));
  }
}

TEST_F(MaskedComponents, LevelModeMatchesADirectConvolution) {
  const std::vector<double> x = Spectrum();
  for (double par : {0.0, 6.0}) {
    CAtomHarness h = Atom(x, L"l");
    // The same grid as in DirectThreshold; another NB would give other thresholds.
    h.SetConstant(L"NB", 128.0);
    h.SetConstant(L"PAR", par);
    ASSERT_TRUE(h.Prepare());
    ASSERT_TRUE(h.RunSteady(3));
    const std::vector<double> want = DirectThreshold(x, par);
    const std::vector<double> m = ValuesOf(h.Output(L"M"));
    ASSERT_EQ(m.size(), want.size());
    size_t nRemoved = 0;
    for (size_t i = 0; i < m.size(); ++i) {
      EXPECT_NEAR(m[i], want[i], 1e-9 * want[i] + 1e-15) << i;
      // Written as a negated comparison so that a bin equal to its threshold counts as removed, as
      // in the check of Y below.
      nRemoved += !(want[i] < x[i]);
      EXPECT_EQ(ValuesOf(h.Output(L"Y"))[i], want[i] < x[i] ? x[i] : 0.0) << i;
    }
    // Both branches must occur, or the comparison of Y would prove little.
    EXPECT_GT(nRemoved, 0u);
    EXPECT_LT(nRemoved, x.size());
    // In this mode MC is the fraction of bins removed. The input does not change between cycles,
    // so the running mean MA equals it.
    EXPECT_DOUBLE_EQ(h.Output(L"MC").GetScalar(), static_cast<double>(nRemoved) / 33.0);
    EXPECT_DOUBLE_EQ(h.Output(L"MA").GetScalar(), static_cast<double>(nRemoved) / 33.0);
  }
}

TEST_F(MaskedComponents, EnergyModeKeepsTheFractionAsked) {
  // Fine enough that a shift can keep any fraction to within 0.5 percent.
  std::vector<double> x(1025);
  for (size_t i = 0; i < x.size(); ++i) x[i] = (1.0 + 0.5 * std::sin(1.3 * static_cast<double>(i))) / (1.0 + static_cast<double>(i) / 50.0);
  double total = 0;
  for (double v : x) total += v;
  for (double par : {0.5, 0.9}) {
    CAtomHarness h = Atom(x, L"E");
    h.SetConstant(L"PAR", par);
    ASSERT_TRUE(h.Prepare());
    ASSERT_EQ(h.Run(1), 1);
    // The kept bins pass through unchanged, so their sum over the total is the fraction of energy
    // retained.
    double kept = 0;
    for (double v : ValuesOf(h.Output(L"Y"))) kept += v;
    EXPECT_NEAR(kept / total, par, 0.005 * par) << par;
    EXPECT_TRUE(std::isfinite(h.Output(L"MC").GetScalar()));
  }
}

TEST_F(MaskedComponents, BinsModeThatCannotReachItsFractionEnds) {
  // Four non-zero bins of 33 can never make half of them.
  std::vector<double> x(33, 0.0);
  x[3] = x[9] = x[17] = x[25] = 1.0;
  CAtomHarness h = Atom(x, L"B");
  ASSERT_TRUE(h.Prepare());
  ASSERT_EQ(h.Run(1), 1);
  // In this mode MC gives the shift applied to the threshold, not a fraction.
  const double shift = h.Output(L"MC").GetScalar();
  EXPECT_TRUE(std::isfinite(shift));
  EXPECT_LT(shift, -100.0);  // lowered as far as the search goes
  EXPECT_EQ(ValuesOf(h.Output(L"Y")), x);

  // With nothing to keep, the shift stays at 0 instead of running to the end of the search.
  CAtomHarness zero = Atom(std::vector<double>(33, 0.0), L"B");
  ASSERT_TRUE(zero.Prepare());
  ASSERT_EQ(zero.Run(1), 1);
  EXPECT_EQ(zero.Output(L"MC").GetScalar(), 0.0);
  EXPECT_EQ(ValuesOf(zero.Output(L"Y")), std::vector<double>(33, 0.0));
}

TEST_F(MaskedComponents, RunningMeanAndChangedLength) {
  const std::vector<double> x = Spectrum();
  CAtomHarness h = Atom(x, L"Level");
  ASSERT_TRUE(h.Prepare());
  double sum = 0.0;
  for (int n = 0; n < 3; ++n) {
    std::vector<double> thinned = x;
    // Zeroes each second, third and then fourth bin, so the three cycles get different spectra and
    // MA has to average them.
    for (size_t i = 0; i < thinned.size(); i += static_cast<size_t>(n + 2)) thinned[i] = 0.0;
    FeedVector(h, L"X", thinned);
    ASSERT_EQ(h.Run(1), 1);
    sum += h.Output(L"MC").GetScalar();
  }
  EXPECT_DOUBLE_EQ(h.Output(L"MA").GetScalar(), sum / 3.0);
  // 17 is itself a power of two plus one, so it is the change from 33 that fails the cycle, not
  // the length.
  FeedVector(h, L"X", std::vector<double>(17, 1.0));
  EXPECT_EQ(h.Run(1), 0);
  EXPECT_EQ(h.Error(), L"atom IRRECKEL, X has changed its length");
}

}  // namespace
