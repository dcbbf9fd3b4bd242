#include <cmath>
#include <numbers>

#include "atoms/analysis/mixture_atoms_test_support.h"

namespace {

constexpr const wchar_t* kTables[] = {L"InTable", L"MeanTable", L"MemberTable", L"SigmaTable", L"WTable",
                                      L"APosterioriTable"};

class EmAtomTest : public MixtureAtoms {
 protected:
  // Frames (one row each) and starting members; empty result tables.
  void Tables(const Rows& frames, const std::vector<double>& members) {
    const int d = static_cast<int>(frames[0].size());
    AddTable(L"InTable", d, frames);
    Rows memberRows;
    for (double m : members) memberRows.push_back({m});
    AddTable(L"MemberTable", 1, memberRows);
    AddTable(L"MeanTable", d);
    AddTable(L"SigmaTable", d);
    AddTable(L"WTable", 1);
    AddTable(L"APosterioriTable", 4);
  }
  std::unique_ptr<CAtomHarness> Em(int maxIt, bool diagonal, double minVar = 0.0) {
    auto h = Atom(L"EM", {kTables[0], kTables[1], kTables[2], kTables[3], kTables[4], kTables[5]});
    h->SetConstant(L"MaxIt", maxIt);
    h->SetConstant(L"Diagonal", diagonal ? 1.0 : 0.0);
    h->SetConstant(L"MinVar", minVar);
    return h;
  }
  Rows Table(const wchar_t* name) { return TableRows(*m_tables[name]); }
};

// The training by the formulas: one dimension, two components, MaxIt 1 runs
// two M-steps and two posterior steps.
TEST_F(EmAtomTest, MaxItOneFollowsTheFormulas) {
  const std::vector<double> x = {0, 0.5, 1, 5, 5.5, 7};
  Tables({{0}, {0.5}, {1}, {5}, {5.5}, {7}}, {0, 0, 0, 1, 1, 1});
  const size_t n = x.size();
  std::vector<std::vector<double>> p(n, std::vector<double>(2));
  for (size_t i = 0; i < n; ++i) p[i][i < 3 ? 0 : 1] = 1.0;
  double w[2], mu[2], var[2], logLikelihood = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int k = 0; k < 2; ++k) {
      double nk = 0, sum = 0, square = 0;
      for (size_t i = 0; i < n; ++i) nk += p[i][k], sum += p[i][k] * x[i], square += p[i][k] * x[i] * x[i];
      w[k] = nk / n;
      mu[k] = sum / nk;
      var[k] = square / nk - mu[k] * mu[k];
    }
    logLikelihood = 0;
    for (size_t i = 0; i < n; ++i) {
      double s = 0;
      for (int k = 0; k < 2; ++k) {
        p[i][k] = w[k] * std::exp(-(x[i] - mu[k]) * (x[i] - mu[k]) / (2 * var[k])) / std::sqrt(2 * std::numbers::pi * var[k]);
        s += p[i][k];
      }
      for (int k = 0; k < 2; ++k) p[i][k] /= s;
      logLikelihood += std::log(s);
    }
  }
  for (const bool diagonal : {true, false}) {
    auto h = Em(1, diagonal);
    ASSERT_TRUE(h->Prepare());
    ASSERT_EQ(h->Run(1), 1);
    EXPECT_EQ(h->Output(L"Iterations").GetScalar(), 1.0);
    EXPECT_NEAR(h->Output(L"LogLikelihood").GetScalar(), logLikelihood, 1e-9);
    const Rows weights = Table(L"WTable"), means = Table(L"MeanTable"), sigmas = Table(L"SigmaTable");
    ASSERT_EQ(weights.size(), 2u);
    ASSERT_EQ(sigmas.size(), 2u);
    for (int k = 0; k < 2; ++k) {
      EXPECT_NEAR(weights[k][0], w[k], 1e-12);
      EXPECT_NEAR(means[k][0], mu[k], 1e-12);
      EXPECT_NEAR(sigmas[k][0], var[k], 1e-9);
    }
    const Rows posteriors = Table(L"APosterioriTable");
    ASSERT_EQ(posteriors.size(), n);
    for (size_t i = 0; i < n; ++i) EXPECT_NEAR(posteriors[i][1], p[i][1], 1e-12);
  }
}

