#include "library/functions/formant_functions.h"

#include "library/functions/function_test_support.h"

namespace {

class FormantFunctionsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Six frames of three candidates, then the same as (frequency, bandwidth) pairs.
    CNumMatrix c(6, 3), pairs(6, 6);
    for (int t = 0; t < 6; ++t) {
      const double row[3] = {500.0 + 10 * t, 1500.0 - 10 * t, 2500.0};
      for (int j = 0; j < 3; ++j) {
        *c.GetElementPtr(t, j) = row[j];
        *pairs.GetElementPtr(t, 2 * j) = row[j];
        // The bandwidth of F2 leaps in frame 3 alone.
        *pairs.GetElementPtr(t, 2 * j + 1) = j == 1 && t == 3 ? 400 : 80;
      }
    }
    m_resolver.Set(L"c", CFakeEvalResolver::EKind::kTable, c);
    m_resolver.Set(L"pairs", CFakeEvalResolver::EKind::kTable, pairs);
    m_resolver.Set(L"r", CFakeEvalResolver::EKind::kTable,
                   MakeMatrix(3, 4, {200, 800, 2000, 1000, 2200, 3500, 0, 0, 0, 0, 0, 0}));
    m_resolver.Set(L"r2", CFakeEvalResolver::EKind::kTable, MakeMatrix(2, 4, {200, 800, 1000, 2200, 0, 0, 0, 0}));
    m_resolver.Set(L"r3", CFakeEvalResolver::EKind::kTable,
                   MakeMatrix(3, 3, {200, 800, 2000, 1000, 2200, 3500, 0, 0, 0}));
    m_resolver.Set(L"v", CFakeEvalResolver::EKind::kTable, MakeVector({0, 1, 1, 1, 1, 1}));
  }
  CFakeEvalResolver m_resolver;
  CExEval m_eval{m_resolver};
};

TEST_F(FormantFunctionsTest, ShapesAndFailures) {
  const std::vector<double> tracks = {500,  510,  520,  530,  540,  550,  1500, 1490, 1480,
                                      1470, 1460, 1450, 2500, 2500, 2500, 2500, 2500, 2500};
  std::vector<double> broken = tracks;
  broken[6 + 3] = 0;  // F2 bridges the frame whose bandwidth does not fit
  ExpectCases(m_eval, {
                          Gives(L"FORMANTS(0, c, 0, r, 0.01)", tracks, 6, 3),
                          // The default tolerance (half the range) per unit of time.
                          Gives(L"FORMANTS(0, c, 0, r, 0.01, 0.01)", tracks, 6, 3),
                          Gives(L"FORMANTS(1, pairs, 0, r, 0.01)", broken, 6, 3),
                          // A leading unvoiced frame shorter than the shortest segment gives 0.
                          Gives(L"Sum(FORMANTS(0, c, v, r, 0.01)) - Sum(c) + 500 + 1500 + 2500", {0}),
                          Fails(L"FORMANTS(2, c, 0, r, 0.01)"),
                          Fails(L"FORMANTS(0, c, 0, r2, 0.01)"),
                          Fails(L"FORMANTS(0, c, 0, r3, 0.01)"),
                          Fails(L"FORMANTS(0, c, 0, r, 0)"),
                          Fails(L"FORMANTS(0, c, 0, r, 0.01, 1, 0.04)"),
                          Fails(L"FORMANTS(1, c, 0, r, 0.01)"),
                          Fails(L"FORMANTS(0, 5, 0, r, 0.01)"),
                      });
}

}  // namespace
