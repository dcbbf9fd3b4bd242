/*
 * Checks the eval function QRTK1 against direct calls of CPeriodFoldBuffer, so the cases cover the
 * reading of arguments and the layout of results more than the arithmetic. The fixture stores
 * named signals and a template in a fake resolver, and the expressions refer to them by name.
 * Expected values are computed in each test with the same signal, period and method as the
 * expression, and then compared through ExpectCases together with the calls that must fail.
 */
#include "library/functions/period_functions.h"

#include <cmath>
#include <vector>

#include "library/functions/function_test_support.h"
#include "library/functions/period_fold_buffer.h"

namespace period_functions_test {

using EKind = CFakeEvalResolver::EKind;

// n samples of a period-4 pattern on a level of 10, with a little noise;
// shift moves the pattern on by that many samples.
CNumMatrix Periodic(int n, int shift = 0) {
  static const double kPattern[] = {1, 3, 2, 5};
  CNumMatrix x(n, 1);
  // The sine does not repeat every 4 samples, so the periods differ a little and the deviations of
  // the phases are not all zero. With shift 1 the first sample takes the pattern value 3 instead
  // of 1.
  for (int i = 0; i < n; ++i) *x.GetElementPtr(i, 0) = 10 + kPattern[(i + shift) % 4] + 0.2 * std::sin(i * 1.3);
  return x;
}

std::vector<double> Column(const CNumMatrix& m, int column) {
  // The braces hold two pointers, which cannot become doubles, so this picks the constructor from
  // a range and copies the whole column.
  return {m.GetColumnPtr(column), m.GetColumnPtr(column) + m.GetRows()};
}

// Offers the signals by name and keeps the template twice: as "t" for the expressions and as
// m_template for the direct calls and expected values.
class PeriodFunctionsTest : public testing::Test {
 protected:
  void SetUp() override {
    m_resolver.Set(L"x16", EKind::kTable, Periodic(16));
    // A rising signal whose first differences are x16.
    CNumMatrix ramp(17, 1);
    const CNumMatrix& x16 = m_resolver.Get(L"x16");
    // Each difference of neighbours gives back a sample of x16 up to rounding. The 17 samples hold
    // 16 differences, just the 4 periods of 4 that a load needs.
    for (int i = 1; i < 17; ++i) *ramp.GetElementPtr(i, 0) = ramp.GetAt(i - 1, 0) + x16.GetAt(i - 1, 0);
    m_resolver.Set(L"ramp17", EKind::kTable, ramp);
    // One sample less than ramp17 leaves 15 differences, which is 3 whole periods and so too few.
    CNumMatrix ramp16(16, 1);
    std::copy_n(ramp.GetColumnPtr(0), 16, ramp16.GetColumnPtr(0));
    m_resolver.Set(L"ramp16", EKind::kTable, ramp16);
    m_resolver.Set(L"x64", EKind::kTable, Periodic(64));
    m_resolver.Set(L"shifted", EKind::kTable, Periodic(64, 1));
    CNumMatrix flat(64, 1);
    flat.SetAll(3.0);
    m_resolver.Set(L"flat", EKind::kTable, flat);
    std::vector<double> mean;
    std::vector<double> deviation;
    // The template comes from the unshifted signal by method 0, which is also what the expressions
    // get when they name no method.
    ASSERT_TRUE(CPeriodFoldBuffer::BuildTemplate(Elements(Periodic(64)), 64, 4, true, 0, mean, deviation));
    CNumMatrix t(4, 2);
    std::copy(mean.begin(), mean.end(), t.GetColumnPtr(0));
    std::copy(deviation.begin(), deviation.end(), t.GetColumnPtr(1));
    m_resolver.Set(L"t", EKind::kTable, t);
    m_template = t;
    // A third column is enough for this matrix to be refused as a template, although its 4 rows
    // would do.
    m_resolver.Set(L"t3", EKind::kTable, CNumMatrix(4, 3));
  }
  // The template's elements, column after column.
  std::vector<double> TemplateElements() const {
    // The function writes the means first and the deviations after them, so the expected values
    // must be joined in this order.
    std::vector<double> v = Column(m_template, 0);
    const std::vector<double> d = Column(m_template, 1);
    v.insert(v.end(), d.begin(), d.end());
    return v;
  }
  CFakeEvalResolver m_resolver;
  // Takes m_resolver when it is constructed, so it must stay declared after it: members are
  // initialised in the order of their declaration.
  CExEval m_eval{m_resolver};
  CNumMatrix m_template;
};

TEST_F(PeriodFunctionsTest, TemplatesFoldValuesOrDifferences) {
  std::vector<double> mean;
  std::vector<double> deviation;
  ASSERT_TRUE(CPeriodFoldBuffer::BuildTemplate(Elements(Periodic(16)), 16, 4, true, 0, mean, deviation));
  std::vector<double> both = mean;
  both.insert(both.end(), deviation.begin(), deviation.end());
  // The second call reuses mean and deviation, so the values of method 0 must have been copied
  // into both before it.
  ASSERT_TRUE(CPeriodFoldBuffer::BuildTemplate(Elements(Periodic(16)), 16, 4, true, 1, mean, deviation));
  std::vector<double> smoothed = mean;
  smoothed.insert(smoothed.end(), deviation.begin(), deviation.end());
  // The failing periods stop at different places: 5 needs 20 samples where x16 has 16, 3 passes
  // that test but is below the shortest period Load takes, and -4 is caught by the test for at
  // least 1.
  ExpectCases(m_eval, {
                          Gives(L"QRTK1(0, x16, 1, 4)", both, 4, 2),
                          // A fifth argument that is no scalar is no method.
                          Gives(L"QRTK1(0, x16, 1, 4, x16)", both, 4, 2),
                          Gives(L"QRTK1(0, x16, 1, 4, 1)", smoothed, 4, 2),
                          // Anything but exactly 1 folds the first differences.
                          Gives(L"QRTK1(0, ramp17, 0.999, 4)", both, 4, 2),
                          Gives(L"QRTK1(0, ramp17, 0, 4, 1)", smoothed, 4, 2),
                          Gives(L"QRTK1(0, x64, 1, 4)", TemplateElements(), 4, 2),
                          // 15 differences hold only 3 periods.
                          Fails(L"QRTK1(0, ramp16, 0, 4)"),
                          Fails(L"QRTK1(0, ramp16, 0.999, 4)"),
                          Fails(L"QRTK1(0, x16, 1, 4, 2)"),
                          Fails(L"QRTK1(0, x16, 1, 4, -1)"),
                          Fails(L"QRTK1(0, x16, 1, 5)"),
                          Fails(L"QRTK1(0, x16, 1, 3)"),
                          Fails(L"QRTK1(0, x16, 1, -4)"),
                          Fails(L"QRTK1(0, x16, 1, 62222222222225)"),
                          Fails(L"QRTK1(0, x16, x16, 4)"),
                          Fails(L"QRTK1(0, 5, 1, 4)"),
                          Fails(L"QRTK1(0, x16, 1)"),
                          Fails(L"QRTK1()"),
                          Fails(L"QRTK1(4, x16, 1, 4)"),
                          Fails(L"QRTK1(-1, x16, 1, 4)"),
                          Fails(L"QRTK1(x16, x16, 1, 4)"),
                      });
}

TEST_F(PeriodFunctionsTest, MatchLocateAndRemove) {
  std::vector<double> likelihood;
  ASSERT_TRUE(CPeriodFoldBuffer::MatchTemplate(Elements(Periodic(64, 1)), 64, 4, true, 0,
                                               m_template.GetColumnPtr(0), m_template.GetColumnPtr(1), likelihood));
  const int best = static_cast<int>(std::max_element(likelihood.begin(), likelihood.end()) - likelihood.begin());
  // The function locates with v = 3, which gives -1 unless the peak is above 1 - 1/3. A weaker
  // peak would make the expected index below wrong, so the test stops here.
  ASSERT_GT(likelihood[best], 2.0 / 3.0);
  std::vector<double> removed;
  ASSERT_TRUE(CPeriodFoldBuffer::RemovePattern(Elements(Periodic(64)), 64, 4, true, m_template.GetColumnPtr(0), 5,
                                               removed));
  // The refused templates are one with three columns, a scalar and a signal of one column. The
  // filled signal has 15 samples, one below the 4 * 4 that the template's 4 rows ask for.
  ExpectCases(m_eval, {
                          Gives(L"QRTK1(1, shifted, 1, t)", likelihood),
                          Gives(L"QRTK1(2, shifted, 1, t)", {static_cast<double>(best)}),
                          Gives(L"QRTK1(2, x64, 1, t, 0)", {0}),
                          // No shift above 2/3: -1, and the call succeeds.
                          Gives(L"QRTK1(2, flat, 1, t)", {-1}),
                          // The offset may pass the period; it must lie in the signal.
                          Gives(L"QRTK1(3, x64, 1, 5, t)", removed),
                          Fails(L"QRTK1(3, x64, 1, 64, t)"),
                          Fails(L"QRTK1(3, x64, 1, -1, t)"),
                          Fails(L"QRTK1(3, x64, 1, 5)"),
                          Fails(L"QRTK1(3, x64, 1, x64, t)"),
                          Fails(L"QRTK1(1, x64, 1, t3)"),
                          Fails(L"QRTK1(1, x64, 1, 4)"),
                          Fails(L"QRTK1(1, x16, 1, x16)"),
                          Fails(L"QRTK1(1, x64, 1, t, 2)"),
                          Fails(L"QRTK1(1, Fill(15, 1, 0), 1, t)"),
                      });
}

}  // namespace
