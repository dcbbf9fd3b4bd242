/*
 * Tests of FFTPAR, SPECTRUM and CEPSTRUM, run through the atom harness: a test feeds vectors and
 * constants, prepares the atom, runs some cycles and reads the outputs by name. Expected values
 * come from closed forms or from plain transform sums written out here, so the fast transforms are
 * held against independent arithmetic. Refusals are compared with the full error text, which makes
 * the wording of the messages part of what is tested. The fixture registers the atoms before each
 * test and deletes the prototypes after it, so no test relies on another.
 */
#include <limits>
#include <string>
#include <tuple>

#include "atoms/spectral/spectral_atoms_test_support.h"
#include "shell/values/sp_in.h"

namespace spectrum_atoms_test {

using SpectrumAtoms = SpectralAtoms;

// For a floating type min() is the smallest positive normal value, about 2.2e-308, not the most
// negative one; taken as a power it gives about -3076.53 dB.
const double kFloorDb = 10.0 * std::log10(std::numeric_limits<double>::min());

// A repeatable, noise-like frame: the phase grows with i squared, which spreads the signal over
// many bins, and there is no random source, so every run compares the same numbers.
std::vector<double> Noise(int n) {
  std::vector<double> x(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) x[static_cast<size_t>(i)] = std::sin(1.3 * i * i + 0.7) + 0.25 * std::cos(0.41 * i);
  return x;
}

TEST_F(SpectrumAtoms, FftParGivesLengthAndBinWidth) {
  struct SCase {
    double m_x;
    double m_lfft;
    double m_df;
  } const cases[] = {{1000, 1024, 7.8125}, {1024, 1024, 7.8125}, {2, 2, 4000}, {3, 4, 2000}};
  // The frame lengths lie on and between powers of two: 1000 rounds up to 1024 while 1024 stays,
  // and 2 is the shortest length accepted.
  for (const SCase& c : cases) {
    CAtomHarness h(L"FFTPAR");
    h.SetConstant(L"X", c.m_x);
    h.SetConstant(L"SR", 8000.0);
    ASSERT_TRUE(h.Prepare());
    ASSERT_TRUE(h.RunSteady(2));
    // Exact comparison holds because the rate is divided by a power of two: 8000 / 1024 is 7.8125
    // with no rounding.
    EXPECT_EQ(h.Output(L"LFFT").GetScalar(), c.m_lfft);
    EXPECT_EQ(h.Output(L"DF").GetScalar(), c.m_df);
  }
  CAtomHarness vector(L"FFTPAR");
  // Only the length of the vector counts, so zeros will do: 5 values need a transform of 8.
  FeedVector(vector, L"X", std::vector<double>(5));
  vector.SetConstant(L"SR", 8.0);
  ASSERT_TRUE(vector.Prepare());
  // Read without running a cycle, since both outputs are written during preparation.
  EXPECT_EQ(vector.Output(L"LFFT").GetScalar(), 8.0);

  // X is checked before SR, so the second case needs a valid X to reach the message about the
  // rate.
  for (const auto& [x, rate, error] : {std::tuple{1.0, 8000.0, L"atom FFTPAR, X is no frame length of 2 to 16777216"},
                                       std::tuple{1000.0, 0.0, L"atom FFTPAR, SR is no rate above 0"}}) {
    CAtomHarness bad(L"FFTPAR");
    bad.SetConstant(L"X", x);
    bad.SetConstant(L"SR", rate);
    EXPECT_FALSE(bad.Prepare());
    EXPECT_EQ(bad.Error(), error);
  }
}

TEST_F(SpectrumAtoms, SpectrumPreparesLengthsAndReadsWords) {
  struct SCase {
    int m_n;
    const wchar_t* m_pszTrm;
    double m_lfft;  // 0: not given
    const wchar_t* m_pszTyp;
    // The transform length expected: FFT goes up to a power of two, DFT only to an even number, so
    // that bin N/2 exists.
    int m_nN;
    int m_nY;
    // For Complex, P takes the frame length (1000 here) and not the number of bins.
    int m_nP;
  } const cases[] = {
      {1000, L"FFT", 0, L"LOgarithmic", 1024, 513, 513}, {1000, L"F", 0, L"Complex", 1024, 1026, 1000},
      {1000, L"DFT", 1001, L"L", 1002, 502, 502},        {6, L"D", 0, L"lo", 6, 4, 4},
      {6, L"FFT", 9, L"RealImag", 16, 9, 9},
  };
  // Worked through: 1000 samples under FFT give N = 1024 and 513 bins, or 1026 values as re, im
  // pairs. A DFT asked for 1001 points takes 1002 and has 502 bins; an FFT asked for 9 takes 16
  // and has 9.
  for (const SCase& c : cases) {
    CAtomHarness h(L"SPECTRUM");
    FeedVector(h, L"X", std::vector<double>(static_cast<size_t>(c.m_n)));
    h.SetConstant(L"TRM", std::wstring(c.m_pszTrm));
    h.SetConstant(L"TYP", std::wstring(c.m_pszTyp));
    if (c.m_lfft > 0) h.SetConstant(L"LFFT", c.m_lfft);
    ASSERT_TRUE(h.Prepare()) << h.Error();
    EXPECT_EQ(h.Output(L"LFFT").GetScalar(), c.m_nN) << c.m_n << " " << c.m_pszTrm;
    EXPECT_EQ(h.Output(L"Y").GetRows(), c.m_nY) << c.m_n << " " << c.m_pszTrm;
    EXPECT_EQ(h.Output(L"P").GetRows(), c.m_nP) << c.m_n << " " << c.m_pszTrm;
  }
  // "L" is LInear, "lo" LOgarithmic, the number 1 Power: a unit sine on bin 2.
  for (const auto& [typ, want] : {std::pair{std::wstring(L"L"), 1.0}, std::pair{std::wstring(L"lo"), 0.0}}) {
    CAtomHarness h(L"SPECTRUM");
    FeedVector(h, L"X", Cosine(16, 2, 1.0));
    h.SetConstant(L"TYP", typ);
    ASSERT_TRUE(h.Prepare());
    ASSERT_EQ(h.Run(1), 1);
    // Amplitude 1 on a bin centre has power 1, which reads 1 as an amplitude and 10 log10(1) = 0
    // as a level, so the two words cannot be mistaken for each other.
    EXPECT_NEAR(ValuesOf(h.Output(L"Y"))[2], want, 1e-12);
  }
  CAtomHarness power(L"SPECTRUM");
  FeedVector(power, L"X", Cosine(16, 2, 2.0));
  power.SetConstant(L"TYP", 1.0);
  ASSERT_TRUE(power.Prepare());
  ASSERT_EQ(power.Run(1), 1);
  // Amplitude 2 gives power 4; read as an amplitude it would be 2, so the value shows which type
  // the number chose.
  EXPECT_NEAR(ValuesOf(power.Output(L"Y"))[2], 4.0, 1e-12);
}

TEST_F(SpectrumAtoms, SpectrumRefusesBadParameters) {
  struct SCase {
    const wchar_t* m_pszInput;
    std::wstring m_value;
    double m_number;  // used when the text is empty
    const wchar_t* m_pszError;
  } const cases[] = {
      {L"TYP", L"Q", 0, L"atom SPECTRUM, TYP is none of Complex/Power/LInear/LOgarithmic/RealImag: Q"},
      {L"TRM", L"X", 0, L"atom SPECTRUM, TRM is none of DFT/FFT: X"},
      {L"LFFT", L"", 7, L"atom SPECTRUM, LFFT out of range 8 to 16777216"},
      {L"LFFT", L"big", 0, L"atom SPECTRUM, LFFT is no number"},
      {L"LFFT", L"", 1e12, L"atom SPECTRUM, LFFT out of range 8 to 16777216"},
  };
  // The frame has 8 samples, and the message quotes that length as the lower limit, so LFFT 7 just
  // misses it. The value 1e12 is refused while still a double, before the conversion to a 32-bit
  // integer that could not hold it.
  for (const SCase& c : cases) {
    CAtomHarness h(L"SPECTRUM");
    FeedVector(h, L"X", std::vector<double>(8));
    if (c.m_value.empty()) h.SetConstant(c.m_pszInput, c.m_number);
    else h.SetConstant(c.m_pszInput, c.m_value);
    EXPECT_FALSE(h.Prepare());
    EXPECT_EQ(h.Error(), c.m_pszError);
  }
  CAtomHarness none(L"SPECTRUM");
  none.SetConstant(L"X", 3.0);
  EXPECT_FALSE(none.Prepare());
  EXPECT_EQ(none.Error(), L"atom SPECTRUM, X is no vector");
}

// Both transforms give the plain DFT of the frame times 2K/n, zero-padded.
TEST_F(SpectrumAtoms, SpectrumMatchesThePlainDft) {
  struct SCase {
    const wchar_t* m_pszTrm;
    int m_n;
    double m_lfft;
    int m_nN;
  } const cases[] = {{L"FFT", 16, 0, 16}, {L"FFT", 12, 0, 16}, {L"DFT", 12, 0, 12}, {L"DFT", 10, 13, 14}};
  // The cases cover a frame that fills the FFT, one padded from 12 to 16, a DFT of exactly the
  // frame length, and a DFT where 10 samples and a request of 13 give 14 points.
  for (const SCase& c : cases) {
    const std::vector<double> x = Noise(c.m_n);
    // C = 3 is the factor K for Complex; RealImag ignores it.
    for (const auto& [pszTyp, factor] : {std::pair{L"Complex", 3.0}, std::pair{L"RealImag", 1.0}}) {
      std::vector<double> scaled(x);
      // The scale uses the frame length, not the padded length: 12 samples with factor 3 are
      // multiplied by 2 * 3 / 12 = 0.5 whether N is 12 or 16.
      for (double& v : scaled) v *= 2.0 * factor / c.m_n;
      const auto want = NaiveHalfSpectrum(scaled, c.m_nN);
      CAtomHarness h(L"SPECTRUM");
      FeedVector(h, L"X", x);
      h.SetConstant(L"TRM", std::wstring(c.m_pszTrm));
      h.SetConstant(L"TYP", std::wstring(pszTyp));
      h.SetConstant(L"C", 3.0);
      if (c.m_lfft > 0) h.SetConstant(L"LFFT", c.m_lfft);
      ASSERT_TRUE(h.Prepare());
      // More than one cycle, because the transform buffers live on between cycles: padding that
      // did not stay 0 would spoil the later results.
      ASSERT_TRUE(h.RunSteady(3));
      const std::vector<double> y = ValuesOf(h.Output(L"Y"));
      const std::vector<double> p = ValuesOf(h.Output(L"P"));
      for (size_t k = 0; k < want.size(); ++k) {
        const bool bComplex = std::wstring(pszTyp) == L"Complex";
        EXPECT_NEAR(y[bComplex ? 2 * k : k], want[k].real(), 1e-12) << c.m_pszTrm << " " << pszTyp << " bin " << k;
        // RealImag writes its imaginary parts to P even with no reader connected; only the phases
        // of the other types depend on one.
        EXPECT_NEAR(bComplex ? y[2 * k + 1] : p[k], want[k].imag(), 1e-12) << c.m_pszTrm << " " << pszTyp << " bin " << k;
      }
    }
  }
}

TEST_F(SpectrumAtoms, SpectrumScalesEveryBinByTwoKOverN) {
  struct SCase {
    const wchar_t* m_pszTyp;
    // NaN serves as the mark because 0 and negative factors are cases of their own; it has to be
    // tested with isnan, as NaN equals nothing, itself included.
    double m_c;  // NaN: C not given
    double m_bin2;
    double m_bin0;  // a constant 0.5 added
  } const cases[] = {
      {L"LInear", NAN, 1.0, 1.0},     {L"Power", NAN, 1.0, 1.0},    {L"LInear", 2.0, 2.0, 2.0},
      {L"LInear", 0.0, 1e-12, 1e-12}, {L"LInear", -4, 1e-12, 1e-12}, {L"LOgarithmic", 94.0, 94.0, 94.0},
  };
  for (const SCase& c : cases) {
    for (const wchar_t* pszTrm : {L"FFT", L"DFT"}) {
      std::vector<double> x = Cosine(32, 2, 1.0);
      // The constant lands in bin 0 alone. Summed over 32 samples it gives 16, and the scale 2 /
      // 32 makes that 1.0, so DC is doubled like every other bin.
      for (double& v : x) v += 0.5;
      CAtomHarness h(L"SPECTRUM");
      FeedVector(h, L"X", x);
      h.SetConstant(L"TYP", std::wstring(c.m_pszTyp));
      h.SetConstant(L"TRM", std::wstring(pszTrm));
      if (!std::isnan(c.m_c)) h.SetConstant(L"C", c.m_c);
      ASSERT_TRUE(h.Prepare());
      ASSERT_EQ(h.Run(1), 1);
      const std::vector<double> y = ValuesOf(h.Output(L"Y"));
      // The tolerance grows with expected values above 1, as rounding does: 94 dB is allowed
      // 9.4e-11.
      EXPECT_NEAR(y[2], c.m_bin2, 1e-12 * std::max(1.0, c.m_bin2)) << c.m_pszTyp << " " << c.m_c << " " << pszTrm;
      EXPECT_NEAR(y[0], c.m_bin0, 1e-12 * std::max(1.0, c.m_bin0)) << c.m_pszTyp << " " << c.m_c << " " << pszTrm;
    }
  }
  // A silent frame sits on the floor of the smallest normal double.
  CAtomHarness silent(L"SPECTRUM");
  FeedVector(silent, L"X", std::vector<double>(16));
  ASSERT_TRUE(silent.Prepare());
  ASSERT_EQ(silent.Run(1), 1);
  for (double v : ValuesOf(silent.Output(L"Y"))) EXPECT_DOUBLE_EQ(v, kFloorDb);
  EXPECT_NEAR(kFloorDb, -3076.53, 0.01);
  CAtomHarness raised(L"SPECTRUM");
  FeedVector(raised, L"X", std::vector<double>(16));
  raised.SetConstant(L"C", 94.0);
  ASSERT_TRUE(raised.Prepare());
  ASSERT_EQ(raised.Run(1), 1);
  // C is added on top of the floor and does not vanish in it: about -3076.53 + 94 = -2982.53 dB.
  EXPECT_DOUBLE_EQ(ValuesOf(raised.Output(L"Y"))[3], kFloorDb + 94.0);
}

// P is made while someone reads it; the test reads it through a port.
TEST_F(SpectrumAtoms, SpectrumPhasesTurnByPloAndMask) {
  const double pi = std::numbers::pi;
  struct SCase {
    const wchar_t* m_pszName;
    std::vector<double> m_x;
    double m_plo, m_pma1, m_pma2, m_pmv;  // NaN: not given
    // The signal of the masking cases sits on bin 2; bin 3 holds no more than rounding residue,
    // which is why it falls below PMA1.
    size_t m_bin;
    double m_phase;
  } const cases[] = {
      {L"cosine", Cosine(16, 2, 1.0), NAN, NAN, NAN, NAN, 2, 0.0},
      {L"sine", Cosine(16, 2, 1.0, -pi / 2), NAN, NAN, NAN, NAN, 2, -pi / 2},
      {L"PLO 0 keeps a cosine at 0", Cosine(16, 2, 1.0), 0, NAN, NAN, NAN, 2, 0.0},
      {L"PLO takes the phase back by 2 pi k PLO / N", Cosine(16, 2, 1.0, 2 * pi * 2 * 3 / 16), 3, NAN, NAN, NAN, 2, 0.0},
      {L"PLO result in (-pi, pi]", Cosine(16, 1, 1.0, 3.0), -4, NAN, NAN, NAN, 1, 3.0 + 2 * pi * 4 / 16 - 2 * pi},
      {L"below PMA1", Cosine(16, 2, 1.0), NAN, 0.1, NAN, 7.0, 3, 7.0},
      {L"above PMA1", Cosine(16, 2, 1.0), NAN, 0.1, NAN, 7.0, 2, 0.0},
      {L"PMV missing gives 0", Cosine(16, 2, 1.0, 1.0), NAN, 2.0, NAN, NAN, 2, 0.0},
      {L"above PMA2", Cosine(16, 2, 1.0, 1.0), NAN, 0.1, 0.5, 7.0, 2, 7.0},
      {L"PMA2 alone", Cosine(16, 2, 1.0, 1.0), NAN, NAN, 0.5, 7.0, 2, 7.0},
      {L"PMA2 alone below it", Cosine(16, 2, 1.0, 1.0), NAN, NAN, 1.5, 7.0, 2, 1.0},
  };
  // The phase turns back by 2 pi k PLO / N: for k = 2, PLO = 3, N = 16 that is 0.75 pi, just the
  // phase the cosine was given, so 0 remains. With PLO = -4 on bin 1, 3 + pi/2 is about 4.571 and
  // wraps to about -1.712. The mask compares powers, so PMA2 = 0.5 becomes 0.25 and a bin of power
  // 1 takes PMV; the 7.0 comes out unwrapped.
  for (const SCase& c : cases) {
    CAtomHarness h(L"SPECTRUM");
    FeedVector(h, L"X", c.m_x);
    // LInear is one of the types whose P holds phases; Complex leaves P unwritten and RealImag
    // fills it with imaginary parts.
    h.SetConstant(L"TYP", std::wstring(L"LInear"));
    const std::pair<const wchar_t*, double> optional[] = {
        {L"PLO", c.m_plo}, {L"PMA1", c.m_pma1}, {L"PMA2", c.m_pma2}, {L"PMV", c.m_pmv}};
    for (const auto& [name, value] : optional)
      if (!std::isnan(value)) h.SetConstant(name, value);
    CSPIn reader;
    // Without this connection P would not count as read, and the phases would be skipped.
    reader.Connect(h.Atom().OutputByName(L"P"));
    ASSERT_TRUE(h.Prepare());
    ASSERT_TRUE(h.RunSteady(2));
    EXPECT_NEAR(ValuesOf(h.Output(L"P"))[c.m_bin], c.m_phase, 1e-9) << testing::PrintToString(c.m_pszName);
  }
}

TEST_F(SpectrumAtoms, SpectrumPhasesReachAMacroThroughAnUnconnectedOutput) {
  // P published as an output of the circuit item, read by EVAL: phases
  // without a connected reader; an output nobody can read is left alone.
  for (const bool bPublished : {true, false}) {
    CAtomHarness h(L"SPECTRUM");
    // The phase of -pi/2 differs from 0, the value P shows when no phase is ever computed, so the
    // two outcomes can be told apart.
    FeedVector(h, L"X", Cosine(16, 2, 1.0, -std::numbers::pi / 2));
    if (bPublished) h.Atom().OutputByName(L"P")->SetPublished();
    ASSERT_TRUE(h.Prepare());
    ASSERT_TRUE(h.RunSteady(2));
    EXPECT_NEAR(ValuesOf(h.Output(L"P"))[2], bPublished ? -std::numbers::pi / 2 : 0.0, 1e-9) << bPublished;
  }
}

TEST_F(SpectrumAtoms, SpectrumFailsAFrameOfAnotherLength) {
  CAtomHarness h(L"SPECTRUM");
  FeedVector(h, L"X", std::vector<double>(16));
  ASSERT_TRUE(h.Prepare());
  // The callback counts cycles from 0 and can change the inputs of the cycle it names: cycles 0
  // and 1 succeed, cycle 2 meets 32 samples in place of 16, and Run reports the 2 completed.
  EXPECT_EQ(h.Run(3, [&](int n) {
    if (n == 2) FeedVector(h, L"X", std::vector<double>(32));
  }),
            2);
  EXPECT_EQ(h.Error(), L"atom SPECTRUM, X has changed its length");
}

TEST_F(SpectrumAtoms, CepstrumOfALevelSpectrum) {
  // The cepstrum of a half spectrum is its inverse transform, real and even.
  const int nN = 16;
  std::vector<double> x(nN / 2 + 1);
  for (size_t k = 0; k < x.size(); ++k) x[k] = 3.0 + std::cos(0.9 * static_cast<double>(k)) + 0.1 * k;
  // For 1.0 the input is left unset, so that pass tests the default factor; -2.0 shows that a
  // negative factor is applied as it is, unlike in SPECTRUM.
  for (double c : {1.0, -2.0}) {
    CAtomHarness h(L"CEPSTRUM");
    FeedVector(h, L"X", x);
    if (c != 1.0) h.SetConstant(L"C", c);
    ASSERT_TRUE(h.Prepare());
    ASSERT_TRUE(h.RunSteady(2));
    const std::vector<double> y = ValuesOf(h.Output(L"Y"));
    // Of the 16 cepstral values only the first 8 are put out, since the rest repeat them in mirror
    // order apart from the one at N/2.
    ASSERT_EQ(y.size(), static_cast<size_t>(nN / 2));
    for (int m = 0; m < nN / 2; ++m) {
      double sum = 0.0;
      // Bins above N/2 are taken from the mirrored position, k = 13 from x[3]. The extended
      // spectrum is real and even, so its sine terms cancel and a cosine sum is the whole inverse
      // transform.
      for (int k = 0; k < nN; ++k) sum += x[static_cast<size_t>(k <= nN / 2 ? k : nN - k)] * std::cos(2 * std::numbers::pi * k * m / nN);
      EXPECT_NEAR(y[static_cast<size_t>(m)], c * sum / nN, 1e-12) << m;
    }
  }
}

TEST_F(SpectrumAtoms, CepstrumSmoothsByKeepingABand) {
  const int nN = 16;
  std::vector<double> x(nN / 2 + 1);
  // The alternating term puts weight on coefficient N/2 = 8, so bands that drop it give a clearly
  // different curve from X itself.
  for (size_t k = 0; k < x.size(); ++k) x[k] = 3.0 + std::cos(0.9 * static_cast<double>(k)) + (k % 2 ? 1.0 : -1.0);
  // The cepstrum with the coefficients outside i0 .. e-1 (and the mirror
  // images) set to 0, transformed back.
  const auto smoothed = [&](int i0, int nc, double c) {
    std::vector<double> cep(nN);
    for (int m = 0; m < nN; ++m) {
      for (int k = 0; k < nN; ++k) cep[m] += x[static_cast<size_t>(k <= nN / 2 ? k : nN - k)] * std::cos(2 * std::numbers::pi * k * m / nN);
      // The division by N belongs to the inverse transform; the sum back to the spectrum below has
      // none.
      cep[m] /= nN;
    }
    const int e = i0 + nc;
    for (int m = 0; m < nN; ++m)
      if (!((m >= i0 && m < e) || (m >= nN - e && m < nN - i0))) cep[m] = 0.0;
    std::vector<double> y(nN / 2 + 1);
    for (int k = 0; k <= nN / 2; ++k) {
      // Cosines suffice here because the atom takes just the real part of each bin after its
      // forward transform.
      for (int m = 0; m < nN; ++m) y[k] += cep[m] * std::cos(2 * std::numbers::pi * k * m / nN);
      y[k] += c;
    }
    return y;
  };
  struct SCase {
    double m_n, m_i, m_c;  // I and C NaN: not given
    // The band the atom should arrive at after resolving fractions and limits; a first index of -1
    // marks the case that writes no output.
    int m_i0, m_nc;
  } const cases[] = {
      {4, NAN, NAN, 0, 4}, {0.5, NAN, 10, 0, 4}, {3, 1, NAN, 1, 3}, {20, 5, NAN, 5, 3}, {0.25, 0.25, NAN, 2, 2}, {-1, 1, NAN, -1, 0},
  };
  for (const SCase& c : cases) {
    CAtomHarness h(L"CEPSTRUM");
    FeedVector(h, L"X", x);
    h.SetConstant(L"N", c.m_n);
    if (!std::isnan(c.m_i)) h.SetConstant(L"I", c.m_i);
    if (!std::isnan(c.m_c)) h.SetConstant(L"C", c.m_c);
    ASSERT_TRUE(h.Prepare());
    // The forward transform overwrites the bins that held X, so the second cycle shows that they
    // are filled afresh.
    ASSERT_TRUE(h.RunSteady(2));
    const std::vector<double> y = ValuesOf(h.Output(L"Y"));
    ASSERT_EQ(y.size(), static_cast<size_t>(nN / 2 + 1));
    // Nothing to keep: Y stays as it was (zeros before the first cycle).
    const std::vector<double> want =
        c.m_i0 < 0 ? std::vector<double>(nN / 2 + 1) : smoothed(c.m_i0, c.m_nc, std::isnan(c.m_c) ? 0.0 : c.m_c);
    for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(y[k], want[k], 1e-12) << c.m_n << " " << c.m_i << " bin " << k;
  }
}

TEST_F(SpectrumAtoms, CepstrumKeepsYWhenNothingIsLeft) {
  // N = 0.05 of 1024 keeps trunc(1024 * 0.05 / 2) = 25 coefficients; I = 600
  // lies past N/2 - 1 = 511, and Y keeps what the cycle before made.
  std::vector<double> x(513);
  for (size_t k = 0; k < x.size(); ++k) x[k] = std::sin(0.05 * static_cast<double>(k));
  CAtomHarness h(L"CEPSTRUM");
  FeedVector(h, L"X", x);
  h.Feed(L"I").SetScalar(0.0);
  h.SetConstant(L"N", 0.05);
  ASSERT_TRUE(h.Prepare());
  ASSERT_EQ(h.Run(1), 1);
  const std::vector<double> first = ValuesOf(h.Output(L"Y"));
  // Guards the comparison at the end: if the first cycle had left zeros, an unchanged Y would
  // prove nothing.
  EXPECT_NE(first[10], 0.0);
  h.Feed(L"I").SetScalar(600.0);
  // X changes along with I, so a Y computed again from the new frame could not pass for the old
  // one.
  for (double& v : x) v = 1.0;
  FeedVector(h, L"X", x);
  ASSERT_EQ(h.Run(1), 1);
  EXPECT_EQ(ValuesOf(h.Output(L"Y")), first);
}

TEST_F(SpectrumAtoms, CepstrumRefusesBadInput) {
  struct SCase {
    int m_n;
    const wchar_t* m_pszInput;
    std::wstring m_text;
    const wchar_t* m_pszError;
  } const cases[] = {
      {512, nullptr, L"", L"atom CEPSTRUM, X has no length N/2 + 1 with N a power of two"},
      {1, nullptr, L"", L"atom CEPSTRUM, X has no length N/2 + 1 with N a power of two"},
      {9, L"N", L"many", L"atom CEPSTRUM, N is no number"},
      {9, L"I", L"first", L"atom CEPSTRUM, I is no number"},
      {9, L"C", L"zero", L"atom CEPSTRUM, C is no number"},
  };
  // N is the first power of two not below the length, and it must equal 2 * length - 2: 512 values
  // give 512 against 1022, a single value gives 2 against 0. The 9 values of the text cases fit N
  // = 16, so the refusal there comes from the parameter.
  for (const SCase& c : cases) {
    CAtomHarness h(L"CEPSTRUM");
    FeedVector(h, L"X", std::vector<double>(static_cast<size_t>(c.m_n)));
    if (c.m_pszInput) h.SetConstant(c.m_pszInput, c.m_text);
    if (c.m_pszInput && std::wstring(c.m_pszInput) == L"I") h.SetConstant(L"N", 4.0);
    EXPECT_FALSE(h.Prepare());
    EXPECT_EQ(h.Error(), c.m_pszError);
  }
  // 513 values mean N = 1024: the cepstrum has N/2 = 512 values, smoothing returns N/2 + 1 = 513.
  // Two values are the smallest spectrum accepted, with N = 2 and one cepstral value.
  for (const auto& [n, mode, length] : {std::tuple{513, false, 512}, std::tuple{513, true, 513}, std::tuple{2, false, 1}}) {
    CAtomHarness h(L"CEPSTRUM");
    FeedVector(h, L"X", std::vector<double>(static_cast<size_t>(n)));
    if (mode) h.SetConstant(L"N", 20.0);
    ASSERT_TRUE(h.Prepare());
    EXPECT_EQ(h.Output(L"Y").GetRows(), length);
  }
  CAtomHarness changed(L"CEPSTRUM");
  FeedVector(changed, L"X", std::vector<double>(9));
  ASSERT_TRUE(changed.Prepare());
  EXPECT_EQ(changed.Run(2, [&](int n) {
    // 17 values would be a valid length at preparation (N = 32), but the length is fixed from then
    // on, so the second cycle fails and one is counted.
    if (n == 1) FeedVector(changed, L"X", std::vector<double>(17));
  }),
            1);
  EXPECT_EQ(changed.Error(), L"atom CEPSTRUM, X has changed its length");
}

}  // namespace
