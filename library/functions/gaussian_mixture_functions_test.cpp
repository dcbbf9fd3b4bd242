#include "library/functions/gaussian_mixture_functions.h"

#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>

#include "library/functions/function_test_support.h"
#include "platform/files/file_size_limit_test_support.h"
#include "platform/text/utf8.h"

namespace {

using EKind = CFakeEvalResolver::EKind;

class GaussianMixtureFunctionsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Two noisy groups of 20 in the plane, labelled by a wrong guess: every
    // fourth observation of each group starts in the other one.
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0.0, 1.0);
    CNumMatrix x(40, 2), labels(40, 1);
    for (int i = 0; i < 40; ++i) {
      const double centre = i < 20 ? 0.0 : 4.0;
      *x.GetElementPtr(i, 0) = centre + noise(random);
      *x.GetElementPtr(i, 1) = centre * 0.5 + 0.5 * noise(random);
      *labels.GetElementPtr(i, 0) = (i < 20) == (i % 4 != 0) ? 0 : 1;
    }
    m_resolver.Set(L"x", EKind::kTable, x);
    m_resolver.Set(L"lab", EKind::kTable, labels);
    for (const wchar_t* name : {L"mu", L"var", L"w"}) m_resolver.Set(name, EKind::kTable, CNumMatrix(0.0));
    m_resolver.Set(L"resp", EKind::kTable, MakeMatrix(2, 2, {0, 0, 0, 0}));  // a 1 x 1 one would stay
  }

  // The result vector of EM with the given labels and iteration limit.
  std::vector<double> Train(const std::wstring& labels, int limit, double threshold = 1e-9) {
    wchar_t options[64];
    swprintf(options, 64, L", var, w, resp, 0.001, %d, %g, 1)", limit, threshold);
    m_eval.SetExpression(L"EM(x, mu, " + labels + options);
    if (!m_eval.Evaluate()) return {};
    const CNumMatrix& r = *m_eval.GetResult();
    return std::vector<double>(r.GetElementPtr(0, 0), r.GetElementPtr(0, 0) + r.GetElementCount());
  }

  CFakeEvalResolver m_resolver;
  CExEval m_eval{m_resolver};
};

// Each further iteration may only raise the log-likelihood; a limit of N ends
// with the counter at N; no limit runs to convergence.
TEST_F(GaussianMixtureFunctionsTest, TrainingNeverLosesLikelihood) {
  double previous = -DBL_MAX;
  for (int limit = 1; limit <= 8; ++limit) {
    const std::vector<double> r = Train(L"lab", limit);
    ASSERT_EQ(r.size(), 10u);
    EXPECT_EQ(r[3], limit);
    EXPECT_GE(r[4], previous - 1e-9) << limit;
    previous = r[4];
    EXPECT_EQ(std::vector<double>(r.begin(), r.begin() + 3), (std::vector<double>{40, 2, 2}));
    EXPECT_EQ(std::vector<double>(r.begin() + 5, r.end()), (std::vector<double>{-1, static_cast<double>(limit), 1e-9, 1, 0}));
  }
  const std::vector<double> converged = Train(L"lab", 0, 1e-6);
  ASSERT_EQ(converged.size(), 10u);
  EXPECT_GE(converged[4], previous - 1e-6);
  EXPECT_TRUE(m_resolver.m_log.empty()) << testing::PrintToString(m_resolver.m_log);

  // The groups are found: means near (0, 0) and (4, 2), weights near 1/2,
  // responsibilities of every observation summing to 1.
  const CNumMatrix& mu = m_resolver.Get(L"mu");
  ASSERT_EQ(mu.GetRows(), 2);
  const int low = mu.GetAt(0, 0) < mu.GetAt(1, 0) ? 0 : 1;
  EXPECT_NEAR(mu.GetAt(low, 0), 0.0, 0.6);
  EXPECT_NEAR(mu.GetAt(1 - low, 0), 4.0, 0.6);
  EXPECT_NEAR(m_resolver.Get(L"w").GetAt(0, 0), 0.5, 0.1);
  const CNumMatrix& resp = m_resolver.Get(L"resp");
  ASSERT_EQ(resp.GetRows(), 40);
  for (int i = 0; i < 40; ++i) EXPECT_NEAR(resp.GetAt(i, 0) + resp.GetAt(i, 1), 1.0, 1e-12);
}

TEST_F(GaussianMixtureFunctionsTest, LabelsAndOutputs) {
  // A component without observations has no share: the first maximisation fails.
  EXPECT_TRUE(Train(L"lab + 1", 3).empty());
  EXPECT_EQ(m_resolver.m_log, std::vector<std::wstring>{L"MStep failed, aborting!"});
  // Labels that are not whole numbers from 0, or more components than observations.
  for (const wchar_t* bad : {L"lab + 0.5", L"lab - 1", L"lab * 40", L"VV(0, 1, 0)"}) {
    EXPECT_TRUE(Train(bad, 3).empty()) << testing::PrintToString(std::wstring(bad));
    EXPECT_EQ(m_eval.GetError(), 33);
  }
  // One component: means and variances come back as d-vectors.
  const std::vector<double> one = Train(L"lab * 0", 2);
  ASSERT_EQ(one.size(), 10u);
  EXPECT_EQ(one[2], 1);
  EXPECT_EQ(m_resolver.Get(L"mu").GetRows(), 2);
  EXPECT_EQ(m_resolver.Get(L"mu").GetColumns(), 1);
  // A number in place of the responsibilities leaves them out.
  m_resolver.Set(L"resp", EKind::kTable, CNumMatrix(0.0));
  ExpectCases(m_eval, {Gives(L"Rows(EM(x, mu, lab, var, w, 0, 0.001, 2, 0, 1))", {10})});
  EXPECT_TRUE(m_resolver.Get(L"resp").IsScalar());
}

