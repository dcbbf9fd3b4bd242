/*
 * Checks the two linear prediction atoms, run through a harness, against a model worked out
 * independently here. A deterministic frame goes both to the atom and to a plain Gaussian
 * elimination of the normal equations, and the atom's coefficients, error and spectrum must match
 * within small tolerances. The elimination yields no reflection coefficients, so the area values
 * are recomputed from those the atom itself gives. Silent frames, for which the elimination would
 * divide by zero, are compared with literal values instead. The remaining cases change the frame
 * length between cycles and compare the exact texts of refused preparations.
 */
#include <limits>
#include <string>

#include "atoms/spectral/spectral_atoms_test_support.h"

namespace {

using LinearPredictionAtoms = SpectralAtoms;

// Two sines alone could be predicted exactly from four past samples; the term with quadratic phase
// adds a part that cannot, so higher orders still have something to fit. The product 2.71 * i * i
// runs left to right in double, so no integer square is formed.
std::vector<double> Voice(int n) {
  std::vector<double> x(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    x[static_cast<size_t>(i)] = std::sin(0.31 * i) + 0.5 * std::sin(1.13 * i + 0.4) + 0.1 * std::cos(2.71 * i * i);
  return x;
}

struct SModel {
  std::vector<double> m_a;  // a[0 .. p], a[0] = 1
  double m_error = 0.0;
};

// The predictor of the pre-emphasised, scaled frame from the normal
// equations R a = -r, solved by Gaussian elimination on the Toeplitz matrix.
SModel ToeplitzModel(const std::vector<double>& x, int p, double d, double s) {
  // Precondition: x must not be silent or constant zero after pre-emphasis, as r[0] is the first
  // pivot. There is no pivoting; the autocorrelation matrix of a non-zero finite frame is positive
  // definite, which keeps the pivots above 0.
  const size_t n = x.size();
  std::vector<double> e(n, 0.0);
  for (size_t i = 0; i + 1 < n; ++i) e[i] = s * x[i + 1] - d * s * x[i];
  std::vector<double> r(static_cast<size_t>(p) + 1, 0.0);
  for (int k = 0; k <= p; ++k)
    for (size_t i = 0; i + static_cast<size_t>(k) < n; ++i) r[static_cast<size_t>(k)] += e[i] * e[i + static_cast<size_t>(k)];
  std::vector<std::vector<double>> m(static_cast<size_t>(p), std::vector<double>(static_cast<size_t>(p) + 1));
  // Each row holds the matrix and, in column p, the right side. For p = 2 and r = {4, 2, 1} the
  // rows are [4 2 | -2] and [2 4 | -1].
  for (int i = 0; i < p; ++i) {
    for (int j = 0; j < p; ++j) m[i][j] = r[static_cast<size_t>(std::abs(i - j))];
    m[i][p] = -r[static_cast<size_t>(i) + 1];
  }
  // Clears the entries below each pivot. In the example f = 0.5 turns the second row into [0 3 |
  // 0].
  for (int c = 0; c < p; ++c)
    for (int i = c + 1; i < p; ++i) {
      const double f = m[i][c] / m[c][c];
      for (int j = c; j <= p; ++j) m[i][j] -= f * m[c][j];
    }
  SModel model{std::vector<double>(static_cast<size_t>(p) + 1, 0.0), 0.0};
  model.m_a[0] = 1.0;
  // Back substitution from the last unknown; unknown i lands in a[i + 1] because a[0] is fixed at
  // 1. The example gives a2 = 0, then a1 = -2 / 4 = -0.5.
  for (int i = p - 1; i >= 0; --i) {
    double v = m[i][p];
    for (int j = i + 1; j < p; ++j) v -= m[i][j] * model.m_a[static_cast<size_t>(j) + 1];
    model.m_a[static_cast<size_t>(i) + 1] = v / m[i][i];
  }
  // The residual energy follows from the solution without filtering the frame: 4 - 0.5 * 2 + 0 * 1
  // = 3 in the example.
  for (int k = 0; k <= p; ++k) model.m_error += model.m_a[static_cast<size_t>(k)] * r[static_cast<size_t>(k)];
  return model;
}

TEST_F(LinearPredictionAtoms, LpCoefsSolvesTheNormalEquations) {
  const std::vector<double> x = Voice(64);
  struct SCase {
    double m_d;  // NaN: D not given
    double m_effective;
  } const cases[] = {{NAN, 0.0}, {0.95, 0.95}, {1.5, 1.0}, {-0.2, 0.0}};
  // The four cases cover D left out, inside 0 to 1, above it and below it; the reference gets the
  // value the atom should limit D to.
  for (const SCase& c : cases) {
    const SModel want = ToeplitzModel(x, 6, c.m_effective, 1.0);
    CAtomHarness h(L"LPCOEFS");
    FeedVector(h, L"X", x);
    h.SetConstant(L"N", 6.0);
    // A lower-case abbreviation must select Ai, although AREA starts with the same letter. The
    // size check below tells them apart: Ai gives p + 1 = 7 values, AREA 6.
    h.SetConstant(L"TYP", std::wstring(L"a"));
    if (!std::isnan(c.m_d)) h.SetConstant(L"D", c.m_d);
    ASSERT_TRUE(h.Prepare());
    ASSERT_TRUE(h.RunSteady(2));
    const std::vector<double> a = ValuesOf(h.Output(L"Y"));
    ASSERT_EQ(a.size(), 7u);
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], want.m_a[i], 1e-9) << c.m_d << " a" << i;
    EXPECT_NEAR(h.Output(L"ALPHA").GetScalar(), want.m_error, 1e-9 * want.m_error) << c.m_d;
    EXPECT_EQ(h.Output(L"RC").GetRows(), 6);
  }
}

