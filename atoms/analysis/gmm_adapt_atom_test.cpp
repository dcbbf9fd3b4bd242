#include <cmath>
#include <numbers>

#include "atoms/analysis/mixture_atoms_test_support.h"

namespace {

class GmmAdaptTest : public MixtureAtoms {
 protected:
  // Two components in one dimension; the weights do not sum to 1.
  GmmAdaptTest() {
    AddTable(L"InTable", 1, {{0.1}, {-0.3}, {4.6}, {5.2}, {5.0}});
    AddTable(L"MeanTable", 1, {{0}, {5}});
    AddTable(L"SigmaTable", 1, {{0.3}, {0.7}});
    AddTable(L"WTable", 1, {{0.3}, {0.9}});
    AddTable(L"APosterioriTable", 2);
  }
  std::unique_ptr<CAtomHarness> Adapt(int method, int posteriors = 1, double relevance = 2.0) {
    auto h = Atom(L"GMMADAPT", {L"InTable", L"MeanTable", L"SigmaTable", L"WTable", L"APosterioriTable"});
    h->SetConstant(L"Diagonal", 1.0);
    h->SetConstant(L"Method", method);
    h->SetConstant(L"GetAposterioriTable", posteriors);
    h->SetConstant(L"RelevanceFactor", relevance);
    return h;
  }
  Rows Table(const wchar_t* name) { return TableRows(*m_tables[name]); }
};

TEST_F(GmmAdaptTest, MethodZeroMovesOnlyTheMeans) {
  const double x[] = {0.1, -0.3, 4.6, 5.2, 5.0}, mu[] = {0, 5}, var[] = {0.3, 0.7}, w[] = {0.3, 0.9};
  double p[5][2], logLikelihood = 0;
  for (int i = 0; i < 5; ++i) {
    double s = 0;
    for (int k = 0; k < 2; ++k) {
      p[i][k] = w[k] * std::exp(-(x[i] - mu[k]) * (x[i] - mu[k]) / (2 * var[k])) / std::sqrt(2 * std::numbers::pi * var[k]);
      s += p[i][k];
    }
    for (int k = 0; k < 2; ++k) p[i][k] /= s;
    logLikelihood += std::log(s);
  }
  auto h = Adapt(0);
  ASSERT_TRUE(h->Prepare());
  ASSERT_EQ(h->Run(1), 1);
  EXPECT_NEAR(h->Output(L"LogLikelihood").GetScalar(), logLikelihood / 5, 1e-12);
  EXPECT_EQ(Table(L"WTable"), (Rows{{0.3}, {0.9}}));
  EXPECT_EQ(Table(L"SigmaTable"), (Rows{{0.3}, {0.7}}));
  const Rows means = Table(L"MeanTable");
  for (int k = 0; k < 2; ++k) {
    double n = 0, first = 0;
    for (int i = 0; i < 5; ++i) n += p[i][k], first += p[i][k] * x[i];
    const double alpha = n / (n + 2.0);
    EXPECT_NEAR(means[k][0], alpha * first / n + (1 - alpha) * mu[k], 1e-12);
  }
  EXPECT_EQ(Table(L"APosterioriTable").size(), 5u);
}

TEST_F(GmmAdaptTest, MethodOneWeightsSumToOneAndPosteriorsCanBeLeftOut) {
  auto h = Adapt(1, 0);
  ASSERT_TRUE(h->Prepare());
  // Adapted again and again; each step rewrites the four tables.
  ASSERT_TRUE(h->RunSteady(3, nullptr, 2 * (3 * TableRewrite(2) + TableRewrite(1))));
  const Rows weights = Table(L"WTable");
  EXPECT_NEAR(weights[0][0] + weights[1][0], 1.0, 1e-15);
  const Rows variances = Table(L"SigmaTable");
  EXPECT_GT(variances[0][0], 0.0);
  EXPECT_NE(variances[1][0], 0.7);
  EXPECT_EQ(Table(L"APosterioriTable"), (Rows{{0, 0}}));
}

TEST_F(GmmAdaptTest, RefusalsNameTheInputAndWhy) {
  struct SCase {
    const wchar_t* m_pszInput;
    double m_value;
    const wchar_t* m_pszError;
  } const cases[] = {
      {L"RelevanceFactor", 0.0, L"atom GMMADAPT, RelevanceFactor is not above 0"},
      {L"RelevanceFactor", -1.0, L"atom GMMADAPT, RelevanceFactor out of range 0 to inf"},
      {L"Method", 2.0, L"atom GMMADAPT, Method out of range 0 to 1"},
      {L"GetAposterioriTable", -1.0, L"atom GMMADAPT, GetAposterioriTable out of range 0 to 1"},
      {L"Diagonal", 3.0, L"atom GMMADAPT, Diagonal out of range 0 to 1"},
  };
  for (const SCase& c : cases) {
    auto h = Adapt(0);
    h->SetConstant(c.m_pszInput, c.m_value);
    EXPECT_FALSE(h->Prepare());
    EXPECT_EQ(h->Error(), c.m_pszError);
  }
  AddTable(L"InTable", 2, {{0, 0}});
  AddTable(L"MeanTable", 2, {{0, 0}, {1, 1}});
  AddTable(L"SigmaTable", 2, {{1, 1}, {1, 1}});
  auto full = Adapt(0);
  full->SetConstant(L"Diagonal", 0.0);
  EXPECT_FALSE(full->Prepare());
  EXPECT_EQ(full->Error(), L"atom GMMADAPT, Diagonal 0 needs one dimension");
}

TEST_F(GmmAdaptTest, NoFramesOrAZeroVarianceFailTheAdaptation) {
  AddTable(L"SigmaTable", 1, {{0.3}, {0}});
  for (const bool empty : {true, false}) {
    if (empty) AddTable(L"InTable", 1);
    auto h = Adapt(1);
    ASSERT_TRUE(h->Prepare());
    h->Run(1);
    EXPECT_EQ(h->Error(), L"atom MMADAPT, AdaptGMM() failed");
    EXPECT_EQ(Table(L"WTable"), (Rows{{0.3}, {0.9}}));
    h.reset();  // the atom lets its tables go before one is replaced
    AddTable(L"InTable", 1, {{1}});
  }
}

}  // namespace
