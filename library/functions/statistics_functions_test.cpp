/*
 * Checks the statistics built-ins by evaluating expression texts and comparing what comes back.
 * The fixture puts small named matrices into a fake resolver, and the evaluator looks up the names
 * in each text there. Two tables of cases hold results that can be worked out by hand together
 * with calls that must fail. A further test compares mirrored matrix elements exactly, and the
 * last one sets a million values on a large offset and measures the results against long double
 * references, with tolerances derived from the rounding unit.
 */
#include "library/functions/statistics_functions.h"

#include <random>

#include "dsp/vec/reference.h"
#include "library/functions/function_test_support.h"

namespace {

class StatisticsFunctionsTest : public testing::Test {
 protected:
  void SetUp() override {
    m_resolver.Set(L"v", CFakeEvalResolver::EKind::kTable, MakeVector({1, 2, 3, 4}));
    // The only temporary among the tables, so cases such as Max(v, w) and Var(v, w) mix both kinds
    // of operand.
    m_resolver.Set(L"w", CFakeEvalResolver::EKind::kTemporary, MakeVector({2, 4, 5, 9}));
    // 2 x 3: rows (1, 2, 3) and (4, 5, 6).
    m_resolver.Set(L"m", CFakeEvalResolver::EKind::kTable, MakeMatrix(2, 3, {1, 4, 2, 5, 3, 6}));
    // 3 x 2 with a constant second column.
    m_resolver.Set(L"k", CFakeEvalResolver::EKind::kTable, MakeMatrix(3, 2, {1, 2, 4, 7, 7, 7}));
    // Values fill columns first, so the rows are the points (0, 3) and (4, 0): 5 apart, and 3 and
    // 4 away from the origin.
    m_resolver.Set(L"p", CFakeEvalResolver::EKind::kTable, MakeMatrix(2, 2, {0, 4, 3, 0}));
  }
  CFakeEvalResolver m_resolver;
  // Has to stay below m_resolver: members are built in order of declaration, and this one is built
  // from the resolver.
  CExEval m_eval{m_resolver};
};

// Extremes pool all their arguments, and IMin and IMax count from 0. Avr takes 1 for row means and
// 0 for column means. Var divides by n - 1: v has mean 2.5 and squared deviations adding to 5,
// hence 5 / 3. Var(k, 0) leaves the means in but keeps the divisor: 1 + 4 + 16 = 21 over 2 is
// 10.5. Var(3) must fail, whereas Dev(5) gives 0.
TEST_F(StatisticsFunctionsTest, ShapeExtremesAndMoments) {
  ExpectCases(m_eval, {
                          Gives(L"Rows(3)", {1}),
                          Gives(L"Cols(3)", {1}),
                          Gives(L"NCol(v)", {1}),
                          Gives(L"NRow(m)", {2}),
                          Gives(L"Cols(m)", {3}),
                          Gives(L"Min(3, 1, 2)", {1}),
                          Gives(L"Min(m, 0.5)", {0.5}),
                          Gives(L"Min(m, 7)", {1}),
                          Gives(L"Max(v, w)", {9}),
                          Gives(L"IMin(w)", {0}),
                          Gives(L"IMax(m)", {5}),
                          Gives(L"Avr(v)", {2.5}),
                          Gives(L"Avg(7)", {7}),
                          Gives(L"Avr(m)", {3.5}),
                          Gives(L"Avr(m, 1)", {2, 5}),
                          Gives(L"Avr(m, 0)", {2.5, 3.5, 4.5}),
                          Fails(L"Avr(v, 1)"),
                          Fails(L"Avr(m, 1, 1)"),
                          Gives(L"Var(v)", {1.6666666666666667}),
                          Gives(L"Var(v, w)", {11.0 / 3}),
                          Gives(L"Var(w, v)", {11.0 / 3}),
                          Gives(L"Var(k)", {7.0 / 3, 0, 0, 0}, 2, 2),
                          Gives(L"Var(k, 0)", {10.5, 24.5, 24.5, 73.5}, 2, 2),
                          Fails(L"Var(v, 1)"),
                          Fails(L"Var(3)"),
                          Gives(L"StdDev(v)", {std::sqrt(5.0 / 3)}),
                          Gives(L"Dev(5)", {0}),
                      });
}

// A constant column of a matrix correlates as 0 with the others and 1 with itself, but a constant
// vector argument fails. CorrFun shifts its second series forward: for v and w, lag 1 is 1*4 + 2*5
// + 3*9 = 41. For 1 to 5 the raw sums are 55, 40, 26; option 1 divides lag k by 5 - k (40 / 4 =
// 10), option 2 by 5 throughout (40 / 5 = 8). Dist treats the rows of a matrix as points.
TEST_F(StatisticsFunctionsTest, CorrelationAndDistances) {
  ExpectCases(m_eval, {
                          Gives(L"Corr(v, 2 * v)", {1}),
                          Gives(L"Corr(k)", {1, 0, 0, 1}, 2, 2),
                          Gives(L"Corr(m)", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 3, 3),
                          Fails(L"Corr(v)"),
                          Fails(L"Corr(v, Fill(4, 1))"),
                          Gives(L"CorrFun(Fill(5, 1, 1))", {55, 40}),
                          Gives(L"CorrFun(Fill(5, 1, 1), 5, 2)", {11, 8, 26.0 / 5, 14.0 / 5, 1}),
                          Gives(L"CorrFun(Fill(5, 1, 1), 3, 1)", {11, 10, 26.0 / 3}),
                          Gives(L"CorrFun(v, w, 2)", {61, 41}),
                          Fails(L"CorrFun(Fill(5, 1, 1), 6)"),
                          Fails(L"CorrFun(v, 2, 3)"),
                          Fails(L"CorrFun(v, Fill(3))"),
                          Gives(L"Dist(VV(0, 3), VV(4, 0))", {5}),
                          Gives(L"Dist(2, 5)", {3}),
                          Gives(L"Dist(VV(1, 4, 2))", {0, 3, 1, 3, 0, 2, 1, 2, 0}, 3, 3),
                          Gives(L"Dist(v, 2)", {1, 0, 1, 2}),
                          Gives(L"Dist(p)", {0, 5, 5, 0}, 2, 2),
                          Gives(L"Dist(p, VV(0, 0))", {3, 4}),
                          Gives(L"Dist(p, 1)", {0, 5, 5, 0}, 2, 2),
                          Fails(L"Dist(p, 0)"),
                          Fails(L"Dist(3)"),
                          Fails(L"Dist(v, w, 1)", 3),
                      });
}

// A covariance matrix is symmetric whatever the data.
TEST_F(StatisticsFunctionsTest, CovarianceMatrixIsSymmetric) {
  // Mixed signs and sizes, several of them not exact in binary, so a difference in rounding
  // between mirrored elements has a chance to show.
  m_resolver.Set(L"r", CFakeEvalResolver::EKind::kTable,
                 MakeMatrix(4, 3, {0.3, -1.2, 5.5, 2.25, 7, 0.125, -3, 1e-3, 4, 4, -8, 0.5}));
  for (const wchar_t* text : {L"Var(r)", L"Var(r, 1)", L"Corr(r)"}) {
    m_eval.SetExpression(text);
    ASSERT_TRUE(m_eval.Evaluate()) << text;
    const CNumMatrix& x = *m_eval.GetResult();
    for (int i = 0; i < 3; ++i) {
      // Exact equality on purpose: a tolerance would hide two halves that were summed separately
      // and differ in the last bit.
      for (int j = 0; j < 3; ++j) EXPECT_EQ(x.GetAt(i, j), x.GetAt(j, i)) << text;
    }
  }
}

// Values far from 0 with small parts (time stamps, a sensor's base line):
// each function within a few roundings of the exact figure made in long
// double. Sums from left to right lose the parts: StdDev of 10^6 values
// 1e8 + U(0, 0.001) came out 86 % too large, of 1e15 + U(0, 1000) wrong
// by a factor.
TEST_F(StatisticsFunctionsTest, MomentsOfValuesFarFromZeroKeepTheirSmallParts) {
  using vec::reference::ExactSum;
  constexpr int n = 1000000;
  // Both parts span many steps of the double grid at their offset: near 1e8 the step is about
  // 1.5e-8 against parts up to 1e-3, near 1e15 it is 0.125 against parts up to 1e3.
  for (const auto& [offset, part] : {std::pair{1e8, 1e-3}, std::pair{1e15, 1e3}}) {
    SCOPED_TRACE(offset);
    // Seeded afresh with a fixed number for each offset, so a failure can be repeated.
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> parts(0.0, part);
    // x, and y = 3 + 2 (x - offset) + noise, as columns of xy and as rows of yx.
    CNumMatrix xy(n, 2), yx(2, n);
    // The rows of yx hold y first and x second, the reverse of the columns of xy, so averages
    // returned in the wrong order do not pass.
    for (int i = 0; i < n; ++i) {
      const double x = offset + parts(random);
      const double y = offset + 3 + 2 * (x - offset) + parts(random) / 10;
      *xy.GetElementPtr(i, 0) = *yx.GetElementPtr(1, i) = x;
      *xy.GetElementPtr(i, 1) = *yx.GetElementPtr(0, i) = y;
    }
    const double* x = xy.GetColumnPtr(0);
    const double* y = xy.GetColumnPtr(1);
    CNumMatrix xColumn(n, 1), yColumn(n, 1);
    std::copy_n(x, n, xColumn.GetElementPtr(0, 0));
    std::copy_n(y, n, yColumn.GetElementPtr(0, 0));
    m_resolver.Set(L"x", CFakeEvalResolver::EKind::kTable, xColumn);
    m_resolver.Set(L"y", CFakeEvalResolver::EKind::kTable, yColumn);
    m_resolver.Set(L"xy", CFakeEvalResolver::EKind::kTable, xy);
    m_resolver.Set(L"yx", CFakeEvalResolver::EKind::kTable, yx);
    // All zeros, which makes the distance from z the root of the plain sum of squares.
    m_resolver.Set(L"z", CFakeEvalResolver::EKind::kTable, CNumMatrix(n, 1));

    const long double sx = ExactSum(n, [x](size_t i) { return x[i]; });
    const long double sy = ExactSum(n, [y](size_t i) { return y[i]; });
    const long double mx = sx / n, my = sy / n;
    // Deviations are taken from the long double mean, not from a mean rounded to double, whose
    // error would enter the reference itself.
    const long double vx = ExactSum(n, [x, mx](size_t i) { return (x[i] - mx) * (x[i] - mx); }) / (n - 1);
    const long double vy = ExactSum(n, [y, my](size_t i) { return (y[i] - my) * (y[i] - my); }) / (n - 1);
    const long double cxy = ExactSum(n, [x, y, mx, my](size_t i) { return (x[i] - mx) * (y[i] - my); }) / (n - 1);
    const long double corr = cxy / std::sqrt(vx * vy);
    const long double slope = cxy / vx;
    // A sum within (log2 n + 25) roundings of the magnitudes; a mean so made
    // within one rounding of the offset more, which adds its square to a
    // variance made from it.
    const double eps = std::numeric_limits<double>::epsilon();
    // For n = 10^6 the factor is about 45 eps, or 1e-14. At offset 1e8 the sum is near 1e14, so
    // sumBound is about 1 and meanBound about 1e-6; varBound is then about 2e-12 against a
    // variance near 8e-8.
    const double sumBound = (25 + std::log2(n)) * eps * static_cast<double>(std::fabs(sx));
    const double meanBound = sumBound / n + eps * offset;
    const double varBound = 2 * meanBound * meanBound + 50 * eps * static_cast<double>(vx);
    struct SCase {
      const wchar_t* text;
      std::vector<long double> exact;
      std::vector<double> tolerances;  // one for every element, or one for all
    };
    // The line's slope errs as the variances do; its intercept, the value at
    // x = 0 far from the data, that times the offset.
    const double slopeBound = 4 * static_cast<double>(slope) * varBound / static_cast<double>(vx);
    // Distances and lag products add products of the values as the program
    // rounds them; a distance is the root of such a sum and errs by half its
    // relative error.
    const auto products = [n](const double* a, const double* b, int lag) {
      // Stops lag places early because b is read that far ahead; with lag 1 the last product is
      // a[n - 2] * b[n - 1]. The cast encloses the whole product, so the factors are multiplied as
      // doubles before widening.
      return ExactSum(n - lag, [a, b, lag](size_t i) { return static_cast<long double>(a[i] * b[i + lag]); });
    };
    const long double xx = products(x, x, 0), yy = products(y, y, 0), xy0 = products(x, y, 0);
    const long double xx1 = products(x, x, 1), xy1 = products(x, y, 1);
    const double productBound = (25 + std::log2(n)) * eps;  // relative
    const auto root = [](long double s) { return std::sqrt(s); };
    // Uses the full relative bound of the sum, twice the half that the root needs.
    const auto rootBound = [productBound](long double s) { return productBound * static_cast<double>(std::sqrt(s)); };
    // Expected values follow the order of the result's elements. A single tolerance has to suit
    // the largest of them: Dist(yx, z) takes its bound from yy, as y exceeds x throughout.
    const SCase cases[] = {
        {L"Sum(x)", {sx}, {sumBound}},
        {L"Sum(x, 0, n - 1)", {sx}, {sumBound}},
        {L"Avr(x)", {mx}, {meanBound}},
        {L"Avr(xy, 0)", {mx, my}, {3 * meanBound}},
        {L"Avr(yx, 1)", {my, mx}, {3 * meanBound}},
        {L"Var(x)", {vx}, {varBound}},
        {L"StdDev(x)", {std::sqrt(vx)}, {varBound / std::sqrt(static_cast<double>(vx))}},
        {L"Var(x, y)", {cxy}, {3 * varBound}},
        {L"Var(xy)", {vx, cxy, cxy, vy}, {5 * varBound}},
        {L"Corr(x, y)", {corr}, {1e-7}},
        {L"Corr(xy)", {1, corr, corr, 1}, {1e-7}},
        {L"RPolyReg(1, y, x)", {my - slope * mx, slope}, {offset * slopeBound + 3 * meanBound, slopeBound}},
        {L"Dist(x, z)", {root(xx)}, {rootBound(xx)}},
        {L"Dist(yx, z)", {root(yy), root(xx)}, {rootBound(yy)}},
        {L"CorrFun(x, y, 2)", {xy0, xy1}, {productBound * static_cast<double>(xy0)}},
        {L"CorrFun(x, 2, 1)", {xx / n, xx1 / (n - 1)}, {productBound * static_cast<double>(xx / n)}},
    };
    // Read by name in Sum(x, 0, n - 1), so it must be set before the loop evaluates that text.
    m_resolver.Set(L"n", CFakeEvalResolver::EKind::kTable, CNumMatrix(static_cast<double>(n)));
    for (const SCase& c : cases) {
      SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
      m_eval.SetExpression(c.text);
      ASSERT_TRUE(m_eval.Evaluate());
      const CNumMatrix& r = *m_eval.GetResult();
      // Stops here on a wrong size, since the loop below indexes the raw elements without a check
      // of its own.
      ASSERT_EQ(static_cast<size_t>(r.GetElementCount()), c.exact.size());
      for (size_t k = 0; k < c.exact.size(); ++k) {
        // Elements past the end of the list reuse its last tolerance: the four of Var(xy) share
        // index 0, the two of RPolyReg have their own. The list must not be empty, as size() - 1
        // would wrap around.
        const double tolerance = c.tolerances[std::min(k, c.tolerances.size() - 1)];
        EXPECT_NEAR(r.GetElementPtr(0, 0)[k], static_cast<double>(c.exact[k]), tolerance) << k;
      }
    }
  }
}

}  // namespace