// Full mode keeps a negative covariance (only the diagonal is floored) and
// writes the K d x d blocks stacked; diagonal mode writes zeros off the
// diagonal. Steps after the first allocate only the tables' rows.
TEST_F(EmAtomTest, CovarianceTableLayouts) {
  Tables({{0, 2}, {1, 1.2}, {2, 0.1}, {3, -1}, {10, 10}, {11, 12}, {12, 10.5}, {13, 11}}, {0, 0, 0, 0, 1, 1, 1, 1});
  auto full = Em(3, false);
  ASSERT_TRUE(full->Prepare());
  // Each step rewrites the weights, means, covariances and posteriors.
  const int64_t rewrites = TableRewrite(2) + TableRewrite(2) + TableRewrite(4) + TableRewrite(8);
  ASSERT_TRUE(full->RunSteady(2, nullptr, rewrites));
  Rows sigmas = Table(L"SigmaTable");
  ASSERT_EQ(sigmas.size(), 4u);
  EXPECT_LT(sigmas[0][1], 0.0);
  EXPECT_EQ(sigmas[0][1], sigmas[1][0]);
  EXPECT_GT(sigmas[2][1], 0.0);
  auto diagonal = Em(3, true);
  ASSERT_TRUE(diagonal->Prepare());
  ASSERT_TRUE(diagonal->RunSteady(2, nullptr, rewrites));
  sigmas = Table(L"SigmaTable");
  ASSERT_EQ(sigmas.size(), 4u);
  EXPECT_EQ(sigmas[0][1], 0.0);
  EXPECT_EQ(sigmas[3][0], 0.0);
  EXPECT_GT(sigmas[3][1], 0.0);
}

// A frame far from every component keeps finite shares: its density
// underflows, its log density does not.
TEST_F(EmAtomTest, AFarFrameDoesNotEndTheTraining) {
  Tables({{0}, {1}, {2}, {10}, {11}, {12}, {1e4}}, {0, 0, 0, 1, 1, 1, 1});
  auto h = Em(2, true, 1e-6);
  ASSERT_TRUE(h->Prepare());
  ASSERT_EQ(h->Run(1), 1);
  EXPECT_EQ(h->Output(L"Iterations").GetScalar(), 2.0);
  EXPECT_TRUE(std::isfinite(h->Output(L"LogLikelihood").GetScalar()));
}

// Members that leave a component empty, or name one before the first, are
// refused before anything is written.
TEST_F(EmAtomTest, BadMembersFailInit) {
  for (const std::vector<double>& members : {std::vector<double>{0, 0, 2, 2}, std::vector<double>{0, -1, 0, 0}}) {
    m_tables.clear();
    Tables({{0}, {1}, {2}, {3}}, members);
    AddTable(L"WTable", 1, {{0.5}});
    auto h = Em(1, true);
    ASSERT_TRUE(h->Prepare());
    h->Run(1);
    EXPECT_EQ(h->Error(), L"atom EM, Init() failed");
    EXPECT_EQ(Table(L"WTable"), (Rows{{0.5}}));
  }
}

// A fractional member counts for its truncation at the start but gets no
// starting posterior; without a limit the training ends.
TEST_F(EmAtomTest, FractionalMembersAndNoLimit) {
  Tables({{0}, {0.3}, {1}, {5}, {5.2}, {6.5}, {0.8}}, {0, 0, 0, 1, 1, 1, 0.5});
  auto h = Em(0, true, 1e-3);
  ASSERT_TRUE(h->Prepare());
  ASSERT_EQ(h->Run(1), 1);
  EXPECT_TRUE(h->Error().empty());
  EXPECT_GE(h->Output(L"Iterations").GetScalar(), 1.0);
  EXPECT_EQ(Table(L"APosterioriTable").size(), 7u);
}

// A component whose members are all fractional has no share in the first
// M-step: the step fails, but the components after it are recomputed.
TEST_F(EmAtomTest, AFailedMStepStillRecomputesTheLaterComponents) {
  Tables({{0}, {1}, {10}, {11}, {20}, {22}, {30}}, {0, 0, 1.5, 1.5, 2, 2, 2.5});
  auto h = Em(1, true);
  ASSERT_TRUE(h->Prepare());
  ASSERT_EQ(h->Run(1), 1);
  EXPECT_EQ(h->Output(L"Iterations").GetScalar(), 0.0);
  const Rows means = Table(L"MeanTable");
  ASSERT_EQ(means.size(), 3u);
  EXPECT_EQ(means[0][0], 0.5);
  EXPECT_EQ(means[2][0], 21.0);  // the frames of member 2, not the start's 24 with member 2.5
}

TEST_F(EmAtomTest, RefusesTablesWithoutANumericFirstField) {
  Tables({{0}, {1}}, {0, 0});
  m_tables[L"MeanTable"] = MakeTable({{kFieldString, L"T"}});
  auto h = Em(1, true);
  EXPECT_FALSE(h->Prepare());
  EXPECT_EQ(h->Error(), L"atom EM, MeanTable names no table with a numeric first field");
}

}  // namespace
