#include "library/functions/filter_functions.h"

#include <complex>
#include <numbers>

#include "library/functions/function_test_support.h"

namespace filter_functions_test {

CNumMatrix Column(const std::vector<double>& v) {
  CNumMatrix m(static_cast<int>(v.size()), 1);
  std::copy(v.begin(), v.end(), m.GetElementPtr(0, 0));
  return m;
}

std::vector<double> Values(const CNumMatrix& m) {
  return std::vector<double>(m.GetElementPtr(0, 0), m.GetElementPtr(0, 0) + m.GetElementCount());
}

class FilterFunctionsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::vector<double> x(200);
    for (size_t i = 0; i < x.size(); ++i) x[i] = std::sin(0.05 * i * i) + (i % 7 == 0 ? 1.0 : 0.0);
    Set(L"x", x);
    Set(L"x1", std::vector<double>(x.begin(), x.begin() + 77));
    Set(L"x2", std::vector<double>(x.begin() + 77, x.end()));
    Set(L"ten", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  }
  void Set(const wchar_t* name, const std::vector<double>& v) { Set(name, Column(v)); }
  void Set(const wchar_t* name, CNumMatrix m) { m_resolver.Set(name, CFakeEvalResolver::EKind::kTable, std::move(m)); }
  CNumMatrix Eval(const std::wstring& text) {
    m_eval.SetExpression(text);
    EXPECT_TRUE(m_eval.Evaluate()) << testing::PrintToString(text) << " code " << m_eval.GetError();
    return m_eval.GetResult() ? *m_eval.GetResult() : CNumMatrix();
  }
  CFakeEvalResolver m_resolver;
  CExEval m_eval{m_resolver};
};

// |H(e^(i 2 pi f))| of the coefficient columns (numerator in column 0).
double Magnitude(const CNumMatrix& c, double f) {
  std::complex<double> b, a;
  for (int i = 0; i < c.GetRows(); ++i) {
    const std::complex<double> z = std::polar(1.0, -2 * std::numbers::pi * f * i);
    b += c.GetAt(i, 0) * z;
    a += c.GetAt(i, 1) * z;
  }
  return std::abs(b / a);
}

// A filter of millions of taps takes seconds to design; a long one longer to run.
TEST_F(FilterFunctionsTest, LongFirDesignsAndRunsGiveUpWhenStopped) {
  ExpectStopsPerBlock(m_eval, m_resolver, L"FIR1", L"FIR1(0.1, 0.2, 3000000)");
  ExpectStopsPerBlock(m_eval, m_resolver, L"FIR1", L"FIR1(0.1, 0.2, 20001, x)");
}

// The result of a long run is taken as the filter writes it, not zeroed first.
TEST_F(FilterFunctionsTest, LongFirRunsTakeTheirResultAsTheyWriteIt) {
  Set(L"long", CNumMatrix(5000000, 1));
  ExpectTakesMemoryBetweenStopQuestions(m_eval, m_resolver, L"FIR1(0.1, 0.2, 5, long)");
}

TEST_F(FilterFunctionsTest, IirDesignPutsTheNumeratorFirst) {
  const CNumMatrix lowPass = Eval(L"IIR1(0, 0.1)");
  ASSERT_EQ(lowPass.GetRows(), 6);
  ASSERT_EQ(lowPass.GetColumns(), 2);
  EXPECT_EQ(lowPass.GetAt(0, 1), 1.0);
  // Elliptic, 0.5 dB ripple in the pass band, 40 dB down in the stop band.
  for (double f : {0.0, 0.05, 0.1}) EXPECT_GT(Magnitude(lowPass, f), std::pow(10, -0.5 / 20) - 1e-9) << f;
  for (double f : {0.2, 0.3, 0.5}) EXPECT_LT(Magnitude(lowPass, f), std::pow(10, -40 / 20.0) + 1e-9) << f;
  // The upper edge beyond 0.5 makes a high pass at the lower one.
  const CNumMatrix highPass = Eval(L"IIR1(0.1, 0.6, 4, 1, 40, 0, 1)");
  EXPECT_NEAR(Magnitude(highPass, 0.5), 1.0, 1e-9);
  EXPECT_NEAR(Magnitude(highPass, 0.1), std::sqrt(0.5), 1e-6);
  ExpectCases(m_eval, {
                          Fails(L"IIR1(0.2, 0.1)"),
                          Fails(L"IIR1(0, 0.1, 30, 0.5, 40, 0, 1)"),
                          Fails(L"IIR1(0, 0.1, 5, 0.5, 40, 0, 7)"),
                          Gives(L"Rows(IIR1(0.1, 0.2, 3))", {7}),
                          Gives(L"Rows(FIR1(0.1, 0.2, 31))", {31}),
                          Gives(L"Rows(FIR1(0.1, 0.2, 32))", {33}),
                          Fails(L"FIR1(0.3, 0.2, 31)"),
                          Fails(L"IIR1(0, 0.1, 5, 0.5, 40, 0, 3, 1)"),
                      });
}

