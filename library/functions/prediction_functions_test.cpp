/*
 * Compares the linear prediction built-in with an independent computation: window, autocorrelation
 * and a general linear solver replace the recursion, and a direct sum replaces the FFT. The
 * fixture supplies deterministic frames of three lengths as tables. Further cases check limits,
 * clamping and fallbacks by comparing calls that must agree, and pre-emphasis against a frame
 * filtered by hand.
 */
#include "library/functions/prediction_functions.h"

#include <complex>
#include <numbers>

#include "library/functions/function_test_support.h"

namespace {

class PredictionFunctionsTest : public testing::Test {
 protected:
  void SetUp() override {
    // 39 and 40 lie on both sides of the limit for the default order 20, since 39 / 2 is 19 in
    // integers; 64 serves the numeric comparisons.
    for (int n : {39, 40, 64}) {
      CNumMatrix x(n, 1);
      for (int i = 0; i < n; ++i) {
        *x.GetElementPtr(i, 0) = std::sin(0.3 * i) + 0.5 * std::sin(1.1 * i + 0.2) + 0.05 * std::cos(2.9 * i * i);
      }
      m_resolver.Set(L"x" + std::to_wstring(n), CFakeEvalResolver::EKind::kTable, x);
    }
  }
  CNumMatrix Eval(const std::wstring& text) {
    m_eval.SetExpression(text);
    EXPECT_TRUE(m_eval.Evaluate()) << testing::PrintToString(text) << " code " << m_eval.GetError();
    // The expectation above does not stop the test, so a missing result becomes an empty matrix
    // instead of a null dereference.
    return m_eval.GetResult() ? *m_eval.GetResult() : CNumMatrix();
  }
  CFakeEvalResolver m_resolver;
  CExEval m_eval{m_resolver};
};

// Solves the p x p system a by Gaussian elimination with partial pivoting.
std::vector<double> Solve(std::vector<std::vector<double>> a, std::vector<double> b) {
  const size_t p = b.size();
  for (size_t c = 0; c < p; ++c) {
    // The largest remaining entry of the column becomes the divisor, which keeps the factors at
    // most 1 in size. The right side is swapped along with the rows to keep the equations intact.
    size_t pivot = c;
    for (size_t r = c + 1; r < p; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    std::swap(a[c], a[pivot]);
    std::swap(b[c], b[pivot]);
    for (size_t r = c + 1; r < p; ++r) {
      const double f = a[r][c] / a[c][c];
      for (size_t k = c; k < p; ++k) a[r][k] -= f * a[c][k];
      b[r] -= f * b[c];
    }
  }
  std::vector<double> x(p);
  // The test comes before the decrement, so r runs from p - 1 down to 0 and the unsigned index is
  // never used after wrapping.
  for (size_t r = p; r-- > 0;) {
    double sum = b[r];
    for (size_t k = r + 1; k < p; ++k) sum -= a[r][k] * x[k];
    x[r] = sum / a[r][r];
  }
  return x;
}

// The predictor solves the normal equations of the Hamming-windowed frame's
// autocorrelation; the error is r(0) + sum a(i) r(i).
TEST_F(PredictionFunctionsTest, PredictorSolvesTheToeplitzSystem) {
  const int n = 64, p = 10;
  const CNumMatrix& x = m_resolver.Get(L"x64");
  std::vector<double> w(n), r(p + 1);
  // The window is written out here rather than taken from the library, so that an error there
  // would show; dividing by n - 1 puts 0.08 at both ends.
  for (int i = 0; i < n; ++i) w[i] = x.GetAt(i, 0) * (0.54 - 0.46 * std::cos(2 * std::numbers::pi * i / (n - 1)));
  for (int lag = 0; lag <= p; ++lag) {
    for (int i = 0; i + lag < n; ++i) r[lag] += w[i] * w[i + lag];
  }
  std::vector<std::vector<double>> toeplitz(p, std::vector<double>(p));
  std::vector<double> rhs(p);
  for (int i = 0; i < p; ++i) {
    for (int j = 0; j < p; ++j) toeplitz[i][j] = r[std::abs(i - j)];
    // The leading coefficient 1 contributes r(i + 1) to equation i, which moves to the right side
    // with a minus sign.
    rhs[i] = -r[i + 1];
  }
  const std::vector<double> a = Solve(toeplitz, rhs);
  double error = r[0];
  for (int i = 0; i < p; ++i) error += a[i] * r[i + 1];

  const CNumMatrix got = Eval(L"LPC(x64, 10, 0, 1)");
  ASSERT_EQ(got.GetRows(), p + 2);
  // The tolerance is relative to r(0), the energy of the windowed frame, because the error scales
  // with it.
  EXPECT_NEAR(got.GetAt(0, 0), error, 1e-10 * r[0]);
  EXPECT_EQ(got.GetAt(1, 0), 1.0);
  // Rows 0 and 1 hold the error and the leading 1, so a[0] is found in row 2.
  for (int i = 0; i < p; ++i) EXPECT_NEAR(got.GetAt(i + 2, 0), a[i], 1e-10) << i;

  // The envelope at bin j is sqrt(E) / |A(e^(i 2 pi j / M))|.
  const CNumMatrix envelope = Eval(L"LPC(x64, 10, 0, 0, 100)");
  // 100 is rounded up to 128 points, which gives 128 / 2 + 1 bins.
  ASSERT_EQ(envelope.GetRows(), 65);
  // Both end bins and one in between; the sum starts at the leading 1, so a[i] belongs to delay i
  // + 1.
  for (int j : {0, 17, 64}) {
    std::complex<double> sum = 1.0;
    for (int i = 0; i < p; ++i) sum += a[i] * std::polar(1.0, -2 * std::numbers::pi * (i + 1) * j / 128);
    EXPECT_NEAR(envelope.GetAt(j, 0), std::sqrt(error) / std::abs(sum), 1e-9 * envelope.GetAt(j, 0)) << j;
  }

  // Areas from the reflection coefficients, from the last section inwards.
  const CNumMatrix k = Eval(L"LPC(x64, 10, 0, 2)"), areas = Eval(L"LPC(x64, 10, 0, 3)");
  const CNumMatrix radii = Eval(L"LPC(x64, 10, 0, 4)");
  double area = 1.0;
  // Row 0 is the error in all three results, so section i sits in row i.
  for (int i = p; i >= 1; --i) {
    area *= (1 + k.GetAt(i, 0)) / (1 - k.GetAt(i, 0));
    EXPECT_NEAR(areas.GetAt(i, 0), area, 1e-12 * area);
    EXPECT_NEAR(radii.GetAt(i, 0), std::sqrt(area), 1e-12 * std::sqrt(area));
  }
}

TEST_F(PredictionFunctionsTest, OptionsAndShapes) {
  // Order 21 is one above 40 / 2. The row counts for order 10 are the error plus 11 predictor
  // values, or plus 10 reflection coefficients. The zero differences show that emphasis is clamped
  // to 0..1 and that mode 7 falls back to the spectrum.
  ExpectCases(m_eval, {
                          Gives(L"Rows(LPC(x40))", {33}),  // order 20, 64 points
                          Fails(L"LPC(x39)"),
                          Fails(L"LPC(x40, 1)"),
                          Fails(L"LPC(x40, 21)"),
                          Fails(L"LPC(5)"),
                          Gives(L"Rows(LPC(x40, 10, 0, 1))", {12}),
                          Gives(L"Rows(LPC(x40, 10, 0, 2))", {11}),
                          Gives(L"Max(Abs(LPC(x64, 10, 1.5, 1) - LPC(x64, 10, 1, 1)))", {0}),
                          Gives(L"Max(Abs(LPC(x64, 10, -1, 1) - LPC(x64, 10, 0, 1)))", {0}),
                          Gives(L"Max(Abs(LPC(x64, 10, 0, 7) - LPC(x64, 10)))", {0}),
                      });
  // Pre-emphasis y(i) = x(i+1) - a x(i) (last 0) also scales the frame by
  // 2 / n: the same predictor, the error scaled by (2 / n)^2.
  const CNumMatrix& x = m_resolver.Get(L"x64");
  CNumMatrix y(64, 1);
  // Stops at 62 because x(i + 1) is read; row 63 has to be 0 to match the built-in's frame.
  for (int i = 0; i < 63; ++i) *y.GetElementPtr(i, 0) = x.GetAt(i + 1, 0) - 0.5 * x.GetAt(i, 0);
  m_resolver.Set(L"y", CFakeEvalResolver::EKind::kTable, y);
  const CNumMatrix plain = Eval(L"LPC(y, 4, 0, 1)"), emphasised = Eval(L"LPC(x64, 4, 0.5, 1)");
  // The scale is 2 / 64 = 1 / 32 and the error is quadratic in the frame, hence 32 twice.
  EXPECT_NEAR(emphasised.GetAt(0, 0), plain.GetAt(0, 0) / (32.0 * 32.0), 1e-12 * plain.GetAt(0, 0));
  for (int i = 1; i < 6; ++i) EXPECT_NEAR(emphasised.GetAt(i, 0), plain.GetAt(i, 0), 1e-12);
}

}  // namespace
