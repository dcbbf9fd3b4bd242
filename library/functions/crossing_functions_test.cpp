#include "library/functions/crossing_functions.h"

#include <cmath>

#include "library/functions/function_test_support.h"

namespace crossing_functions_test {

CNumMatrix Column(const std::vector<double>& v) {
  CNumMatrix m(static_cast<int>(v.size()), 1);
  std::copy(v.begin(), v.end(), m.GetElementPtr(0, 0));
  return m;
}

class CrossingFunctionsTest : public testing::Test {
 protected:
  void Set(const wchar_t* name, const std::vector<double>& v) {
    m_resolver.Set(name, CFakeEvalResolver::EKind::kTable, Column(v));
  }
  CFakeEvalResolver m_resolver;
  CExEval m_eval{m_resolver};
};

TEST_F(CrossingFunctionsTest, ZeroCrossings) {
  // +1 for samples 0 .. 4, -1 for 5 .. 9 and so on: falling crossings at
  // positions 6, 16, .. 96, rising ones at 11, 21, .. 91.
  std::vector<double> square(100);
  for (int i = 0; i < 100; ++i) square[i] = (i / 5) % 2 == 0 ? 1.0 : -1.0;
  Set(L"sq", square);
  std::vector<double> low(50);
  for (int i = 0; i < 50; ++i) low[i] = i % 2 ? 0.4 : 0.1;
  Set(L"low", low);
  Set(L"wave", {1, -1, 1, -1, 1, -1, 1, -1});
  ExpectCases(m_eval, {
                          Gives(L"ZCross(sq)", {19}),
                          Gives(L"ZCross(sq, 1)", {18.0 / 91}),
                          Gives(L"ZCross(sq, 2)", {9.0 / 91}),
                          Gives(L"ZCross(sq, 3)", {2 * 91.0 / 18}),
                          Gives(L"ZCross(sq, 1, 0, 8000)", {8000 * 18.0 / 91}),
                          Gives(L"ZCross(sq, 9)", {19}),
                          // The low side must fall below -h: with h = 1 only the falling crossings count.
                          Gives(L"ZCross(sq, 0, 1)", {10}),
                          Gives(L"ZCross(sq, 0, 1.5)", {0}),
                          Gives(L"ZCross(low, 0, 0.5)", {0}),
                          Gives(L"ZCross(low, 2)", {0}),
                          // A single crossing: the rate is the count over the length.
                          Gives(L"ZCross(Fill(4, 1, -1), 1)", {0.25}),
                          Gives(L"ZCross(wave)", {7}),
                          Fails(L"ZCross(sq, 1, -1)"),
                          Fails(L"ZCross(sq, 1, 0, 0)"),
                          Fails(L"ZCross(5)"),
                      });
}

TEST_F(CrossingFunctionsTest, Segmentation) {
  // Two bursts above 5 in a floor of 1: samples 4 .. 8 and 14 .. 15.
  Set(L"c", {1, 1, 1, 3, 9, 9, 9, 9, 6, 2, 1, 1, 1, 4, 8, 8, 3, 1, 1, 1});
  // A burst that never falls back below off.
  Set(L"tail", {0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 5, 5, 4, 4, 4, 4});
  ExpectCases(m_eval, {
                          // on 5, off 2: runs of at least 2 above 5, widened to samples not above 2.
                          Gives(L"ASeg1(c, 1, 2, 0, 5, 2)", {2, 9, 12, 17}, 2, 2),
                          Gives(L"ASeg1(c, 1, 3, 0, 5, 2)", {2, 9}, 2, 1),
                          Gives(L"ASeg1(tail, 1, 2, 0, 4.5, 1)", {7, 15}, 2, 1),
                          // Peaks above fill + rel = 2, the flanks where they come within drop 2 of the top.
                          Gives(L"ASeg1(c, 0, 2, 0, 1, 1, 2)", {2, 4, 7, 9, 12, 14, 15, 17}, 4, 2),
                          Fails(L"ASeg1(c, 1, 1, 0, 5, 2)"),
                          Fails(L"ASeg1(c, 1, 6, 0, 5, 2)"),
                          Fails(L"ASeg1(c, 1, 2, 0, 2, 5)"),
                          Fails(L"ASeg1(c, 0, 2, 0, 1, 0, 2)"),
                          Fails(L"ASeg1(c, 0, 2, 0, 1, 1, 0)"),
                          Fails(L"ASeg1(c, 2, 2, 0, 5, 2)"),
                          Fails(L"ASeg1(c, 1, Fill(2, 2), 0, 5, 2)"),
                          Fails(L"ASeg1(c, 1, 2, 0, 50, 20)"),
                      });
  // Smoothing with half width 1 averages over three samples, the divisor
  // staying 3 at the ends.
  Set(L"bump", {0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0});
  ExpectCases(m_eval, {
                          Gives(L"ASeg1(bump, 1, 3, 1, 2.5, 0.5)", {3, 7}, 2, 1),
                      });

  // A NaN or an infinity far from the bursts leaves them as they were.
  std::vector<double> bursts(400, 0.0);
  std::fill(bursts.begin() + 100, bursts.begin() + 150, 1.0);
  std::fill(bursts.begin() + 300, bursts.begin() + 350, 1.0);
  for (const double odd : {0.0, std::nan(""), HUGE_VAL, 1e300}) {
    bursts[10] = odd;
    Set(L"x", bursts);
    SCOPED_TRACE(odd);
    ExpectCases(m_eval, {
                            Gives(L"ASeg1(x, 1, 10, 2, 0.5, 0.2)", {98, 151, 298, 351}, 2, 2),
                            Gives(L"ASeg1(x, 1, 10, 0, 0.5, 0.2)", {99, 150, 299, 350}, 2, 2),
                        });
  }
}

}  // namespace
