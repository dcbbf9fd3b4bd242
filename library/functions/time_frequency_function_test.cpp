#include "library/functions/time_frequency_function.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/kit/cohen_analyser.h"
#include "library/functions/function_test_support.h"

namespace {

class TimeFrequencyFunctionTest : public testing::Test {
 protected:
  TimeFrequencyFunctionTest() : eval(resolver) {
    // A sine at an eighth of the rate: 1000 Hz at 8 kHz.
    CNumMatrix x(2000, 1);
    for (int i = 0; i < 2000; ++i) *x.GetElementPtr(i, 0) = std::sin(std::numbers::pi / 4 * i + 0.2);
    resolver.Set(L"x", CFakeEvalResolver::EKind::kTemporary, std::move(x));
  }
  const CNumMatrix& Evaluate(const std::wstring& text) {
    eval.SetExpression(text);
    EXPECT_TRUE(eval.Evaluate()) << testing::PrintToString(text) << " code " << eval.GetError();
    return *eval.GetResult();
  }

  CFakeEvalResolver resolver;
  CExEval eval;
};

TEST_F(TimeFrequencyFunctionTest, QueueFramesAsColumns) {
  ExpectCases(eval, {
                        // Centred frames of 2 at step 1: one zero before and one after.
                        Gives(L"QRTK3(VV(1, 2, 3, 4, 5, 6, 7, 8), 8, 1, 2)",
                              {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 0}, 2, 9),
                        // One row of frames lies as one column.
                        Gives(L"QRTK3(VV(1, 2, 3, 4, 5, 6), 8, 1, 1)", {0, 1, 2, 3, 4, 5, 6, 0}),
                        Fails(L"QRTK3(VV(1, 2, 3), 8, 1, 2)"),  // 4 frames
                        Fails(L"QRTK3(VV(1, 2, 3, 4, 5, 6), 8, 0, 2)"),
                        Fails(L"QRTK3(VV(1, 2, 3, 4, 5, 6), 8, 1, 0)"),
                        Fails(L"QRTK3(VV(1, 2, 3, 4, 5, 6), 8, 1)"),
                    });
  // The doubled rate and the analytic signal give two values per sample.
  const CNumMatrix& doubled = Evaluate(L"QRTK3(x, 9, 100, 50)");
  EXPECT_EQ(doubled.GetRows(), 100);
  EXPECT_EQ(doubled.GetColumns(), 1 + (2000 + 25 + 254 - 50) / 100);  // the filter's delay in the trailing zeros
  EXPECT_EQ(Evaluate(L"QRTK3(x, 11, 100, 50)").GetRows(), 100);
  EXPECT_EQ(Evaluate(L"QRTK3(x, 10, 100, 50)").GetRows(), 50);
}

TEST_F(TimeFrequencyFunctionTest, DistributionsOneFramePerRow) {
  // N 64 gives 9 values (pseudo Wigner-Ville) or 17 (Choi-Williams) per frame.
  const CNumMatrix& wv = Evaluate(L"QRTK3(x, 0, 100, 64, 2, 9, 1)");
  ASSERT_EQ(wv.GetColumns(), 9);
  ASSERT_EQ(wv.GetRows(), 21);
  // Frame 10 peaks at 1/8 of the rate: bin 32 / 8 = 4 of steps of rate / N.
  std::vector<double> row;
  for (int j = 0; j < 9; ++j) row.push_back(*wv.GetElementPtr(10, j));
  EXPECT_EQ(std::max_element(row.begin(), row.end()) - row.begin(), 4);

  // The rows are the analyser's frames.
  CCohenAnalyser a;
  ASSERT_TRUE(a.InitChoiWilliams(7, 100, 1.0, -1, 64, 1, 9, 2.5, 1e-10));
  const CNumMatrix& x = resolver.Get(L"x");
  ASSERT_TRUE(a.AddBuffer(x.GetElementPtr(0, 0), 2000));
  ASSERT_TRUE(a.AddBuffer(nullptr, 0));
  const CNumMatrix& cw = Evaluate(L"QRTK3(x, 4, 100, 64, 1, 9, 2.5)");
  ASSERT_EQ(cw.GetColumns(), 17);
  ASSERT_EQ(cw.GetRows(), a.GetFrameCount());
  for (int f = 0; f < cw.GetRows(); ++f) {
    ASSERT_TRUE(a.ProcessFrame());
    for (int j = 0; j < 17; ++j) ASSERT_EQ(*cw.GetElementPtr(f, j), a.Result()[static_cast<size_t>(j)]);
  }
  EXPECT_EQ(Evaluate(L"QRTK3(x, 3, 100, 64, 0, 0, 0)").GetColumns(), 9);  // analytic signal
  EXPECT_EQ(Evaluate(L"QRTK3(x, 5, 100, 64, 0, 9, 0)").GetColumns(), 64 / 2 + 1);  // the doubled rate: N 64
}

TEST_F(TimeFrequencyFunctionTest, RefusedCallsFailWith33) {
  ExpectCases(eval, {
                        Fails(L"QRTK3()"),
                        Fails(L"QRTK3(x)"),
                        Fails(L"QRTK3(5, 8, 1, 2)"),
                        Fails(L"QRTK3(x, VV(0, 1), 100, 64, 0, 0, 0)"),
                        Fails(L"QRTK3(x, 12, 100, 64, 0, 0, 0)"),
                        Fails(L"QRTK3(x, -1, 100, 64, 0, 0, 0)"),
                        Fails(L"QRTK3(x, 0, 100, 64, 0, 0)"),  // six arguments
                        Fails(L"QRTK3(x, 0, 0, 64, 0, 0, 0)"),
                        Fails(L"QRTK3(x, 0, 100, 63, 0, 0, 0)"),
                        Fails(L"QRTK3(x, 4, 100, 1000000000, 0, 0, 0)"),
                        Fails(L"QRTK3(VV(1, 2, 3, 4, 5, 6, 7, 8), 0, 100, 64, 0, 0, 0)"),  // too short for 5 frames
                    });
}

}  // namespace
