#include "library/functions/clustering_functions.h"

#include <cfloat>
#include <cmath>

#include "library/functions/cluster_labels.h"
#include "library/functions/function_test_support.h"
#include "library/functions/model_clustering.h"

namespace {

using EKind = CFakeEvalResolver::EKind;

class ClusteringFunctionsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Points 0, 1, 3, 7, 15 on a line and their distances.
    const double p[] = {0, 1, 3, 7, 15};
    CNumMatrix d(5, 5);
    for (int r = 0; r < 5; ++r) {
      for (int c = 0; c < 5; ++c) *d.GetElementPtr(r, c) = std::fabs(p[r] - p[c]);
    }
    m_resolver.Set(L"d", CFakeEvalResolver::EKind::kTable, d);
    m_resolver.Set(L"lk", CFakeEvalResolver::EKind::kTable, MakeMatrix(3, 3, {1, 2, 3, 0, 0, 0, 1, 2, 4}));
    m_resolver.Set(L"eq", CFakeEvalResolver::EKind::kTable, MakeMatrix(3, 3, {0, 1, 1, 1, 0, 1, 1, 1, 0}));
    m_resolver.Set(L"m", CFakeEvalResolver::EKind::kTable, MakeMatrix(4, 2, {1, 2, 3, 4, 10, 20, 30, 40}));
    // Two tight groups of three in the plane.
    m_resolver.Set(L"x", CFakeEvalResolver::EKind::kTable,
                   MakeMatrix(6, 2, {0, 0.1, 0.2, 10, 10.1, 10.3, 0, 0.2, 0.1, 10, 10.2, 10.1}));
    const double nan = std::nan("");
    m_resolver.Set(L"nan", CFakeEvalResolver::EKind::kTable, MakeMatrix(2, 2, {0, nan, nan, 0}));
    m_resolver.Set(L"twin", CFakeEvalResolver::EKind::kTable,
                   MakeMatrix(6, 2, {0, 0.1, 0.2, 10, 10.1, 10.3, 0, 0.1, 0.2, 10, 10.1, 10.3}));
    m_resolver.Set(L"tree", CFakeEvalResolver::EKind::kTable, CNumMatrix(0.0));
    m_resolver.Set(L"scores", CFakeEvalResolver::EKind::kTable, CNumMatrix(0.0));
  }
  CFakeEvalResolver m_resolver;
  CExEval m_eval{m_resolver};
};

// The five points by hand: single linkage chains everything onto object 0 at
// the gaps 1, 2, 4, 8; complete linkage at the spans 1, 3, 7, 15.
TEST_F(ClusteringFunctionsTest, LinkageOfFivePoints) {
  ExpectCases(m_eval, {
                          Gives(L"HAClust(d, 0)", {1, 2, 3, 4, 0, 0, 0, 0, 1, 2, 4, 8}, 4, 3),
                          Gives(L"HAClust(d, 1)", {1, 2, 3, 4, 0, 0, 0, 0, 1, 3, 7, 15}, 4, 3),
                          Gives(L"HAClust(d, 2)", {1, 2, 3, 4, 0, 0, 0, 0, 1, 2.5, 5.25, 10.625}, 4, 3),
                          Gives(L"HAClust(VMCol(VV(0, 5), VV(5, 0)), 3)", {1, 0, 5}),
                          // Equal distances: the smallest larger index, then the smallest smaller one.
                          Gives(L"HAClust(eq, 0)", {1, 2, 0, 0, 1, 1}, 2, 3),
                          Fails(L"HAClust(d, 7)"),
                          Fails(L"HAClust(d, -1)"),
                          Fails(L"HAClust(nan, 0)"),
                      });
}

TEST_F(ClusteringFunctionsTest, CutsAndMembers) {
  ExpectCases(m_eval, {
                          Gives(L"HAClust(HAClust(d, 0), 2)", {0, 0, 0, 0, 1}),
                          Gives(L"HAClust(HAClust(d, 0), 3)", {0, 0, 0, 1, 2}),
                          Gives(L"HAClust(HAClust(d, 0), 5)", {0, 1, 2, 3, 4}),
                          Fails(L"HAClust(HAClust(d, 0), 1)"),
                          Fails(L"HAClust(HAClust(d, 0), 6)"),
                          // Three columns and three rows: a distance matrix for
                          // HAClust, a linkage of four objects for ModClust.
                          Gives(L"ModClust(lk, 2)", {0, 0, 0, 1}),
                          Gives(L"Rows(HAClust(lk, 2))", {2}),
                          Gives(L"HAClust(VV(1, 2, 1, 2), 0)", {0, 2}),
                          Gives(L"HAClust(VV(1, 2, 2, 1), 1)", {1, 2}),
                          Gives(L"HAClust(VV(2, 1, 1, 2), 1, m)", {1, 4, 10, 40}, 2, 2),
                          Gives(L"HAClust(VV(2, 1, 2, 2), 0, m)", {2, 20}),
                          Fails(L"HAClust(VV(0, 1, 0, 1), 0)"),  // labels 0..k-1 have k distinct values
                          Fails(L"HAClust(VV(3, 4, 3, 4), 0)"),  // the largest label 4, but 2 distinct
                          Fails(L"HAClust(VV(5, 9, 5, 9), 0)"),  // the largest label above the count
                          Fails(L"HAClust(VV(1, 2, 1, 2), 2)"),
                          Fails(L"HAClust(VV(1, 2, 1, 2), -1)"),
                          Fails(L"HAClust(VV(1, 2, 1, 2), 0, VV(1, 2, 3))"),
                          Fails(L"HAClust(VV(1, 2, 1, 2))"),
                      });
}

