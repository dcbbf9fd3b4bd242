/*
 * Checks the adaptation against results worked out here from the normal densities, and the
 * refusals and failures by their texts. The fixture fills a small model of two components, and a
 * test replaces the tables it needs otherwise before it prepares the atom. Each expected value
 * follows the same path: weighted densities, posteriors, counts, moments, then the blend with the
 * prior. As the atom rewrites its tables, the expectations start from constants in the test and
 * not from the tables after the run.
 */
#include <cmath>
#include <numbers>
#include <vector>

#include "atoms/analysis/mixture_atoms_test_support.h"

namespace {

// Tables are found by name in m_tables, both as the atom's input and as the place where a test
// reads its result.
class GmmAdaptTest : public MixtureAtoms {
 protected:
  // Two components in one dimension; the weights do not sum to 1.
  GmmAdaptTest() {
    AddTable(L"InTable", 1, {{0.1}, {-0.3}, {4.6}, {5.2}, {5.0}});
    AddTable(L"MeanTable", 1, {{0}, {5}});
    AddTable(L"SigmaTable", 1, {{0.3}, {0.7}});
    AddTable(L"WTable", 1, {{0.3}, {0.9}});
    // Starts without rows; its two fields take one posterior per component.
    AddTable(L"APosterioriTable", 2);
  }
  // Sets up the inputs without preparing, so a test can still spoil one or expect a refusal.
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
      // The weights sum to 1.2. Dividing by s removes that from the posteriors, but log(s) keeps
      // it, so the expected log-likelihood is that of the weights as given.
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
  // Compared exactly: Method 0 writes back the very numbers it read.
  EXPECT_EQ(Table(L"WTable"), (Rows{{0.3}, {0.9}}));
  EXPECT_EQ(Table(L"SigmaTable"), (Rows{{0.3}, {0.7}}));
  const Rows means = Table(L"MeanTable");
  for (int k = 0; k < 2; ++k) {
    double n = 0, first = 0;
    for (int i = 0; i < 5; ++i) n += p[i][k], first += p[i][k] * x[i];
    // 2.0 is the default relevance factor of Adapt. The first two frames belong almost wholly to
    // component 0, so n is about 2, alpha about 0.5 and the mean moves from 0 to about -0.05.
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
  // Holds although the weights started with a sum of 1.2, as Method 1 rescales them.
  EXPECT_NEAR(weights[0][0] + weights[1][0], 1.0, 1e-15);
  const Rows variances = Table(L"SigmaTable");
  EXPECT_GT(variances[0][0], 0.0);
  EXPECT_NE(variances[1][0], 0.7);
  // One row stands for all five frames, with 0 in both fields.
  EXPECT_EQ(Table(L"APosterioriTable"), (Rows{{0, 0}}));
}

TEST_F(GmmAdaptTest, RefusalsNameTheInputAndWhy) {
  struct SCase {
    const wchar_t* m_pszInput;
    double m_value;
    const wchar_t* m_pszError;
  } const cases[] = {
      {L"RelevanceFactor", 0.0, L"atom GMMADAPT, RelevanceFactor is not above 0"},
      {L"RelevanceFactor", -1.0, L"atom GMMADAPT, RelevanceFactor is not above 0"},
      {L"Method", 2.0, L"atom GMMADAPT, Method out of range 0 to 1"},
      {L"GetAposterioriTable", -1.0, L"atom GMMADAPT, GetAposterioriTable out of range 0 to 1"},
      {L"Diagonal", 3.0, L"atom GMMADAPT, Diagonal out of range 0 to 1"},
  };
  // Each case starts from a valid atom and spoils one input, so the text can come from that input
  // alone.
  for (const SCase& c : cases) {
    auto h = Adapt(0);
    h->SetConstant(c.m_pszInput, c.m_value);
    EXPECT_FALSE(h->Prepare());
    EXPECT_EQ(h->Error(), c.m_pszError);
  }
  // Three tables change to two dimensions together, and WTable still has its two rows. The tables
  // therefore fit each other and Setup gets as far as the check of Diagonal.
  AddTable(L"InTable", 2, {{0, 0}});
  AddTable(L"MeanTable", 2, {{0, 0}, {1, 1}});
  AddTable(L"SigmaTable", 2, {{1, 1}, {1, 1}});
  auto full = Adapt(0);
  full->SetConstant(L"Diagonal", 0.0);
  EXPECT_FALSE(full->Prepare());
  EXPECT_EQ(full->Error(), L"atom GMMADAPT, Diagonal 0 needs one dimension");
}

TEST_F(GmmAdaptTest, NoFramesOrAZeroVarianceFailTheAdaptation) {
  // The zero variance stays for both rounds. In the first the empty frame table ends Adapt before
  // any density is computed; the second has one frame and so reaches the variance.
  AddTable(L"SigmaTable", 1, {{0.3}, {0}});
  for (const bool empty : {true, false}) {
    if (empty) AddTable(L"InTable", 1);
    auto h = Adapt(1);
    // Setup looks at the shape of the tables and not at their values or the number of frames, so
    // both faults show up in the run.
    ASSERT_TRUE(h->Prepare());
    h->Run(1);
    EXPECT_EQ(h->Error(), L"atom MMADAPT, AdaptGMM() failed");
    // The weights are untouched because Adapt fails ahead of the first table write.
    EXPECT_EQ(Table(L"WTable"), (Rows{{0.3}, {0.9}}));
    h.reset();  // the atom lets its tables go before one is replaced
    AddTable(L"InTable", 1, {{1}});
  }
}

// A diagonal model adapted by its formulas: posteriors P under the prior,
// counts n_k, first and second moments E1 and E2 of the frames, alpha_k =
// n_k / (n_k + r); weights (n_k alpha_k / N + (1 - alpha_k) w_k) scaled to
// sum 1, means alpha E1 + (1 - alpha) mu, variances alpha E2 + (1 - alpha)
// (sigma^2 + mu^2) - adapted mu^2.
TEST_F(GmmAdaptTest, MethodOneAdaptsEveryPartOfTheModel) {
  // Three frames lie near each component and the last lies between them, with posteriors of about
  // 0.45 and 0.55. Its split makes the counts fractional, so an assignment of whole frames would
  // not pass.
  const Rows x = {{0.2, 1.0}, {-0.4, 0.5}, {0.9, 1.6}, {3.8, -1.0}, {4.4, -0.2}, {2.9, -1.5}, {1.8, 0.1}};
  const Rows mu = {{0.0, 1.0}, {4.0, -1.0}}, var = {{0.5, 0.4}, {0.8, 0.6}};
  const double w[] = {0.4, 0.6}, r = 3.0;
  AddTable(L"InTable", 2, x);
  AddTable(L"MeanTable", 2, mu);
  AddTable(L"SigmaTable", 2, var);
  AddTable(L"WTable", 1, {{w[0]}, {w[1]}});
  const size_t n = x.size();
  std::vector<std::vector<double>> p(n, std::vector<double>(2));
  double logLikelihood = 0;
  for (size_t i = 0; i < n; ++i) {
    double sum = 0;
    for (size_t k = 0; k < 2; ++k) {
      // Starting from the weight, the product over the dimensions gives the joint density of a
      // diagonal Gaussian times w_k.
      double density = w[k];
      for (size_t j = 0; j < 2; ++j)
        density *= std::exp(-(x[i][j] - mu[k][j]) * (x[i][j] - mu[k][j]) / (2 * var[k][j])) /
                   std::sqrt(2 * std::numbers::pi * var[k][j]);
      p[i][k] = density;
      sum += density;
    }
    for (double& v : p[i]) v /= sum;
    logLikelihood += std::log(sum);
  }
  Rows wantMeans(2, std::vector<double>(2)), wantVariances(2, std::vector<double>(2));
  double wantWeights[2], weightSum = 0;
  for (size_t k = 0; k < 2; ++k) {
    double count = 0;
    for (size_t i = 0; i < n; ++i) count += p[i][k];
    const double alpha = count / (count + r);
    // Left unscaled here; the comparison divides by weightSum, which is complete after both
    // components.
    wantWeights[k] = count * alpha / static_cast<double>(n) + (1 - alpha) * w[k];
    weightSum += wantWeights[k];
    for (size_t j = 0; j < 2; ++j) {
      double first = 0, second = 0;
      for (size_t i = 0; i < n; ++i) first += p[i][k] * x[i][j], second += p[i][k] * x[i][j] * x[i][j];
      // Needed before the variance below, which subtracts the square of this adapted mean.
      wantMeans[k][j] = alpha * first / count + (1 - alpha) * mu[k][j];
      wantVariances[k][j] = alpha * second / count + (1 - alpha) * (var[k][j] + mu[k][j] * mu[k][j]) -
                            wantMeans[k][j] * wantMeans[k][j];
    }
  }
  auto h = Adapt(1, 1, r);
  ASSERT_TRUE(h->Prepare());
  ASSERT_EQ(h->Run(1), 1);
  EXPECT_NEAR(h->Output(L"LogLikelihood").GetScalar(), logLikelihood / static_cast<double>(n), 1e-12);
  const Rows weights = Table(L"WTable"), means = Table(L"MeanTable"), variances = Table(L"SigmaTable");
  const Rows posteriors = Table(L"APosterioriTable");
  // Stops the test on a wrong row count, as the loop below indexes the rows by frame.
  ASSERT_EQ(posteriors.size(), n);
  for (size_t i = 0; i < n; ++i)
    for (size_t k = 0; k < 2; ++k) EXPECT_NEAR(posteriors[i][k], p[i][k], 1e-12) << i << " " << k;
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_NEAR(weights[k][0], wantWeights[k] / weightSum, 1e-12) << k;
    for (size_t j = 0; j < 2; ++j) {
      EXPECT_NEAR(means[k][j], wantMeans[k][j], 1e-12) << k << " " << j;
      EXPECT_NEAR(variances[k][j], wantVariances[k][j], 1e-12) << k << " " << j;
    }
  }
}

}  // namespace
