/*
 * Runs the XCORR and FFTFILTER1 atoms in a harness: inputs are fed, Prepare fixes their lengths,
 * then cycles run and Y or the error text is compared. XCORR is held against literal vectors.
 * FFTFILTER1 is held against FilterDirectly, which sums the same overlap-added frames in the time
 * domain, and against the power of a passed and a stopped tone. A length that changes in a later
 * cycle has to end the run with an error naming the input.
 */
#include <cmath>
#include <numbers>

#include "atoms/spectral/frame_atoms_test_support.h"

namespace {

using Vector = std::vector<double>;

using CorrelationFilterAtoms = SpectralAtoms;

// Y has nA + nB - 1 values, and Y[i] sums A[n + i - (nB - 1)] B[n] over n, so lag 0 sits at index
// nB - 1. For A = {1, 2, 3} and B = {1, -1}, Y[1] is 1 - 2 = -1.
TEST_F(CorrelationFilterAtoms, XcorrCorrelatesAtEveryLag) {
  struct SCase {
    Vector m_a, m_b;  // no B: A with itself
    Vector m_y;
  } const cases[] = {
      {{1, 2, 3}, {}, {3, 8, 14, 8, 3}},
      {{1, 2}, {1, 0, 0}, {0, 0, 1, 2}},
      {{1, 2, 3}, {1, -1}, {-1, -1, -1, 3}},
      {{4}, {}, {16}},
  };
  for (const SCase& c : cases) {
    CAtomHarness h(L"XCORR");
    FeedVector(h, L"A", c.m_a);
    if (!c.m_b.empty()) FeedVector(h, L"B", c.m_b);
    ASSERT_TRUE(h.Prepare());
    ASSERT_TRUE(h.RunSteady(2));
    // The comparison is exact: the expected values are small integers, so even a rounding error in
    // the last digit fails.
    EXPECT_EQ(ValuesOf(h.Output(L"Y")), c.m_y);
  }
}

TEST_F(CorrelationFilterAtoms, XcorrRefusesANonVectorAndChangedLengths) {
  CAtomHarness scalar(L"XCORR");
  scalar.Feed(L"A").SetScalar(1.0);
  EXPECT_FALSE(scalar.Prepare());
  EXPECT_EQ(scalar.Error(), L"atom XCORR, A is no vector");

  for (const wchar_t* pszChanging : {L"A", L"B"}) {
    CAtomHarness h(L"XCORR");
    FeedVector(h, L"A", Vector{1, 2});
    FeedVector(h, L"B", Vector{1, 2, 3});
    ASSERT_TRUE(h.Prepare());
    EXPECT_EQ(h.Run(2, [&](int n) {
      // Four values differ from both prepared lengths, 2 and 3, so one vector serves for either
      // input.
      if (n == 1) FeedVector(h, pszChanging, Vector{1, 2, 3, 4});
    }),
              1);
    EXPECT_EQ(h.Error(), L"atom XCORR, " + std::wstring(pszChanging) + L" has changed its length");
  }
}

// FFTFILTER1 as its definition reads, convolving directly: each frame of N
// points (filled as the atom fills it) circularly convolved with the
// impulse response of the gains, the halves overlap-added. Bin k of N takes
// H at k L/N, linearly interpolated, so that H spans 0 .. SR/2.
Vector FilterDirectly(const std::vector<Vector>& blocks, const Vector& h, bool bHalf) {
  const size_t nL = blocks[0].size(), nN = bHalf ? nL : 2 * nL;
  Vector gains(nN / 2 + 1), response(nN), window(nL), previous(nL, 0.0), overlap(nN / 2, 0.0), y;
  for (size_t k = 0; k < gains.size(); ++k) {
    // Without overlap N is 2L, so bin 3 falls at 1.5, halfway between H[1] and H[2]; with half
    // overlap each bin meets a value of H. The last bin lands on H[L/2], which has no right
    // neighbour, hence the check on j + 1.
    const double at = static_cast<double>(k * nL) / static_cast<double>(nN);
    const auto j = static_cast<size_t>(at);
    gains[k] = j + 1 < h.size() ? h[j] + (at - j) * (h[j + 1] - h[j]) : h[j];
  }
  for (size_t t = 0; t < nN; ++t) {
    // Inverse transform of a real, symmetric spectrum: bins 0 and N/2 occur once, the others as
    // mirrored pairs, hence their factor 2. At bin N/2 the cosine is just the alternating sign.
    double sum = gains[0] + gains[nN / 2] * (t % 2 ? -1 : 1);
    for (size_t k = 1; k < nN / 2; ++k) sum += 2 * gains[k] * std::cos(2 * std::numbers::pi * static_cast<double>(k * t) / nN);
    response[t] = sum / nN;
  }
  for (size_t n = 0; n < nL; ++n) window[n] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / (nL - 1));
  for (size_t b = 0; b < blocks.size(); ++b) {
    Vector frame(nN, 0.0);
    if (!bHalf) {
      // The block sits in the middle with L/2 zeros on either side, which delays the output by
      // L/2.
      std::copy(blocks[b].begin(), blocks[b].end(), frame.begin() + nL / 2);
    } else {
      for (size_t n = 0; n < nL; ++n) frame[n] = b == 0 ? blocks[0][n] : n < nL / 2 ? previous[nL / 2 + n] : blocks[b][n - nL / 2];
      // Saved before the window is applied, since the next frame windows this half anew at its own
      // position.
      previous = frame;
      for (size_t n = 0; n < nL; ++n) frame[n] *= window[n];
    }
    Vector filtered(nN, 0.0);
    for (size_t n = 0; n < nN; ++n)
      for (size_t m = 0; m < nN; ++m) filtered[n] += frame[m] * response[(n + nN - m) % nN];
    // Each block yields N/2 samples: L without overlap, L/2 with it. The upper half waits for the
    // next frame.
    for (size_t n = 0; n < nN / 2; ++n) {
      y.push_back(overlap[n] + filtered[n]);
      overlap[n] = filtered[nN / 2 + n];
    }
  }
  return y;
}

