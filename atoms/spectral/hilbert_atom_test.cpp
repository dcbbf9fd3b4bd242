/*
 * Checks the HILBERT atom against results reached by other means: a known sine, a naive DFT, and
 * the ideal filter taps. Transform runs the atom on one frame and returns its output, which the
 * tests compare within tolerances fitting the method. The last test covers refusals at preparation
 * and a frame whose length changes between cycles.
 */
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "atoms/spectral/spectral_atoms_test_support.h"
#include "dsp/kit/window_functions.h"

namespace {

using HilbertAtom = SpectralAtoms;

// With a whole number of periods the frame repeats seamlessly, so the FFT result is a pure sine
// without edge effects.
std::vector<double> Cosine(size_t n, double periods, double amplitude) {
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = amplitude * std::cos(2 * std::numbers::pi * periods * static_cast<double>(i) / n);
  return x;
}

// The Hilbert transform through a naive DFT of the frame padded to nFft
// points: positive bins turned by -90 degrees, bin 0 and the Nyquist bin
// cleared, transformed back.
std::vector<double> HilbertByDft(const std::vector<double>& x, size_t nFft) {
  // Samples past the end of x are zeros and simply left out of the sum. Reducing j * k modulo nFft
  // keeps the angle within one turn, which preserves the precision of the sine and cosine.
  std::vector<std::complex<double>> spectrum(nFft);
  for (size_t k = 0; k < nFft; ++k)
    for (size_t j = 0; j < x.size(); ++j) spectrum[k] += x[j] * std::polar(1.0, -2 * std::numbers::pi * double(j * k % nFft) / nFft);
  for (size_t k = 0; k < nFft; ++k) {
    // For 128 points, bins 1 to 63 are multiplied by -i and bins 65 to 127, the negative
    // frequencies, by +i; bins 0 and 64 become 0. The mirrored signs keep the result real.
    const double sign = k == 0 || 2 * k == nFft ? 0.0 : 2 * k < nFft ? -1.0 : 1.0;
    spectrum[k] *= std::complex<double>(0.0, sign);
  }
  std::vector<double> h(x.size());
  for (size_t j = 0; j < x.size(); ++j)
    for (size_t k = 0; k < nFft; ++k)
      h[j] += (spectrum[k] * std::polar(1.0, 2 * std::numbers::pi * double(j * k % nFft) / nFft)).real() / nFft;
  return h;
}

std::vector<double> Transform(const std::vector<double>& x, const std::wstring& method, const std::wstring& format,
                              double taps = 31) {
  CAtomHarness h(L"HILBERT");
  FeedVector(h, L"X", x);
  h.SetConstant(L"TYP", method);
  h.SetConstant(L"FMT", format);
  h.SetConstant(L"NFIR", taps);
  // EXPECT is used because ASSERT would need a function returning void.
  EXPECT_TRUE(h.Prepare()) << h.Error();
  EXPECT_TRUE(h.RunSteady(3));
  return ValuesOf(h.Output(L"Y"));
}

TEST_F(HilbertAtom, FftTurnsACosineIntoASine) {
  const std::vector<double> x = Cosine(64, 8, 1.5);
  std::vector<double> sine(64);
  for (size_t i = 0; i < 64; ++i) sine[i] = 1.5 * std::sin(2 * std::numbers::pi * 8 * static_cast<double>(i) / 64);
  EXPECT_LE(MaxDifference(Transform(x, L"FFT", L"Signal"), sine), 1e-12);
  // Shortened words select the method and format. The envelope is constant, as the squares of the
  // cosine and sine add up to 1.5 squared.
  EXPECT_LE(MaxDifference(Transform(x, L"f", L"E"), std::vector<double>(64, 1.5)), 1e-12);
}

TEST_F(HilbertAtom, FftPadsTheFrameToAPowerOfTwo) {
  std::vector<double> x(100);
  for (size_t i = 0; i < x.size(); ++i) x[i] = std::sin(0.3 * i) + 0.5 * std::cos(1.1 * i) + (i % 7 == 0 ? 1.0 : 0.0);
  EXPECT_LE(MaxDifference(Transform(x, L"FFT", L"Signal"), HilbertByDft(x, 128)), 1e-12);
  // A single sample needs only a transform of one point, whose bin 0 is cleared: the envelope is
  // sqrt(4 + 0) = 2 exactly.
  EXPECT_LE(MaxDifference(Transform({2.0}, L"FFT", L"Envelope"), {2.0}), 0.0);
}

// An impulse in the middle of the frame shows the taps: 2 / (pi m) at the
// odd offsets m up to half the filter, times the window.
TEST_F(HilbertAtom, FirTapsAreTheWindowedIdealResponse) {
  struct SCase {
    const wchar_t* m_pszMethod;
    double m_taps;
    int m_length;  // after making it odd
  };
  // An even length grows by one: 30 gives 2 * 15 + 1 = 31 and 4 gives 5.
  for (const SCase& c : {SCase{L"FIRRectangle", 31, 31}, SCase{L"FIRR", 30, 31}, SCase{L"FIRBlackman", 4, 5},
                         SCase{L"FIRBlackman", 31, 31}}) {
    std::vector<double> window(static_cast<size_t>(c.m_length), 1.0);
    if (std::wstring(c.m_pszMethod) == L"FIRBlackman") MakeWindow(kWindowBlackman, 0, window.data(), c.m_length, 0);
    std::vector<double> impulse(64, 0.0);
    // The longest filter reaches 15 samples to each side, from 17 to 47, so the frame cuts off no
    // tap.
    impulse[32] = 1.0;
    std::vector<double> want(64, 0.0);
    const int half = c.m_length / 2;
    // The atom stores -2 / (pi m) but sums without reversing the taps, so the impulse shows them
    // mirrored, with a plus sign: sample 33 is 2 / pi times the window.
    for (int m = -half; m <= half; ++m)
      if (m % 2 != 0) want[static_cast<size_t>(32 + m)] = 2 / (std::numbers::pi * m) * window[static_cast<size_t>(half + m)];
    EXPECT_LE(MaxDifference(Transform(impulse, c.m_pszMethod, L"Signal", c.m_taps), want), 1e-15)
        << testing::PrintToString(std::wstring(c.m_pszMethod)) << " " << c.m_taps;
  }
}

TEST_F(HilbertAtom, FirGivesTheSineOfTheFftAwayFromTheEdges) {
  const std::vector<double> x = Cosine(128, 24, 1.0);
  const std::vector<double> byFft = Transform(x, L"FFT", L"Signal");
  for (const wchar_t* pszMethod : {L"FIRRectangle", L"FIRBlackman"}) {
    const std::vector<double> byFir = Transform(x, pszMethod, L"Signal", 63);
    const std::vector<double> envelope = Transform(x, pszMethod, L"Envelope", 63);
    // 63 taps reach 31 samples to each side, so from 32 to 95 the filter stays within samples 1 to
    // 126 and sees no padding zeros. The tolerance covers the ripple of a finite filter.
    for (size_t i = 32; i < 96; ++i) {
      EXPECT_NEAR(byFir[i], byFft[i], 0.03) << i;
      EXPECT_NEAR(envelope[i], 1.0, 0.03) << i;
    }
  }
}

TEST_F(HilbertAtom, RefusalsAndALengthThatChanges) {
  CAtomHarness method(L"HILBERT");
  FeedVector(method, L"X", {1, 2});
  method.SetConstant(L"TYP", std::wstring(L"IIR"));
  EXPECT_FALSE(method.Prepare());
  EXPECT_EQ(method.Error(), L"atom HILBERT, TYP is none of FFT/FIRRectangle/FIRBlackman: IIR");
  CAtomHarness taps(L"HILBERT");
  FeedVector(taps, L"X", {1, 2});
  taps.SetConstant(L"TYP", std::wstring(L"FIRB"));
  taps.SetConstant(L"NFIR", 1.0);
  EXPECT_FALSE(taps.Prepare());
  EXPECT_EQ(taps.Error(), L"atom HILBERT, NFIR out of range 2 to 65536");
  CAtomHarness scalar(L"HILBERT");
  scalar.Feed(L"X").SetScalar(1.0);
  EXPECT_FALSE(scalar.Prepare());
  EXPECT_EQ(scalar.Error(), L"atom HILBERT, X is no vector");

  for (const wchar_t* pszMethod : {L"FFT", L"FIRRectangle"}) {
    CAtomHarness h(L"HILBERT");
    FeedVector(h, L"X", std::vector<double>(16, 1.0));
    h.SetConstant(L"TYP", std::wstring(pszMethod));
    ASSERT_TRUE(h.Prepare());
    // Setup sizes the buffers for 16 samples: with the default 31 taps the FIR one holds 46, too
    // few for 40 samples placed from index 15. The length must therefore be refused before
    // copying.
    EXPECT_EQ(h.Run(2, [&](int n) { FeedVector(h, L"X", std::vector<double>(n == 0 ? 16 : 40, 1.0)); }), 1);
    EXPECT_EQ(h.Error(), L"atom HILBERT, X has changed its length");
  }
}

}  // namespace