// Filtering with a designed filter equals running its coefficients from rest;
// two halves with the state written back in between equal one call.
TEST_F(FilterFunctionsTest, StateCarriesAcrossCalls) {
  const CNumMatrix c = Eval(L"IIR1(0.05, 0.2, 4, 1, 40, 0, 2)");
  Set(L"c", c);
  const std::vector<double> whole = Values(Eval(L"IIR1(0.05, 0.2, 4, 1, 40, 0, 2, x)"));
  Set(L"s", CNumMatrix(c.GetRows(), 2));
  std::vector<double> halves = Values(Eval(L"IIR2(c, s, x1)"));
  const std::vector<double> second = Values(Eval(L"IIR2(c, s, x2)"));
  halves.insert(halves.end(), second.begin(), second.end());
  ASSERT_EQ(halves.size(), whole.size());
  for (size_t i = 0; i < whole.size(); ++i) EXPECT_NEAR(halves[i], whole[i], 1e-12) << i;

  const CNumMatrix b = Eval(L"FIR1(0.1, 0.3, 15)");
  Set(L"b", b);
  const std::vector<double> direct = Values(Eval(L"FIR1(0.1, 0.3, 15, x)"));
  Set(L"d", CNumMatrix(15, 1));
  std::vector<double> parts = Values(Eval(L"FIR2(b, d, x1)"));
  const std::vector<double> rest = Values(Eval(L"FIR2(b, d, x2)"));
  parts.insert(parts.end(), rest.begin(), rest.end());
  ASSERT_EQ(parts.size(), direct.size());
  for (size_t i = 0; i < direct.size(); ++i) EXPECT_NEAR(parts[i], direct[i], 1e-12) << i;
  EXPECT_EQ(m_resolver.Get(L"d").GetAt(14, 0), m_resolver.Get(L"x").GetAt(199, 0));
}

TEST_F(FilterFunctionsTest, RunningGivenCoefficients) {
  Set(L"unit", MakeMatrix(2, 2, {1, 0, 1, 0}));
  Set(L"s2", CNumMatrix(2, 2));
  // y(t) = x(t) + 0.5 y(t-1), decimated by 3.
  Set(L"leak", MakeMatrix(2, 2, {1, 0, 1, -0.5}));
  Set(L"s3", CNumMatrix(2, 2));
  Set(L"avg", MakeVector({1, 2, 3}));
  Set(L"d3", MakeVector({0, 0, 0}));
  Set(L"d4", MakeVector({0, 0, 0}));
  ExpectCases(m_eval, {
                          Gives(L"IIR2(unit, s2, ten)", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
                          Gives(L"IIR2(leak, s3, ten, 3)", {1, 6.125, 12.015625, 18.001953125}),
                          // The newest sample weighs with the last coefficient.
                          Gives(L"FIR2(avg, d3, 5)", {15}),
                          Gives(L"FIR2(avg, d3, 1)", {13}),
                          Gives(L"FIR2(avg, d4, ten, 3)", {3, 2 + 6 + 12, 5 + 12 + 21, 8 + 18 + 30}),
                          Fails(L"IIR2(unit, d3, ten)"),
                          Fails(L"IIR2(unit, s2, unit)"),
                          Fails(L"FIR2(avg, s2, ten)"),
                          Fails(L"FIR2(unit, s2, ten)"),
                      });
  // The identity leaves the last input in both rows of column 0.
  EXPECT_EQ(m_resolver.Get(L"s2").GetAt(0, 0), 10);
  EXPECT_EQ(m_resolver.Get(L"s2").GetAt(1, 0), 10);
  EXPECT_EQ(Values(m_resolver.Get(L"d3")), (std::vector<double>{0, 5, 1}));
}

}  // namespace
