/*
 * Runs window expressions as text through the evaluator and compares the matrices that come back
 * with closed-form values, with each other or with an expected refusal. The fixture's resolver
 * supplies the named matrices that the expressions weight. Raw curves are checked apart from
 * scaled ones, whose gain is measured from the results instead of being computed here.
 */
#include "library/functions/windowing_functions.h"

#include <numbers>

#include "library/functions/function_test_support.h"

namespace {

class WindowingFunctionsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Values run down the columns, so raw Hann weights 0, 1, 0 turn 1, 2, 3 into 0, 2, 0.
    m_resolver.Set(L"m", CFakeEvalResolver::EKind::kTable, MakeMatrix(3, 2, {1, 2, 3, 10, 20, 30}));
    m_resolver.Set(L"two", CFakeEvalResolver::EKind::kTable, MakeMatrix(2, 2, {1, 2, 3, 4}));
  }
  CFakeEvalResolver m_resolver;
  // Declared after the resolver because members are built in that order and this one takes it.
  CExEval m_eval{m_resolver};
};

// Symmetric form: dividing by n - 1 puts zeros at both ends, so n must be above 1.
std::vector<double> Hann(int n) {
  std::vector<double> w(n);
  for (int k = 0; k < n; ++k) w[k] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * k / (n - 1));
  return w;
}

TEST_F(WindowingFunctionsTest, CurvesWeightsAndFailures) {
  const std::vector<double> hann8 = Hann(8);
  ExpectCases(m_eval, {
                          Gives(L"WHanning(8, 1)", hann8),
                          Gives(L"WHanning(m, 1)", {0, 2, 0, 0, 20, 0}, 3, 2),
                          // The number of a type reaches the same generator as its name.
                          Gives(L"Max(Abs(Window(2, 16, 1) - WHamming(16, 1)))", {0}),
                          Gives(L"Max(Abs(Window(4, 16, 1, 5) - WKaiser(16, 1, 5)))", {0}),
                          Gives(L"Window(12, 4, 1)", {1, 1, 1, 1}),
                          Gives(L"Window(0, 4, 1)", {1, 1, 1, 1}),
                          Gives(L"Window(-1, 4, 1)", {1, 1, 1, 1}),
                          // A Gaussian width outside (0, 20) falls back to 3.
                          Gives(L"Max(Abs(WGauss(64, 1, 25) - WGauss(64, 1)))", {0}),
                          Gives(L"Max(Abs(WBlackman(64, 1, 0.3) - WBlackman(64, 1, 0.16)))", {0}),
                          Fails(L"WHanning(2)"),
                          Fails(L"WHanning(two)"),
                          Fails(L"Window(m, 8)"),
                      });
}

// Without raw the window is scaled by its noise gain, the same on every call.
TEST_F(WindowingFunctionsTest, NoiseGainScalingIsRepeatable) {
  auto window = [this](const wchar_t* text) {
    m_eval.SetExpression(text);
    EXPECT_TRUE(m_eval.Evaluate());
    // Returns a copy, so a matrix outlives the next evaluation.
    return *m_eval.GetResult();
  };
  const CNumMatrix raw = window(L"WHanning(8, 1)"), scaled = window(L"WHanning(8)");
  // Taken at index 1, as index 0 would give 0 / 0.
  const double gain = scaled.GetAt(1, 0) / raw.GetAt(1, 0);
  EXPECT_GT(gain, 1.2);
  EXPECT_LT(gain, 2.0);
  for (int k = 1; k < 7; ++k) EXPECT_NEAR(scaled.GetAt(k, 0), gain * raw.GetAt(k, 0), 1e-12);
  EXPECT_EQ(window(L"WHanning(8)").GetAt(3, 0), scaled.GetAt(3, 0));
}

}  // namespace