TEST_F(CorrelationFilterAtoms, FftFilterEqualsDirectConvolutionInBothModes) {
  constexpr size_t kL = 32, kBlocks = 5;
  std::vector<Vector> blocks(kBlocks, Vector(kL));
  for (size_t b = 0; b < kBlocks; ++b)
    for (size_t n = 0; n < kL; ++n) blocks[b][n] = std::sin(0.9 * (b * kL + n)) + 0.3 * std::cos(0.05 * (b * kL + n) * (b * kL + n));
  Vector ones(kL / 2 + 1, 1.0), lowPass(kL / 2 + 1), tilt(kL / 2 + 1);
  for (size_t j = 0; j <= kL / 2; ++j) {
    lowPass[j] = j <= kL / 8 ? 1.0 : 0.0;
    // Falls from 1 at j = 0 to 0.2 at L/2 along a curve, so the interpolated bins between the
    // values of H matter here.
    tilt[j] = 1.0 - 0.8 * std::sqrt(j / (kL / 2.0));
  }
  const std::pair<const char*, const Vector*> responses[] = {{"ones", &ones}, {"low pass", &lowPass}, {"tilt", &tilt}};
  for (const bool bHalf : {false, true}) {
    for (const auto& [pszName, pH] : responses) {
      SCOPED_TRACE(std::string(bHalf ? "half overlap, " : "no overlap, ") + pszName);
      CAtomHarness h(L"FFTFILTER1");
      FeedVector(h, L"X", blocks[0]);
      FeedVector(h, L"H", *pH);
      h.SetConstant(L"TYP", std::wstring(bHalf ? L"HalfOverlap" : L"NoOverlap"));
      ASSERT_TRUE(h.Prepare());
      Vector y;
      ASSERT_TRUE(h.RunSteady(static_cast<int>(kBlocks), [&](int n) {
        // Y still holds the block of cycle n - 1 at this point; cycle 0 has none before it, and
        // the last block is fetched after the run.
        if (n > 0) {
          const Vector out = ValuesOf(h.Output(L"Y"));
          y.insert(y.end(), out.begin(), out.end());
        }
        FeedVector(h, L"X", blocks[static_cast<size_t>(n)]);
      }));
      const Vector last = ValuesOf(h.Output(L"Y"));
      y.insert(y.end(), last.begin(), last.end());
      const Vector want = FilterDirectly(blocks, *pH, bHalf);
      ASSERT_EQ(y.size(), want.size());
      for (size_t n = 0; n < y.size(); ++n) ASSERT_NEAR(y[n], want[n], 1e-12) << "sample " << n;
    }
  }
}