// ln of the mixture density written out, for one frame.
double DirectLogDensity(const double* frame, const CNumMatrix& mu, const CNumMatrix& var, const CNumMatrix& w) {
  double density = 0.0;
  for (int k = 0; k < mu.GetRows(); ++k) {
    double p = w.GetAt(k, 0);
    for (int c = 0; c < mu.GetColumns(); ++c) {
      const double v = var.GetAt(k, c), t = frame[c] - mu.GetAt(k, c);
      p *= std::exp(-t * t / (2 * v)) / std::sqrt(2 * std::numbers::pi * v);
    }
    density += p;
  }
  return std::log(density);
}

TEST_F(GaussianMixtureFunctionsTest, DensityAgreesWithTheDirectFormula) {
  const CNumMatrix mu = MakeMatrix(2, 2, {0, 4, 0, 2});
  const CNumMatrix var = MakeMatrix(2, 2, {1, 2, 0.25, 0.5});
  const CNumMatrix w = MakeVector({0.3, 0.7});
  m_resolver.Set(L"mu", EKind::kTable, mu);
  m_resolver.Set(L"var", EKind::kTable, var);
  m_resolver.Set(L"w", EKind::kTable, w);
  const CNumMatrix& x = m_resolver.Get(L"x");
  std::vector<double> frames(40);
  for (int i = 0; i < 40; ++i) {
    const double frame[2] = {x.GetAt(i, 0), x.GetAt(i, 1)};
    frames[i] = DirectLogDensity(frame, mu, var, w);
  }
  double sum = 0.0;
  for (double f : frames) sum += f;
  std::vector<double> sorted = frames;
  std::sort(sorted.begin(), sorted.end());
  ExpectCases(m_eval, {
                          Gives(L"Density(x, mu, var, w, 1, 0, 1)", frames),
                          Gives(L"Density(x, mu, var, w, 0, 0, 0)", {sum}),
                          Gives(L"Density(x, mu, var, w, 0, 1, 0)", {sum / 40}),
                          // Quantiles 0 and 1 drop the extremes; unusable ones are ignored.
                          Gives(L"Density(x, mu, var, w, 0, 0, 1, 0, 1)",
                                std::vector<double>(sorted.begin() + 1, sorted.end() - 1)),
                          Gives(L"Density(x, mu, var, w, 0, 0, 1, 0.5, 0.5)", frames),
                          Gives(L"Density(x, mu, var, w, 0, 0, 1, 0.2, 1.5)", frames),
                          Fails(L"Density(x, mu, var, VV(1, 2, 3), 0, 0, 0)"),
                          Fails(L"Density(x, mu, VMCol(var, VV(1, 1)), w, 0, 0, 0)"),
                      });
  // A frame far from both components is held at ln of the smallest normal double.
  ExpectCases(m_eval, {Gives(L"Density(VMCol(VV(1e6, 0), VV(0, 0)), mu, var, w, 0, 0, 1)",
                             {std::log(DBL_MIN), DirectLogDensity(std::array<double, 2>{0, 0}.data(), mu, var, w)})});
}

TEST_F(GaussianMixtureFunctionsTest, NonPositiveVarianceIsDumpedToTheTemporaryFolder) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zeq_density_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  m_resolver.m_strTempFolder = folder.wstring();
  m_resolver.Set(L"mu", EKind::kTable, MakeMatrix(2, 2, {0, 4, 0, 2}));
  m_resolver.Set(L"var", EKind::kTable, MakeMatrix(2, 2, {1, 0, 0.25, 0.5}));
  m_resolver.Set(L"w", EKind::kTable, MakeVector({0.3, 0.7}));
  ExpectCases(m_eval, {Fails(L"Density(x, mu, var, w, 0, 0, 0)")});
  ASSERT_EQ(m_resolver.m_log.size(), 1u);
  std::vector<std::filesystem::path> files(std::filesystem::directory_iterator(folder), {});
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(m_resolver.m_log[0].find(files[0].wstring()), std::wstring::npos);
  std::ifstream in(files[0]);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "1\n0.25\n0\n0.5\n");
  std::filesystem::remove(files[0]);

  // A disk that takes no more: no empty dump is left, and the log says why.
  {
    CFileSizeLimit full(0);
    ExpectCases(m_eval, {Fails(L"Density(x, mu, var, w, 0, 0, 0)")});
  }
  ASSERT_EQ(m_resolver.m_log.size(), 2u);
  const std::wstring line = m_resolver.m_log[1];
  EXPECT_TRUE(line.starts_with(L"Density: a variance is not positive; the variances could not be written: '" +
                               folder.wstring() + L"/"))
      << platform::ToUtf8(line);
  EXPECT_TRUE(line.ends_with(L".txt': File too large")) << platform::ToUtf8(line);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  std::filesystem::remove_all(folder);
}

}  // namespace
