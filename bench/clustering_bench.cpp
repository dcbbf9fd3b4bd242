// The clustering atoms at the sizes their users meet, beside their peers in
// the same run: one iteration of the EM atom on 10^5 frames of 13
// dimensions with 16 components, diagonal and full, against scikit-learn's
// GaussianMixture (the difference of 11 and 1 iterations over 10 on both
// sides); the HAC atom on 2,000 points by group average, writing both
// tables, against SciPy's linkage(method='average'); and the HAClust
// function on the same points.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "atoms/analysis/mixture_atoms_test_support.h"
#include "bench/peer_output.h"
#include "library/eval/ex_eval.h"
#include "library/eval/fake_eval_resolver.h"
#include "library/functions/clustering_functions.h"

namespace {

constexpr int kFrames = 100000, kDimensions = 13, kComponents = 16, kPoints = 2000;

// Frames around 16 random centres, and a random starting member of each.
struct SFrames {
  Rows m_frames, m_members;
};
const SFrames& Frames() {
  static const SFrames frames = [] {
    SFrames f;
    std::mt19937_64 random(3);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<double> centres(kComponents * kDimensions);
    for (double& c : centres) c = 5.0 * normal(random);
    for (int i = 0; i < kFrames; ++i) {
      const int k = static_cast<int>(random() % kComponents);
      std::vector<double> frame(kDimensions);
      for (int c = 0; c < kDimensions; ++c) frame[c] = centres[k * kDimensions + c] + normal(random);
      f.m_frames.push_back(std::move(frame));
      f.m_members.push_back({static_cast<double>(random() % kComponents)});
    }
    return f;
  }();
  return frames;
}

// The program's atoms and the tables one benchmark names.
class CAtomBench : public MixtureAtoms {
 public:
  void TestBody() override {}
  using MixtureAtoms::AddTable;
  using MixtureAtoms::Atom;
  // A numeric table that holds its numbers as one block (a parameter
  // table), the kind for tables of many frames: rows of cells would cost
  // far more to read and write than the training itself.
  void AddBlockTable(const std::wstring& name, int fields, const Rows& rows = {}) {
    auto table = std::make_unique<CShellTable>(nullptr, fields, CShellTable::kExtended | CShellTable::kParameter, 0, 0);
    for (int f = 0; f < fields; ++f) table->DefineField(false, nullptr, f, kFieldNum, L"F" + std::to_wstring(f), 0, 0);
    int32_t first = 0;
    int code = 0;
    // A bench table takes what it is given.
    (void)table->AppendRows(first, static_cast<int32_t>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t f = 0; f < rows[r].size(); ++f)
        table->SetCellNumber(static_cast<int32_t>(r), static_cast<int32_t>(f), rows[r][f], &code);
    m_tables[name] = std::move(table);
  }
};

// EM with the iteration limit of the first argument, diagonal when the
// second is 1: limit N runs N + 1 maximisation steps, so the difference of
// two limits is whole iterations.
void BM_EmAtom(benchmark::State& state) {
  CAtomBench bench;
  bench.AddBlockTable(L"InTable", kDimensions, Frames().m_frames);
  bench.AddBlockTable(L"MemberTable", 1, Frames().m_members);
  bench.AddBlockTable(L"MeanTable", kDimensions);
  bench.AddBlockTable(L"SigmaTable", kDimensions);
  bench.AddBlockTable(L"WTable", 1);
  bench.AddBlockTable(L"APosterioriTable", kComponents);
  auto h = bench.Atom(L"EM", {L"InTable", L"MeanTable", L"MemberTable", L"SigmaTable", L"WTable", L"APosterioriTable"});
  h->SetConstant(L"MaxIt", static_cast<double>(state.range(0)));
  h->SetConstant(L"Diagonal", static_cast<double>(state.range(1)));
  h->SetConstant(L"MinVar", 1e-3);
  if (!h->Prepare()) state.SkipWithError("EM refused");
  for (auto _ : state) {
    if (h->Run(1) != 1) state.SkipWithError("EM failed");
    if (h->Output(L"Iterations").GetScalar() != static_cast<double>(state.range(0)))
      state.SkipWithError("EM converged early");
  }
}
BENCHMARK(BM_EmAtom)
    ->Args({1, 1})
    ->Args({11, 1})
    ->Args({1, 0})
    ->Args({11, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(3);

// Distances of 2,000 random points in the unit square, column after column.
const std::vector<double>& PointDistances() {
  static const std::vector<double> d = [] {
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<double> x(kPoints), y(kPoints), distances(static_cast<size_t>(kPoints) * kPoints);
    for (int i = 0; i < kPoints; ++i) x[i] = uniform(random), y[i] = uniform(random);
    for (int c = 0; c < kPoints; ++c)
      for (int r = 0; r < kPoints; ++r) distances[static_cast<size_t>(c) * kPoints + r] = std::hypot(x[r] - x[c], y[r] - y[c]);
    return distances;
  }();
  return d;
}

void BM_HacAtom(benchmark::State& state) {
  CAtomBench bench;
  bench.AddTable(L"OutTable", 3);
  bench.AddTable(L"PartitionTable", 1);
  auto h = bench.Atom(L"HAC", {L"OutTable", L"PartitionTable"});
  std::vector<const double*> columns;
  for (int c = 0; c < kPoints; ++c) columns.push_back(PointDistances().data() + static_cast<size_t>(c) * kPoints);
  h->Feed(L"InTable").SetMatrixFrom(kPoints, kPoints, columns.data());
  h->SetConstant(L"NClusters", 10.0);
  h->SetConstant(L"Method", 3.0);
  if (!h->Prepare()) state.SkipWithError("HAC refused");
  for (auto _ : state)
    if (h->Run(1) != 1) state.SkipWithError("HAC failed");
}
BENCHMARK(BM_HacAtom)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_HAClust(benchmark::State& state) {
  CFakeEvalResolver resolver;
  CExEval eval(resolver);
  CNumMatrix d(kPoints, kPoints);
  for (int c = 0; c < kPoints; ++c)
    std::copy_n(PointDistances().data() + static_cast<size_t>(c) * kPoints, kPoints, d.GetColumnPtr(c));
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

// Milliseconds the peer's script prints, or a negative value without it.
double Peer(const std::string& script) {
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    const std::string command = std::string(python) + " - 2>/dev/null <<'ZEQ_PEER'\n" + script + "ZEQ_PEER\n";
    if (std::optional<double> ms = ReadPeerNumber(command)) return *ms;
  }
  return -1;
}

// One scikit-learn iteration of the covariance type.
double SklearnIteration(const std::string& covariance) {
  return Peer(
      "import time, numpy as np\n"
      "from sklearn.mixture import GaussianMixture\n"
      "rng = np.random.default_rng(3)\n"
      "c = 5 * rng.standard_normal((16, 13))\n"
      "x = c[rng.integers(0, 16, 100000)] + rng.standard_normal((100000, 13))\n"
      "def fit(n):\n"
      "  best = 1e9\n"
      "  for _ in range(3):\n"
      "    g = GaussianMixture(16, covariance_type='" + covariance + "', init_params='random_from_data', max_iter=n,\n"
      "                        tol=0, random_state=0)\n"
      "    t = time.perf_counter(); g.fit(x); best = min(best, time.perf_counter() - t)\n"
      "  return best\n"
      "print((fit(11) - fit(1)) / 10 * 1e3)\n");
}

// SciPy's average linkage of 2,000 random points in the unit square, from
// their distances.
double ScipyAverageLinkage() {
  return Peer(
      "import time, numpy as np\n"
      "from scipy.cluster.hierarchy import linkage\n"
      "from scipy.spatial.distance import pdist\n"
      "y = pdist(np.random.default_rng(5).random((2000, 2)))\n"
      "best = 1e9\n"
      "for _ in range(5):\n"
      "  t = time.perf_counter(); linkage(y, method='average'); best = min(best, time.perf_counter() - t)\n"
      "print(best * 1e3)\n");
}

class CRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // The best of the repetitions, as the peers report theirs.
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const auto [it, bNew] = m_times.emplace(run.benchmark_name(), run.GetAdjustedRealTime());  // milliseconds
      if (!bNew) it->second = std::min(it->second, run.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The time of the run, or a negative value when it did not run.
  double Time(const std::string& name) const {
    const auto it = m_times.find(name);
    return it == m_times.end() ? -1 : it->second;
  }
  std::map<std::string, double> m_times;
};

void PrintRatio(const char* what, double ours, double theirs, const char* peer) {
  if (ours < 0) return;
  if (theirs <= 0) std::printf("%s: %.2f ms; %s not found: no ratio\n", what, ours, peer);
  else std::printf("%s: %.2f ms, %s %.2f ms, ratio %.2f\n", what, ours, peer, theirs, ours / theirs);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const bool diagonal : {true, false}) {
    const std::string flag = diagonal ? "1" : "0";
    const double one = reporter.Time("BM_EmAtom/1/" + flag + "/min_time:1.000/repeats:3");
    const double eleven = reporter.Time("BM_EmAtom/11/" + flag + "/min_time:1.000/repeats:3");
    if (one < 0 || eleven < 0) continue;
    PrintRatio(diagonal ? "EM iteration, diagonal" : "EM iteration, full", (eleven - one) / 10,
               SklearnIteration(diagonal ? "diag" : "full"), "scikit-learn");
  }
  PrintRatio("HAC of 2000 points, group average", reporter.Time("BM_HacAtom/repeats:5"), ScipyAverageLinkage(), "SciPy");
  return 0;
}
