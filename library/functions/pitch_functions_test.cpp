/*
 * Runs F0AC through the evaluator on a synthetic tone of known pitch and on inputs that must be
 * refused. The tone is 16000 samples of a 200 Hz sine, taken as one second at fs 16000, so both
 * the frame counts and the pitch can be worked out by hand. One test looks at results and
 * failures, one at the exact wording of each refusal, and the last at stopping a long analysis.
 */
#include "library/functions/pitch_functions.h"

#include <limits>
#include <numbers>

#include "library/functions/function_test_support.h"

namespace {

// Holds the named signals for all tests. m_eval is built from m_resolver and therefore has to be
// declared after it.
class PitchFunctionsTest : public testing::Test {
 protected:
  void SetUp() override {
    CNumMatrix tone(16000, 1);
    for (int i = 0; i < 16000; ++i)
      *tone.GetElementPtr(i, 0) = 0.5 + std::sin(2 * std::numbers::pi * 200 * i / 16000.0);
    m_resolver.Set(L"tone", CFakeEvalResolver::EKind::kTable, tone);
    // One sample short: the default window is 0.04 s, and two of them at fs 16000 need 2 * 0.04 *
    // 16000 = 1280 samples.
    m_resolver.Set(L"short", CFakeEvalResolver::EKind::kTable, CNumMatrix(1279, 1));
    m_resolver.Set(L"zero", CFakeEvalResolver::EKind::kTable, CNumMatrix(16000, 1));
    // A 1 x 1 matrix is the way to hand NaN to the function as a scalar option.
    CNumMatrix nan(1, 1);
    *nan.GetElementPtr(0, 0) = std::numeric_limits<double>::quiet_NaN();
    m_resolver.Set(L"nan", CFakeEvalResolver::EKind::kTable, nan);
  }
  CFakeEvalResolver m_resolver;
  CExEval m_eval{m_resolver};
};

// The options replace their defaults only when positive; the mean is removed.
TEST_F(PitchFunctionsTest, OptionsAndFailures) {
  // The row counts follow from (1 - window) / step. By default the window is 0.04 s and the step a
  // quarter of it, so 0.96 / 0.01 = 96 frames; a step of 0.02 halves that to 48.
  ExpectCases(m_eval, {
                          Gives(L"Rows(F0AC(tone, 16000))", {96}),
                          Gives(L"Rows(F0AC(tone, 16000, 0.02))", {48}),
                          Gives(L"Rows(F0AC(tone, 16000, -1, 100))", {129}),  // trunc((1 - 0.03) / 0.0075)
                          Gives(L"Round(Avr(F0AC(tone, 16000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)))", {200}),
                          Gives(L"Round(Min(F0AC(tone, 16000, 0.005, 150, 300)))", {200}),
                          // More candidates than a frame can have cost no memory.
                          Gives(L"Round(Max(F0AC(tone, 16000, 0, 75, 400, 3, 1e9)))", {200}),
                          // NaN is no positive count: the defaults hold.
                          Gives(L"Rows(F0AC(tone, 16000, 0, 75, 400, nan, nan))", {96}),
                          Fails(L"F0AC(tone, 16000, 0, 75, 5000)"),
                          Fails(L"F0AC(tone, 16000, 0, 400, 400)"),
                          Fails(L"F0AC(tone, 0)"),
                          Fails(L"F0AC(tone, Fill(2, 1))"),
                          Fails(L"F0AC(short, 16000)"),
                          Fails(L"F0AC(zero, 16000)"),
                          Fails(L"F0AC(16000, 16000)"),
                      });
}

// A refusal names the function and says why.
TEST_F(PitchFunctionsTest, RefusalsSayWhy) {
  // The settings are checked in a fixed order and the first one that fails gives the text, so each
  // case must be sound in everything checked before its own fault. With one period the window is
  // 16000 / 75 = 213 samples, half of it 106.
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"F0AC(tone, 16000, 0, 75, 5000)", L"fmax is above fs/4"},
      {L"F0AC(tone, 16000, 0, 400, 400)", L"fmin is not below fmax"},
      {L"F0AC(tone, 0)", L"fs is no number above 0"},
      {L"F0AC(tone, Fill(2, 1))", L"fs is no number"},
      {L"F0AC(short, 16000)", L"X holds 1279 samples, two windows of periods/fmin need 1280"},
      {L"F0AC(zero, 16000)", L"every sample of X equals their mean"},
      {L"F0AC(16000, 16000)", L"X is no vector"},
      {L"F0AC(tone, 16000, 1e-12)", L"dt 1e-12 s is shorter than one sample, 1/fs = 6.25e-05 s"},
      {L"F0AC(tone, 16000, 1e-300)", L"dt 1e-300 s is shorter than one sample, 1/fs = 6.25e-05 s"},
      {L"F0AC(tone, 16000, 1e-6)", L"dt 1e-06 s is shorter than one sample, 1/fs = 6.25e-05 s"},
      {L"F0AC(tone, 16000, 0.03)", L"dt 0.03 s is above half the window periods/fmin, 0.02 s"},
      // 1/75 s holds 213 samples, one period of 75 Hz.
      {L"F0AC(tone, 16000, 0, 75, 400, 1)",
       L"half the window periods/fmin holds 106 samples, less than one period of fmin, 213"},
      {L"F0AC(tone, 16000, 0, 75, 400, 2^31)", L"periods 2147483648 is above the largest count, 2147483647"},
      {L"F0AC(tone, 16000, 0, 75, 400, 3, 1e300)", L"maxcand 1e+300 is above the largest count, 2147483647"},
  };
  for (const auto& [expression, why] : cases) {
    m_eval.SetExpression(expression);
    EXPECT_FALSE(m_eval.Evaluate());
    EXPECT_EQ(m_eval.GetFailureText(), std::wstring(L"eval function F0AC failed: ") + why);
  }
  // The last case left a failure text in the same evaluator, so this also shows that a successful
  // call clears it.
  m_eval.SetExpression(L"F0AC(tone, 16000)");
  EXPECT_TRUE(m_eval.Evaluate());
  EXPECT_EQ(m_eval.GetFailureText(), L"");
}

// Small steps over a long signal take minutes.
TEST_F(PitchFunctionsTest, ALongTrackGivesUpWhenStopped) {
  // A step of 0.0005 s is 8 samples and gives about 1920 frames, enough work to be interrupted. A
  // stopped analysis fails without a refusal text of its own.
  ExpectStopsPerBlock(m_eval, m_resolver, L"F0AC", L"F0AC(tone, 16000, 0.0005)");
}

}  // namespace