TEST_F(LinearPredictionAtoms, LpCoefsGivesReflectionAndAreaFunctions) {
  const std::vector<double> x = Voice(64);
  std::vector<double> rc;
  {
    // TYP stays at its default, the reflection coefficients, so Y and RC must be identical, not
    // just close.
    CAtomHarness h(L"LPCOEFS");
    FeedVector(h, L"X", x);
    h.SetConstant(L"N", 4.0);
    ASSERT_TRUE(h.Prepare());
    ASSERT_EQ(h.Run(1), 1);
    rc = ValuesOf(h.Output(L"Y"));
    EXPECT_EQ(ValuesOf(h.Output(L"RC")), rc);
  }
  ASSERT_EQ(rc.size(), 4u);
  std::vector<double> area(4);
  double product = 1.0;
  // Runs from the last section to the first, each area building on the one after it, starting from
  // 1. With rc = {0.5, -0.5} the areas would be 1/3 at index 1 and 1/3 * 3 = 1 at index 0.
  for (size_t i = 4; i-- > 0;) area[i] = product = product * (1 + rc[i]) / (1 - rc[i]);
  for (const bool bLog : {false, true}) {
    CAtomHarness h(L"LPCOEFS");
    FeedVector(h, L"X", x);
    h.SetConstant(L"N", 4.0);
    h.SetConstant(L"TYP", std::wstring(bLog ? L"LOGAREA" : L"AREA"));
    ASSERT_TRUE(h.Prepare());
    ASSERT_EQ(h.Run(1), 1);
    const std::vector<double> y = ValuesOf(h.Output(L"Y"));
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(y[i], bLog ? std::sqrt(area[i]) : area[i], 1e-12) << i;
  }
  // A silent frame: the zero model, reflection coefficients 0, areas 1.
  CAtomHarness silent(L"LPCOEFS");
  FeedVector(silent, L"X", std::vector<double>(16));
  silent.SetConstant(L"N", 3.0);
  silent.SetConstant(L"TYP", std::wstring(L"AREA"));
  ASSERT_TRUE(silent.Prepare());
  ASSERT_EQ(silent.Run(1), 1);
  EXPECT_EQ(ValuesOf(silent.Output(L"Y")), std::vector<double>(3, 1.0));
  EXPECT_EQ(silent.Output(L"ALPHA").GetScalar(), 0.0);
}

TEST_F(LinearPredictionAtoms, LpSpectrumIsTheModelOnSpectrumsScale) {
  const std::vector<double> x = Voice(48);
  const int p = 8;
  struct SCase {
    const wchar_t* m_pszTyp;
    double m_c;  // NaN: not given
    double m_lfft;
    double m_factor;  // K
  } const cases[] = {
      {L"Power", NAN, 0, 1}, {L"LInear", 2.0, 100, 2}, {L"L", -1.0, 0, 1e-12}, {L"LOgarithmic", 94.0, 0, 1},
  };
  for (const SCase& c : cases) {
    // The reference takes the atom's scale 2 K / n. K multiplies the frame, so the error grows
    // with its square while the coefficients stay the same; that is why AI can be compared even
    // for K = 1e-12.
    const SModel model = ToeplitzModel(x, p, 0.5, 2.0 * c.m_factor / 48.0);
    // LFFT 100 is rounded up to 128; without LFFT the frame length 48 becomes 64. Y then has 65 or
    // 33 bins.
    const int nf = c.m_lfft > 0 ? 128 : 64;
    CAtomHarness h(L"LPSPECTRUM");
    FeedVector(h, L"X", x);
    h.SetConstant(L"N", static_cast<double>(p));
    h.SetConstant(L"D", 0.5);
    h.SetConstant(L"TYP", std::wstring(c.m_pszTyp));
    if (!std::isnan(c.m_c)) h.SetConstant(L"C", c.m_c);
    if (c.m_lfft > 0) h.SetConstant(L"LFFT", c.m_lfft);
    ASSERT_TRUE(h.Prepare());
    ASSERT_TRUE(h.RunSteady(2));
    const std::vector<double> y = ValuesOf(h.Output(L"Y"));
    ASSERT_EQ(y.size(), static_cast<size_t>(nf / 2 + 1));
    const auto bins = NaiveHalfSpectrum(model.m_a, nf);
    for (size_t k = 0; k < y.size(); ++k) {
      const double power = model.m_error / std::norm(bins[k]);
      const std::wstring typ(c.m_pszTyp);
      // For the one-letter word L, typ[1] is the string's terminating null, so it takes the
      // amplitude branch as LInear does. C is added only for LOgarithmic; elsewhere it is already
      // in the scale.
      const double want = typ == L"Power" ? power : typ[1] == L'O' ? 10 * std::log10(power) + c.m_c : std::sqrt(power);
      EXPECT_NEAR(y[k], want, 1e-9 * std::fabs(want)) << c.m_pszTyp << " bin " << k;
    }
    const std::vector<double> ai = ValuesOf(h.Output(L"AI"));
    for (size_t i = 0; i <= p; ++i) EXPECT_NEAR(ai[i], model.m_a[i], 1e-9);
    EXPECT_EQ(h.Output(L"RC").GetRows(), p);
  }
}

