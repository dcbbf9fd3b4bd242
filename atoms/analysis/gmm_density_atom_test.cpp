#include <cfloat>
#include <cmath>
#include <numbers>

#include "atoms/analysis/mixture_atoms_test_support.h"

namespace {

class GmmDensityTest : public MixtureAtoms {
 protected:
  // Two components in two dimensions; component 0 with a negative covariance.
  GmmDensityTest() {
    AddTable(L"MeanTable", 2, {{0, 0}, {1, -1}});
    AddTable(L"SigmaTable", 2, {{2, -0.5}, {-0.5, 1}, {1, 0}, {0, 1}});
    AddTable(L"WTable", 1, {{0.4}, {0.6}});
    AddTable(L"APosterioriTable", 2);
  }
  std::unique_ptr<CAtomHarness> Density(bool diagonal, bool divide) {
    auto h = Atom(L"GMMDENS", {L"InTable", L"MeanTable", L"SigmaTable", L"WTable", L"APosterioriTable"});
    h->SetConstant(L"Diagonal", diagonal ? 1.0 : 0.0);
    h->SetConstant(L"DivByLength", divide ? 1.0 : 0.0);
    return h;
  }
  static double Density0(double x, double y, bool diagonal) {
    if (diagonal) return 0.4 * std::exp(-(x * x / 2 + y * y) / 2) / (2 * std::numbers::pi * std::sqrt(2.0));
    const double det = 1.75, q = (x * x + 2 * y * y + x * y) / det;
    return 0.4 * std::exp(-q / 2) / (2 * std::numbers::pi * std::sqrt(det));
  }
  static double Density1(double x, double y) {
    return 0.6 * std::exp(-((x - 1) * (x - 1) + (y + 1) * (y + 1)) / 2) / (2 * std::numbers::pi);
  }
};

TEST_F(GmmDensityTest, MatchesTheDirectDensity) {
  const Rows frames = {{0.5, 0}, {-1, 2}, {3, -1}};
  AddTable(L"InTable", 2, frames);
  for (const bool diagonal : {false, true})
    for (const bool divide : {false, true}) {
      auto h = Density(diagonal, divide);
      ASSERT_TRUE(h->Prepare());
      ASSERT_TRUE(h->RunSteady(2, nullptr, TableRewrite(3)));  // the posteriors' rows
      double want = 0;
      const Rows posteriors = TableRows(*m_tables[L"APosterioriTable"]);
      ASSERT_EQ(posteriors.size(), 3u);
      for (size_t i = 0; i < 3; ++i) {
        const double p0 = Density0(frames[i][0], frames[i][1], diagonal), p1 = Density1(frames[i][0], frames[i][1]);
        want += std::log(p0 + p1);
        EXPECT_NEAR(posteriors[i][0], p0 / (p0 + p1), 1e-12);
      }
      if (divide) want /= 3;
      EXPECT_NEAR(h->Output(L"LogLikelihood").GetScalar(), want, 1e-12) << diagonal << divide;
    }
}

// A frame no component explains (all weights 0): a row of zeros and the
// lowest double for the log-likelihood.
TEST_F(GmmDensityTest, UnexplainedFramesGiveZerosAndTheLowestDouble) {
  AddTable(L"InTable", 2, {{0, 0}, {1, 1}});
  AddTable(L"WTable", 1, {{0}, {0}});
  auto h = Density(false, true);
  ASSERT_TRUE(h->Prepare());
  ASSERT_EQ(h->Run(1), 1);
  EXPECT_EQ(h->Output(L"LogLikelihood").GetScalar(), -DBL_MAX);
  EXPECT_EQ(TableRows(*m_tables[L"APosterioriTable"]), (Rows{{0, 0}, {0, 0}}));
}

// One entry is one frame of all its fields; a matrix value gives one frame
// per row; tables that do not fit the frames fail with a text and leave the
// posteriors alone.
TEST_F(GmmDensityTest, FramesAndMisfits) {
  AddTable(L"InTable", 2, {{1, -1}});
  auto h = Density(false, false);
  ASSERT_TRUE(h->Prepare());
  ASSERT_EQ(h->Run(1), 1);
  EXPECT_NEAR(h->Output(L"LogLikelihood").GetScalar(), std::log(Density0(1, -1, false) + Density1(1, -1)), 1e-12);

  auto matrix = Atom(L"GMMDENS", {L"MeanTable", L"SigmaTable", L"WTable", L"APosterioriTable"});
  const double first[] = {1, 0.5}, second[] = {-1, 0};  // rows (1, -1) and (0.5, 0)
  const double* const columns[] = {first, second};
  matrix->Feed(L"InTable").SetMatrixFrom(2, 2, columns);
  ASSERT_TRUE(matrix->Prepare());
  ASSERT_EQ(matrix->Run(1), 1);
  EXPECT_EQ(TableRows(*m_tables[L"APosterioriTable"]).size(), 2u);

  h.reset();  // the atoms let their tables go before one is replaced
  matrix.reset();
  AddTable(L"WTable", 1, {{1}});
  auto misfit = Density(false, false);
  ASSERT_TRUE(misfit->Prepare());
  misfit->Run(1);
  EXPECT_EQ(misfit->Error(), L"atom GMMDENS, the model tables do not fit the frames");
  EXPECT_EQ(TableRows(*m_tables[L"APosterioriTable"]).size(), 2u);
}

TEST_F(GmmDensityTest, ASingularCovarianceFailsTheStep) {
  AddTable(L"InTable", 2, {{0, 0}});
  AddTable(L"SigmaTable", 2, {{1, 1}, {1, 1}, {1, 0}, {0, 1}});
  auto h = Density(false, false);
  ASSERT_TRUE(h->Prepare());
  h->Run(1);
  EXPECT_EQ(h->Error(), L"atom GMMDENS, posterior step failed");
}

}  // namespace
