#include "library/functions/statistics_functions.h"

#include "library/functions/function_test_support.h"

namespace {

class StatisticsFunctionsTest : public testing::Test {
 protected:
  void SetUp() override {
    m_resolver.Set(L"v", CFakeEvalResolver::EKind::kTable, MakeVector({1, 2, 3, 4}));
    m_resolver.Set(L"w", CFakeEvalResolver::EKind::kTemporary, MakeVector({2, 4, 5, 9}));
    // 2 x 3: rows (1, 2, 3) and (4, 5, 6).
    m_resolver.Set(L"m", CFakeEvalResolver::EKind::kTable, MakeMatrix(2, 3, {1, 4, 2, 5, 3, 6}));
    // 3 x 2 with a constant second column.
    m_resolver.Set(L"k", CFakeEvalResolver::EKind::kTable, MakeMatrix(3, 2, {1, 2, 4, 7, 7, 7}));
    m_resolver.Set(L"p", CFakeEvalResolver::EKind::kTable, MakeMatrix(2, 2, {0, 4, 3, 0}));
  }
  CFakeEvalResolver m_resolver;
  CExEval m_eval{m_resolver};
};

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
  m_resolver.Set(L"r", CFakeEvalResolver::EKind::kTable,
                 MakeMatrix(4, 3, {0.3, -1.2, 5.5, 2.25, 7, 0.125, -3, 1e-3, 4, 4, -8, 0.5}));
  for (const wchar_t* text : {L"Var(r)", L"Var(r, 1)", L"Corr(r)"}) {
    m_eval.SetExpression(text);
    ASSERT_TRUE(m_eval.Evaluate()) << text;
    const CNumMatrix& x = *m_eval.GetResult();
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) EXPECT_EQ(x.GetAt(i, j), x.GetAt(j, i)) << text;
    }
  }
}

}  // namespace
