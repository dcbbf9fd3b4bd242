/*
 * Evaluates the scale functions on scalars, vectors and a small table and compares them with
 * closed formulas. The cases also fix the values returned where a logarithm has no finite result,
 * and a second test sends frequencies to a scale and back.
 */
#include "library/functions/scale_functions.h"

#include <cmath>

#include "dsp/weighting/frequency_weighting.h"
#include "library/functions/function_test_support.h"

namespace {

class ScaleFunctionsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The table holds a zero and a negative frequency beside ordinary ones, so one call shows that
    // the guard works per element and the shape is kept.
    m_resolver.Set(L"f", CFakeEvalResolver::EKind::kTable, MakeMatrix(2, 2, {0, 700, -5, 1400}));
  }
  CFakeEvalResolver m_resolver;
  CExEval m_eval{m_resolver};
};

TEST_F(ScaleFunctionsTest, ConversionsAndTheirGuards) {
  // The scale is 2595 log10(1 + f / 700), so 700 Hz gives the logarithm of 2 and 1400 Hz that of
  // 3.
  const double mel700 = 2595 * std::log10(2.0);
  const double hth1000 = 3.64 - 6.5 * std::exp(-0.6 * 2.3 * 2.3) + 0.001;
  // In the fourth Hz2Cent case the vector is no usable reference, so 440 stands in and only the
  // offset 100 remains. Zero input maps to -1000000, which Cent2Hz takes back to 0. Log2Lin(20, 2,
  // 10) is 2 * 10^(20 / 10) = 200, and HTH(0) takes the value at 1000 Hz.
  ExpectCases(m_eval, {
                          Gives(L"Hz2Mel(700)", {mel700}),
                          Gives(L"Hz2Mel(f)", {0, mel700, 0, 2595 * std::log10(3.0)}, 2, 2),
                          Gives(L"Mel2Hz(2595)", {6300}),
                          Gives(L"Mel2Hz(-1)", {0}),
                          Gives(L"Hz2ERB(165.4)", {16.7 * std::log10(2.0)}),
                          Gives(L"ERB2Hz(0)", {0}),
                          Gives(L"Hz2Bark(0)", {0}),
                          Gives(L"Hz2Cent(880)", {1200}),
                          Gives(L"Hz2Cent(880, 440, 100)", {1300}),
                          Gives(L"Hz2Cent(440, VV(1, 2), 100)", {100}),
                          Gives(L"Hz2Cent(0)", {-1000000}),
                          Gives(L"Cent2Hz(1200)", {880}),
                          Gives(L"Cent2Hz(-1000000)", {0}),
                          Gives(L"Lin2Log(10)", {20}),
                          Gives(L"Lin2Log(100, 1, 10)", {20}),
                          Gives(L"Lin2Log(0)", {-1000000}),
                          Gives(L"dB(20)", {10}),
                          Gives(L"Log2Lin(20, 2, 10)", {200}),
                          Gives(L"HTH(1000)", {hth1000}),
                          Gives(L"HTH(0)", {hth1000}),
                          Gives(L"HTH(1000, 1)", {std::pow(10.0, hth1000 / 20)}),
                          Gives(L"HTH(VV(1000, 0), 2)", {-20 * std::log10(FrequencyWeighting(1000, 0)), 80}),
                          Gives(L"HTH(100, 3)", {FrequencyWeighting(100, 0)}),
                          Gives(L"HTH(100, 5)", {FrequencyWeighting(100, 1)}),
                          Gives(L"HTH(100, 4)", {-20 * std::log10(FrequencyWeighting(100, 1))}),
                          Fails(L"HTH(100, 6)"),
                          Fails(L"HTH(100, -1)"),
                      });
}

// The ERB pair is not an exact inverse (0.06 against 1 / 16.7).
TEST_F(ScaleFunctionsTest, InversesReturnTheFrequency) {
  for (double hz : {1.0, 50.0, 440.0, 1000.0, 8000.0, 20000.0}) {
    for (const auto& [to, back] : {std::pair{L"Hz2Mel", L"Mel2Hz"}, {L"Hz2Cent", L"Cent2Hz"}}) {
      // The number is written with six decimals, which is exact for these whole frequencies, so
      // the text adds no error.
      m_eval.SetExpression(std::wstring(back) + L"(" + to + L"(" + std::to_wstring(hz) + L"))");
      ASSERT_TRUE(m_eval.Evaluate());
      EXPECT_NEAR(m_eval.GetResult()->GetAt(0, 0), hz, 1e-12 * hz) << to;
    }
  }
}

}  // namespace
