/*
 * Checks the WIGNER atom against a slow, independent computation of the same slice, and pins its
 * slice sizes, silence level, frequency scale and refusals. ReferenceSlice rebuilds a slice from
 * the samples fed so far, and ExpectSlice compares it in dB with the atom's output. Inputs are
 * given before Prepare, which fixes the sizes; only then is the atom run. A harness keeps the
 * filter state between runs, so a later frame's expected slice depends on the frame before it.
 */
#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "atoms/spectral/spectral_atoms_test_support.h"

namespace {

using WignerAtom = SpectralAtoms;
using Complex = std::complex<double>;

struct SSizes {
  int m_nSmooth = 7;
  int m_nFir = 7;
  double m_nTransform = 0;  // 0: not given
};

void PrintTo(const SSizes& s, std::ostream* os) {
  *os << "NSMT " << s.m_nSmooth << " NFIR " << s.m_nFir << " NFFT " << s.m_nTransform;
}

// A single point weighs 1.0 here; the one-tap filter needs 0.08 instead, which ReferenceSlice puts
// in itself.
double Hamming(size_t k, size_t n) { return n < 2 ? 1.0 : 0.54 - 0.46 * std::cos(2 * std::numbers::pi * k / (n - 1.0)); }

Complex NaiveDftBin(const std::vector<Complex>& v, size_t k) {
  Complex sum;
  // Taking j * k modulo the length keeps the angle within one turn; the value is the same by
  // periodicity, and large products lose no precision.
  for (size_t j = 0; j < v.size(); ++j) sum += v[j] * std::polar(1.0, -2 * std::numbers::pi * double(j * k % v.size()) / v.size());
  return sum;
}

// The slice by plain loops: the samples fed before (from earlier frames)
// and the frame; the analytic signal by direct convolution, zero where the
// filter gives nothing; naive DFTs for the filter design and the slice.
std::vector<double> ReferenceSlice(const std::vector<double>& before, const std::vector<double>& frame, SSizes s) {
  const size_t n = frame.size() - (frame.size() % 2 == 0 ? 1 : 0);
  const size_t nSmooth = s.m_nSmooth - (s.m_nSmooth % 2 == 0 ? 1 : 0);
  const size_t nFir = s.m_nFir - (s.m_nFir % 2 == 0 ? 1 : 0);
  const size_t nLags = n - nFir - nSmooth + 2;
  // The largest power of two not above the transform length: 255 gives 128, 300 gives 256 and 512
  // stays 512.
  size_t m = 1;
  while (2 * m <= (s.m_nTransform > 0 ? s.m_nTransform : n)) m *= 2;

  std::vector<Complex> oneSided(m);
  for (size_t k = 0; k < m / 2; ++k) oneSided[k] = 2.0;
  oneSided[0] = oneSided[m / 2] = 1.0;
  std::vector<Complex> taps(nFir);
  const size_t centre = (nFir - 1) / 2;
  // Bin 0 belongs on the middle tap: with 7 taps, j = 3 reads bin 0 and j = 0 reads bin m - 3. The
  // added m * nFir keeps the unsigned index from wrapping below zero and drops out in the modulo.
  for (size_t j = 0; j < nFir; ++j)
    taps[j] = NaiveDftBin(oneSided, (j + m * nFir - centre) % m) / double(m) * (nFir == 1 ? 0.08 : Hamming(j, nFir));

  std::vector<double> stream = before;
  stream.insert(stream.end(), frame.begin(), frame.begin() + static_cast<ptrdiff_t>(n));
  // With NSMT 9 and NFIR 3 on 255 samples, L is 245: z has 253 places, the loop fills 247, and the
  // last 6 stay zero.
  std::vector<Complex> z(nLags + std::max(nFir, nSmooth) - 1);
  for (size_t j = 0; j < nLags + nFir - 1; ++j) {
    // The newest sample used runs from nSmooth - 1 of the frame at j = 0 to exactly n - 1 at the
    // last j. Positions before the stream's start count as zero, like the atom's fresh delay line.
    const ptrdiff_t t = static_cast<ptrdiff_t>(before.size() + nSmooth - 1 + j);
    for (size_t k = 0; k < nFir; ++k) {
      const ptrdiff_t at = t - static_cast<ptrdiff_t>(nFir - 1 - k);
      if (at >= 0) z[j] += stream[static_cast<size_t>(at)] * taps[k];
    }
  }

  const size_t c0 = (nLags - 1) / 2;
  std::vector<Complex> kernel(m);
  for (size_t sm = 0; sm < nSmooth; ++sm)
    for (size_t tau = 0; tau <= c0; ++tau)
      kernel[tau] += Hamming(sm, nSmooth) * z[c0 + sm + tau] * std::conj(z[c0 + sm - tau]);
  for (size_t tau = 0; tau <= c0; ++tau) kernel[tau] *= std::pow(Hamming(c0 + tau, nLags), 2);
  // The ascending order matters when lags overlap. With m 128 and c0 121, tau = 63 first
  // overwrites kernel[65], so tau = 65 then writes kernel[63] back unchanged: the lags up to m/2
  // win, as in the atom.
  for (size_t tau = 1; tau <= c0; ++tau) kernel[m - tau] = std::conj(kernel[tau]);
  std::vector<double> slice(m);
  for (size_t k = 0; k < m; ++k)
    slice[k] = 10 * std::log10(std::max(NaiveDftBin(kernel, k).real(), std::numeric_limits<double>::min())) +
               20 * std::log10(4.0 / n);
  return slice;
}

// The sweep climbs from 0.3 to about 1.32 radians per sample over 256 samples, below the steady
// tone at 2.1, so the slices hold both a moving and a fixed component.
std::vector<double> Chirp(size_t n, double phase) {
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = std::sin(phase + 0.002 * i * i + 0.3 * i) + 0.2 * std::cos(2.1 * i);
  return x;
}

void GiveSizes(CAtomHarness& h, SSizes s) {
  h.SetConstant(L"NSMT", s.m_nSmooth);
  h.SetConstant(L"NFIR", s.m_nFir);
  if (s.m_nTransform > 0) h.SetConstant(L"NFFT", s.m_nTransform);
}

// Levels far below the peak lose digits in the sums; compare them in dB
// where the power is within 1e-9 of the peak.
void ExpectSlice(const std::vector<double>& got, const std::vector<double>& want, const SSizes& s) {
  // The fatal assertion leaves this helper before the loop could index got past its end.
  ASSERT_EQ(got.size(), want.size()) << testing::PrintToString(s);
  const double peak = *std::max_element(want.begin(), want.end());
  for (size_t k = 0; k < want.size(); ++k)
    if (want[k] > peak - 90) {
      EXPECT_NEAR(got[k], want[k], 1e-6) << testing::PrintToString(s) << " bin " << k;
    }
}

TEST_F(WignerAtom, SlicesMatchThePlainLoops) {
  const SSizes sizes[] = {
      {},                  // n 255, L 243, m 128: the negative lags overlap the positive ones
      {7, 7, 512},         // no overlap
      {8, 2, 0},           // as 7 and 1
      {9, 3, 0},           // NSMT above NFIR: the kernel reads past the filtered places
      {15, 1, 300},
      {1, 5, 0},
  };
  for (const SSizes& s : sizes) {
    CAtomHarness h(L"WIGNER");
    const std::vector<double> first = Chirp(256, 0.0), second = Chirp(256, 1.0);
    FeedVector(h, L"X", first);
    GiveSizes(h, s);
    ASSERT_TRUE(h.Prepare()) << h.Error();
    ASSERT_EQ(h.Run(1), 1);
    ExpectSlice(ValuesOf(h.Output(L"Y")), ReferenceSlice({}, first, s), s);
    // The filter's delay line carries the first frame into the second.
    ASSERT_EQ(h.Run(1, [&](int) { FeedVector(h, L"X", second); }), 1);
    // The history lacks the first frame's last sample because 256 counts as 255: the atom never
    // filters the 256th.
    ExpectSlice(ValuesOf(h.Output(L"Y")), ReferenceSlice({first.begin(), first.end() - 1}, second, s), s);
  }
}

TEST_F(WignerAtom, SizesAndEdgeValues) {
  struct SCase {
    size_t m_nFrame;
    SSizes m_sizes;
    size_t m_nSlice;
  };
  for (const SCase& c : {SCase{256, {}, 128}, SCase{256, {7, 7, 512}, 512}, SCase{256, {7, 7, 256}, 256},
                         SCase{15, {}, 8}, SCase{1, {1, 1, 0}, 1}}) {
    CAtomHarness h(L"WIGNER");
    FeedVector(h, L"X", std::vector<double>(c.m_nFrame, 0.0));
    GiveSizes(h, c.m_sizes);
    ASSERT_TRUE(h.Prepare()) << h.Error();
    ASSERT_TRUE(h.RunSteady(3));
    const std::vector<double> y = ValuesOf(h.Output(L"Y"));
    ASSERT_EQ(y.size(), c.m_nSlice) << testing::PrintToString(c.m_sizes);
    const double n = static_cast<double>(c.m_nFrame - (c.m_nFrame % 2 == 0 ? 1 : 0));
    // Zero samples give zero power, which the atom raises to the smallest normal double before the
    // logarithm. The level is therefore finite, near -3113 dB for 255 samples, and the same in
    // each bin.
    const double silence = 10 * std::log10(std::numeric_limits<double>::min()) + 20 * std::log10(4 / n);
    for (double v : y) EXPECT_DOUBLE_EQ(v, silence);
  }
}

TEST_F(WignerAtom, ASineShowsAtTwiceItsFrequency) {
  std::vector<double> x(256);
  for (size_t i = 0; i < x.size(); ++i) x[i] = std::cos(2 * std::numbers::pi * i / 8.0);
  CAtomHarness h(L"WIGNER");
  FeedVector(h, L"X", x);
  ASSERT_TRUE(h.Prepare());
  ASSERT_EQ(h.Run(2), 2);
  const std::vector<double> y = ValuesOf(h.Output(L"Y"));
  // The lag product advances by 2 tau, which doubles the phase step: 1/8 cycle per sample becomes
  // 1/4 cycle per lag, and a quarter of m = 128 is bin 32.
  EXPECT_EQ(std::max_element(y.begin(), y.end()) - y.begin(), 32);
}

TEST_F(WignerAtom, RefusalsAndALengthThatChanges) {
  struct SBad {
    size_t m_nFrame;
    SSizes m_sizes;
    const wchar_t* m_pszReason;
  };
  // NFFT 254 falls just below the 255 samples that count. Eleven samples leave 11 - 7 - 7 + 2 = -1
  // lags. The two largest int lengths check that the lag count is worked out in 64 bits, where it
  // is -4294967291.
  for (const SBad& b : {SBad{256, {7, 7, 254}, L"atom WIGNER, NFFT is below the frame length"},
                        SBad{256, {7, 7, 1e9}, L"atom WIGNER, NFFT is above 16777216"},
                        SBad{11, {7, 7, 0}, L"atom WIGNER, X is too short for NSMT and NFIR"},
                        SBad{64, {0, 7, 0}, L"atom WIGNER, NSMT out of range 1 to inf"},
                        SBad{1, {2147483647, 2147483647, 0}, L"atom WIGNER, X is too short for NSMT and NFIR"}}) {
    CAtomHarness h(L"WIGNER");
    FeedVector(h, L"X", std::vector<double>(b.m_nFrame, 1.0));
    GiveSizes(h, b.m_sizes);
    EXPECT_FALSE(h.Prepare());
    EXPECT_EQ(h.Error(), b.m_pszReason);
  }
  CAtomHarness text(L"WIGNER");
  FeedVector(text, L"X", std::vector<double>(64, 1.0));
  text.SetConstant(L"NFFT", std::wstring(L"big"));
  EXPECT_FALSE(text.Prepare());
  EXPECT_EQ(text.Error(), L"atom WIGNER, NFFT is no number");

  CAtomHarness h(L"WIGNER");
  FeedVector(h, L"X", std::vector<double>(64, 1.0));
  ASSERT_TRUE(h.Prepare());
  // Frames of 64 and 63 samples both count as 63, yet the second is refused: the comparison is on
  // the raw length of X.
  EXPECT_EQ(h.Run(2, [&](int n) { FeedVector(h, L"X", std::vector<double>(n == 0 ? 64 : 63, 1.0)); }), 1);
  EXPECT_EQ(h.Error(), L"atom WIGNER, X has changed its length");
}

}  // namespace
