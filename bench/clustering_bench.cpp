// EM training and hierarchical clustering at the sizes their users meet:
// one EM iteration on 10^5 frames of 13 dimensions with 16 diagonal
// components, beside scikit-learn's GaussianMixture doing the same in the
// same run when it is installed; HAClust of 2,000 points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/peer_output.h"
#include "library/eval/ex_eval.h"
#include "library/eval/fake_eval_resolver.h"
#include "library/functions/clustering_functions.h"
#include "library/functions/gaussian_mixture_functions.h"

namespace {

constexpr int kFrames = 100000, kDimensions = 13, kComponents = 16, kPoints = 2000;

// Frames around 16 random centres, and a random initial labelling.
const CNumMatrix& Frames() {
  static const CNumMatrix frames = [] {
    CNumMatrix m(kFrames, kDimensions);
    std::mt19937_64 random(3);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<double> centres(kComponents * kDimensions);
    for (double& c : centres) c = 5.0 * normal(random);
    for (int i = 0; i < kFrames; ++i) {
      const int k = static_cast<int>(random() % kComponents);
      for (int c = 0; c < kDimensions; ++c) *m.GetElementPtr(i, c) = centres[k * kDimensions + c] + normal(random);
    }
    return m;
  }();
  return frames;
}

// EM with the iteration limit of the argument: limit N runs N + 1
// maximisation steps, so the difference of two limits is whole iterations.
void BM_EM(benchmark::State& state) {
  CFakeEvalResolver resolver;
  CExEval eval(resolver);
  CNumMatrix labels(kFrames, 1);
  std::mt19937 random(4);
  for (int i = 0; i < kFrames; ++i) *labels.GetElementPtr(i, 0) = static_cast<double>(random() % kComponents);
  std::vector<CNumMatrix> args(10);
  CNumMatrix result;
  for (auto _ : state) {
    state.PauseTiming();
    args[0] = Frames();
    args[2] = labels;
    for (int k : {1, 3, 4, 5}) args[k] = CNumMatrix(2, 2);
    args[6] = CNumMatrix(1e-3);
    args[7] = CNumMatrix(static_cast<double>(state.range(0)));
    args[8] = CNumMatrix(0.0);
    args[9] = CNumMatrix(1.0);
    state.ResumeTiming();
    if (!BuiltinEM(eval, 10, args.data(), result)) state.SkipWithError("EM failed");
    if (result.GetAt(3, 0) != static_cast<double>(state.range(0))) state.SkipWithError("EM converged early");
  }
}
BENCHMARK(BM_EM)->Arg(1)->Arg(11)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_HAClust(benchmark::State& state) {
  CFakeEvalResolver resolver;
  CExEval eval(resolver);
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  std::vector<double> x(kPoints), y(kPoints);
  for (int i = 0; i < kPoints; ++i) x[i] = uniform(random), y[i] = uniform(random);
  CNumMatrix d(kPoints, kPoints);
  for (int c = 0; c < kPoints; ++c) {
    for (int r = 0; r < kPoints; ++r) *d.GetElementPtr(r, c) = std::hypot(x[r] - x[c], y[r] - y[c]);
  }
  std::vector<CNumMatrix> args(2);
  CNumMatrix result;
  for (auto _ : state) {
    state.PauseTiming();
    args[0] = d;
    args[1] = CNumMatrix(static_cast<double>(state.range(0)));
    state.ResumeTiming();
    if (!BuiltinHAClust(eval, 2, args.data(), result)) state.SkipWithError("HAClust failed");
  }
}
BENCHMARK(BM_HAClust)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// Milliseconds of one scikit-learn iteration, or a negative value without it.
double SklearnIteration() {
  const char* script =
      "import time, numpy as np\n"
      "from sklearn.mixture import GaussianMixture\n"
      "rng = np.random.default_rng(3)\n"
      "c = 5 * rng.standard_normal((16, 13))\n"
      "x = c[rng.integers(0, 16, 100000)] + rng.standard_normal((100000, 13))\n"
      "def fit(n):\n"
      "  best = 1e9\n"
      "  for _ in range(3):\n"
      "    g = GaussianMixture(16, covariance_type='diag', init_params='random_from_data', max_iter=n, tol=0,\n"
      "                        random_state=0)\n"
      "    t = time.perf_counter(); g.fit(x); best = min(best, time.perf_counter() - t)\n"
      "  return best\n"
      "print((fit(11) - fit(1)) / 10 * 1e3)\n";
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    const std::string command = std::string(python) + " - 2>/dev/null <<'ZEQ_SKLEARN'\n" + script + "ZEQ_SKLEARN\n";
    if (std::optional<double> ms = ReadPeerNumber(command)) return *ms;
  }
  return -1;
}

class CRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (!run.error_occurred) m_times[run.benchmark_name()] = run.GetAdjustedRealTime();  // milliseconds
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto one = reporter.m_times.find("BM_EM/1/min_time:2.000"), eleven = reporter.m_times.find("BM_EM/11/min_time:2.000");
  if (one == reporter.m_times.end() || eleven == reporter.m_times.end()) return 0;
  const double ours = (eleven->second - one->second) / 10;
  const double theirs = SklearnIteration();
  if (theirs <= 0) {
    std::printf("EM iteration: %.2f ms; scikit-learn not found: no ratio\n", ours);
  } else {
    std::printf("EM iteration: %.2f ms, scikit-learn %.2f ms, ratio %.2f\n", ours, theirs, ours / theirs);
  }
  return 0;
}