TEST_F(CorrelationFilterAtoms, FftFilterWithoutOverlapAppliesHUpToHalfTheSamplingRate) {
  // H passes 0 .. SR/8 and stops the rest; a tone at 3/8 SR is stopped, one
  // at 1/16 SR passes, both after the first blocks, delayed by L/2.
  constexpr size_t kL = 64;
  Vector h(kL / 2 + 1, 0.0);
  // H[j] belongs to the frequency j/L SR, so j = 8 of L = 64 is SR/8.
  for (size_t j = 0; j <= kL / 8; ++j) h[j] = 1.0;
  for (const double frequency : {3.0 / 8, 1.0 / 16}) {
    CAtomHarness filter(L"FFTFILTER1");
    FeedVector(filter, L"X", Vector(kL, 0.0));
    FeedVector(filter, L"H", h);
    ASSERT_TRUE(filter.Prepare());
    double power = 0.0;
    int nBlock = 0;
    filter.Run(8, [&](int n) {
      Vector x(kL);
      for (size_t i = 0; i < kL; ++i) x[i] = std::sin(2 * std::numbers::pi * frequency * static_cast<double>(n * kL + i));
      FeedVector(filter, L"X", x);
      nBlock = n;
    });
    // Mean square of the last block alone, when the start has died away. A unit sine at SR/16
    // fills 64 samples with four whole periods and gives 0.5.
    for (double v : ValuesOf(filter.Output(L"Y"))) power += v * v / kL;
    EXPECT_EQ(nBlock, 7);
    if (frequency > 0.25) EXPECT_LT(power, 1e-4) << frequency;
    else EXPECT_NEAR(power, 0.5, 0.05) << frequency;
  }
}

TEST_F(CorrelationFilterAtoms, FftFilterRefusals) {
  // H must have L/2 + 1 values, 17 for an X of 32.
  struct SCase {
    size_t m_nX, m_nH;
    const wchar_t* m_pszType;
    const wchar_t* m_pszError;
  } const cases[] = {
      {24, 13, L"NoOverlap", L"atom FFTFILTER1, X is no vector of a power of two from 16 to 16777216 values"},
      {8, 5, L"NoOverlap", L"atom FFTFILTER1, X is no vector of a power of two from 16 to 16777216 values"},
      {32, 16, L"NoOverlap", L"atom FFTFILTER1, H is no vector of 17 values"},
      {32, 17, L"Quarter", L"atom FFTFILTER1, TYP is none of NoOverlap/HalfOverlap: Quarter"},
  };
  for (const SCase& c : cases) {
    CAtomHarness h(L"FFTFILTER1");
    FeedVector(h, L"X", Vector(c.m_nX, 0.0));
    FeedVector(h, L"H", Vector(c.m_nH, 1.0));
    h.SetConstant(L"TYP", std::wstring(c.m_pszType));
    EXPECT_FALSE(h.Prepare());
    EXPECT_EQ(h.Error(), c.m_pszError);
  }
  for (const wchar_t* pszChanging : {L"X", L"H"}) {
    CAtomHarness h(L"FFTFILTER1");
    FeedVector(h, L"X", Vector(32, 0.0));
    FeedVector(h, L"H", Vector(17, 1.0));
    ASSERT_TRUE(h.Prepare());
    EXPECT_EQ(h.Run(2, [&](int n) {
      // As an X, 16 values would be a valid length by themselves; the refusal comes only from the
      // difference to the prepared 32.
      if (n == 1) FeedVector(h, pszChanging, Vector(16, 0.0));
    }),
              1);
    EXPECT_EQ(h.Error(), L"atom FFTFILTER1, " + std::wstring(pszChanging) + L" has changed its length");
  }
}

}  // namespace
