/*
 * Evaluates Sum, WSum, Hist, Sort and Median as text expressions and compares the elements of each
 * result, listed column by column, with literal values. SetUp stores named tables in a fake
 * resolver, through which the evaluator finds the names used in an expression. Refused input, such
 * as empty intervals or keys out of range, is tested beside input that succeeds.
 */
#include "library/functions/interval_functions.h"

#include <cmath>

#include "library/functions/function_test_support.h"

namespace {

class IntervalFunctionsTest : public testing::Test {
 protected:
  void SetUp() override {
    m_resolver.Set(L"v", CFakeEvalResolver::EKind::kTable, MakeVector({1, 2, 3, 4, 5}));
    // Not ascending: 1.5 stands after 3, so WSum reaches it only if no earlier element exceeds the
    // upper limit. From 0 to 1.5 the scan stops at 2 and gives 1 + 2; from 1.5 to 3 it runs to the
    // end and gives 3 + 4 + 5.
    m_resolver.Set(L"x", CFakeEvalResolver::EKind::kTable, MakeVector({0, 1, 2, 3, 1.5}));
    // 3 x 2: rows (3, 30), (1, 10), (1, 20).
    m_resolver.Set(L"m", CFakeEvalResolver::EKind::kTable, MakeMatrix(3, 2, {3, 1, 1, 30, 10, 20}));
    m_resolver.Set(L"n", CFakeEvalResolver::EKind::kTable, MakeVector({2, std::nan(""), -1, std::nan(""), 0, -0.0}));
  }
  CFakeEvalResolver m_resolver;
  // Must stay below m_resolver, since members are constructed in order of declaration and this one
  // takes the resolver.
  CExEval m_eval{m_resolver};
};

// Sum reads limits as indices from 0 with both ends included: 0, 4, 2 means 0 to 2 and 2 to 4, so
// element 2 counts twice.
TEST_F(IntervalFunctionsTest, SumsOverIntervals) {
  ExpectCases(m_eval, {
                          Gives(L"Sum(m)", {65}),
                          Gives(L"Sum(v, VV(0, 2, 4))", {6, 12}),
                          Gives(L"Sum(v, VMCol(VV(0, 3), VV(1, 4)))", {3, 9}),
                          Gives(L"Sum(v, VV(0, 1), VV(2, 3))", {6, 9}),
                          Gives(L"Sum(v, 0, 4, 2)", {6, 12}),
                          Fails(L"Sum(v, VV(0, 2, 5))"),
                          Fails(L"Sum(v, VV(1, 1))"),
                          Fails(L"Sum(v, 0, 4, 0)"),
                          Fails(L"Sum(v, 4, 0, 2)"),
                          Fails(L"Sum(3, VV(0, 1))"),
                          Gives(L"WSum(x, v, 0, VV(0, 1.5, 3))", {1 + 2, 3 + 4 + 5}),
                          Gives(L"WSum(x, v, 1, 0, 2, 1)", {1.0 * 2}),
                          Gives(L"WSum(x, v, 2, 0, 2, 1)", {0 + 2 * 1.0 + 0}),
                          Gives(L"WSum(x, v, 3, 0, 2, 1)", {0.08 * 1 + 1.0 * 2 + 0.08 * 3}),
                          Gives(L"WSum(x, v, 9, 0, 4, 1)", {1 + 2 + 3 + 4 + 5}),
                          Fails(L"WSum(x, v, 0, 0, 4, 1, 1)"),
                          Fails(L"WSum(x, VV(1, 2), 0, 0, 4, 1)"),
                      });
}

// An interval holds its lower limit but not its upper: with edges 0, 2.5, 5, 7.5 and 10, the value
// 2.5 falls into the second and 10 into none.
TEST_F(IntervalFunctionsTest, Histograms) {
  ExpectCases(m_eval, {
                          Gives(L"Hist(VV(0, 2.5, 9.99, 10), 0, 10, 4)", {1, 1, 0, 1}),
                          Gives(L"Hist(m, VV(0, 2, 40))", {2, 4}),
                          Gives(L"Hist(v, VMCol(VV(0, 2), VV(3, 6)))", {2, 4}),
                          Gives(L"Hist(n, -1, 2, 3)", {1, 2, 0}),
                          Gives(L"Hist(VV(-1e308, 5e307, 1e308), VV(-1.5e308, 0, 1.5e308))", {1, 2}),
                          Fails(L"Hist(v, VV(1, 1))"),
                          Fails(L"Hist(v, 1, 2, 3, 4)", 3),
                      });
}

// Equal keys keep their order in descending sorts too: by its first column, m gives 30, 10, 20 in
// the second.
TEST_F(IntervalFunctionsTest, SortingIsStableWithNanLast) {
  const double nan = std::nan("");
  ExpectCases(m_eval, {
                          Gives(L"Sort(0, VV(3, 1, 2))", {1, 2, 3}),
                          Gives(L"Sort(1, VV(3, 1, 2))", {3, 2, 1}),
                          Gives(L"Sort(0, m)", {1, 1, 3, 10, 20, 30}, 3, 2),
                          Gives(L"Sort(1, m)", {3, 1, 1, 30, 10, 20}, 3, 2),
                          Gives(L"Sort(1, m, 1)", {3, 1, 1, 30, 20, 10}, 3, 2),
                          Gives(L"Sort(2, Trn(m), 1)", {1, 10, 1, 20, 3, 30}, 2, 3),
                          Gives(L"Sort(3, Trn(m))", {3, 30, 1, 10, 1, 20}, 2, 3),
                          Gives(L"Sort(0, n)", {-1, 0, -0.0, 2, nan, nan}),
                          Gives(L"Sort(1, n)", {2, 0, -0.0, -1, nan, nan}),
                          Fails(L"Sort(4, v)"),
                          Fails(L"Sort(0, 3)"),
                          Fails(L"Sort(0, m, 2)"),
                          Fails(L"Sort(2, m, 3)"),
                          Fails(L"Sort(v, v)"),
                      });
}

// Quantile q of n sorted elements lies at position q * (n - 1): for v, 0.1 gives 0.4 and so 1.4.
TEST_F(IntervalFunctionsTest, MediansAndQuantiles) {
  ExpectCases(m_eval, {
                          Gives(L"Median(VV(5, 1, 3))", {3}),
                          Gives(L"Median(VV(4, 1, 3, 2))", {2.5}),
                          Gives(L"Median(VV(4, 1, 3, 2), 1)", {4}),
                          Gives(L"Median(VV(4, 1, 3, 2), 0)", {1}),
                          Gives(L"Median(v, VV(0.25, 0.1, 1, 0.5, 0, 0.75))", {2, 1.4, 5, 3, 1, 4}),
                          Gives(L"Median(VV(1, 2, 3, 1e300), 0.5)", {2.5}),
                          Fails(L"Median(v, 1.5)"),
                          Fails(L"Median(v, VV(0.5, -0.1))"),
                          Fails(L"Median(v, Init(2, 2))"),
                          Fails(L"Median(m)"),
                      });
}

}  // namespace