TEST_F(ClusteringFunctionsTest, ModelSelectionScoresAndHandsBack) {
  m_eval.SetExpression(L"ModClust(x, tree, scores, 1, 2, 4)");
  ASSERT_TRUE(m_eval.Evaluate());
  EXPECT_EQ(ScalarValue(*m_eval.GetResult()), 0.0);  // two clusters
  const CNumMatrix& tree = m_resolver.Get(L"tree");
  const CNumMatrix& scores = m_resolver.Get(L"scores");
  ASSERT_EQ(tree.GetRows(), 5);
  ASSERT_EQ(scores.GetRows(), 3);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(scores.GetAt(r, 0), 2 + r);
    EXPECT_NEAR(scores.GetAt(r, 2), scores.GetAt(r, 1) - (5.0 * (2 + r) - 1) * 0.5 * std::log(6.0), 1e-9);
  }
  EXPECT_EQ(tree.GetAt(4, 2), *std::max_element(tree.GetColumnPtr(2), tree.GetColumnPtr(2) + 5));

  // Equal bounds: a second row of the most negative double.
  m_eval.SetExpression(L"ModClust(x, tree, scores, 2, 3, 3)");
  ASSERT_TRUE(m_eval.Evaluate());
  EXPECT_EQ(ScalarValue(*m_eval.GetResult()), 0.0);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(m_resolver.Get(L"scores").GetAt(1, c), -DBL_MAX);

  ExpectCases(m_eval, {
                          // Default maximum: one observation per cluster fails in mode 0.
                          Fails(L"ModClust(x, tree, scores, 0)"),
                          Gives(L"ModClust(x, tree, scores, 0, 2, 2)", {0}),
                          // Two equal columns make a singular covariance, which is regularised.
                          Gives(L"ModClust(twin, tree, scores, 0, 2, 2)", {0}),
                          Fails(L"ModClust(x, tree, scores, 1, 7)"),
                          Fails(L"ModClust(VV(1, 2, 3), tree, scores, 1)"),
                      });
}

// 150 dimensions of two spread clusters: every density of every observation
// lies far below the smallest double, yet in the log domain the fit scores.
TEST_F(ClusteringFunctionsTest, ObservationsFarFromEveryComponentStillScore) {
  CNumMatrix far(6, 150);
  for (int c = 0; c < 150; ++c) {
    for (int i = 0; i < 6; ++i) *far.GetElementPtr(i, c) = 100.0 * (i - 1);  // -100, 0, 100 and 200, 300, 400
  }
  m_resolver.Set(L"far", EKind::kTable, far);
  m_eval.SetExpression(L"ModClust(far, tree, scores, 1, 2, 2)");
  ASSERT_TRUE(m_eval.Evaluate()) << m_eval.GetError();
  EXPECT_LT(m_resolver.Get(L"scores").GetAt(0, 1), 6 * std::log(4.9e-324));  // each density below every double
  EXPECT_TRUE(std::isfinite(m_resolver.Get(L"scores").GetAt(0, 1)));
}

// Covariances of the refit: variances are floored, a negative covariance
// between two dimensions stays negative.
TEST(ModelClusteringTest, ReEstimateFloorsOnlyTheVariances) {
  const CNumMatrix x = MakeMatrix(6, 2, {0, 1, 2, 10, 11, 12, 2, 1, 0, 12, 11, 10});
  CModelClustering clustering(x, CModelClustering::kFull, 2, 2, 1.0);
  clustering.SetPartition(2, {0, 0, 0, 1, 1, 1});
  ASSERT_TRUE(clustering.EstimateFromPartition());
  ASSERT_TRUE(clustering.ReEstimate());
  for (int k = 0; k < 2; ++k) {
    // Variance 2/3 and covariance -2/3 are singular, so both shrink a little.
    EXPECT_NEAR(clustering.Covariance(k).GetAt(0, 0), 2.0 / 3, 0.02);
    EXPECT_NEAR(clustering.Covariance(k).GetAt(0, 1), -2.0 / 3, 0.03);
  }
  ASSERT_TRUE(clustering.ComputeResponsibilities());
  EXPECT_TRUE(std::isfinite(clustering.LogLikelihood()));
}

}  // namespace