TEST_F(LinearPredictionAtoms, LpSpectrumDefaultsAndASilentFrame) {
  CAtomHarness h(L"LPSPECTRUM");
  FeedVector(h, L"X", std::vector<double>(512));
  ASSERT_TRUE(h.Prepare());
  // The shapes are fixed by preparation, before a cycle runs: 512 / 2 + 1 bins, and the default
  // order 20 with its 21 coefficients.
  EXPECT_EQ(h.Output(L"Y").GetRows(), 257);
  EXPECT_EQ(h.Output(L"AI").GetRows(), 21);
  EXPECT_EQ(h.Output(L"RC").GetRows(), 20);
  ASSERT_EQ(h.Run(1), 1);
  // The zero model: no NaN, every bin on the floor of the dB scale.
  for (double v : ValuesOf(h.Output(L"Y"))) EXPECT_DOUBLE_EQ(v, 10 * std::log10(std::numeric_limits<double>::min()));
  EXPECT_EQ(h.Output(L"ALPHA").GetScalar(), 0.0);
  // a[0] stays 1 even for the zero model, so the spectrum's denominator is 1 and the power is 0 /
  // 1, not 0 / 0.
  EXPECT_EQ(ValuesOf(h.Output(L"AI"))[0], 1.0);
}

TEST_F(LinearPredictionAtoms, BothTakeLongerFramesLater) {
  for (const wchar_t* pszKeyword : {L"LPCOEFS", L"LPSPECTRUM"}) {
    CAtomHarness h(pszKeyword);
    FeedVector(h, L"X", Voice(256));
    ASSERT_TRUE(h.Prepare());
    // Room is prepared for 256 samples, so the 512-sample frame makes the buffer grow and the
    // 128-sample frames use just its front part.
    ASSERT_EQ(h.Run(3, [&](int n) { FeedVector(h, L"X", Voice(n == 1 ? 512 : 128)); }), 3);
    const double alpha = h.Output(L"ALPHA").GetScalar();
    EXPECT_TRUE(std::isfinite(alpha) && alpha > 0.0) << testing::PrintToString(pszKeyword);
  }
}

TEST_F(LinearPredictionAtoms, RefuseOrdersAndWords) {
  struct SCase {
    const wchar_t* m_pszKeyword;
    const wchar_t* m_pszInput;
    double m_number;
    const wchar_t* m_pszText;  // used instead of the number when given
    const wchar_t* m_pszError;
  } const cases[] = {
      {L"LPCOEFS", L"N", 1, nullptr, L"atom LPCOEFS, N out of range 2 to 256"},
      {L"LPCOEFS", L"N", 300, nullptr, L"atom LPCOEFS, N out of range 2 to 256"},
      {L"LPSPECTRUM", L"N", 300, nullptr, L"atom LPSPECTRUM, N out of range 2 to 256"},
      {L"LPCOEFS", L"TYP", 0, L"Power", L"atom LPCOEFS, TYP is none of Ai/RC/AREA/LOGAREA: Power"},
      {L"LPSPECTRUM", L"TYP", 3, nullptr, L"atom LPSPECTRUM, TYP is none of Power/LInear/LOgarithmic: 3"},
      {L"LPSPECTRUM", L"LFFT", 1, nullptr, L"atom LPSPECTRUM, LFFT out of range 2 to 16777216"},
      {L"LPSPECTRUM", L"LFFT", 16, nullptr, L"atom LPSPECTRUM, N + 1 exceeds the transform length"},
  };
  // Preparation must fail with exactly this text. The inputs not named in a case keep their
  // defaults: LFFT 16 is refused because the default order needs 20 + 1 points.
  for (const SCase& c : cases) {
    CAtomHarness h(c.m_pszKeyword);
    FeedVector(h, L"X", std::vector<double>(512));
    if (c.m_pszText) h.SetConstant(c.m_pszInput, std::wstring(c.m_pszText));
    else h.SetConstant(c.m_pszInput, c.m_number);
    EXPECT_FALSE(h.Prepare());
    EXPECT_EQ(h.Error(), c.m_pszError);
  }
  // The upper limit itself is allowed: 256 is half of 512.
  CAtomHarness largest(L"LPCOEFS");
  FeedVector(largest, L"X", std::vector<double>(512));
  largest.SetConstant(L"N", 256.0);
  EXPECT_TRUE(largest.Prepare());
}

}  // namespace
