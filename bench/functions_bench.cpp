// Built-in functions on 10^6 elements (the sums also on 10^7), beside numpy
// doing the same work in the same run when a Python with numpy is installed;
// prints the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "library/eval/ex_eval.h"
#include "library/eval/fake_eval_resolver.h"
#include "library/functions/elementary_functions.h"
#include "library/functions/interval_functions.h"
#include "library/functions/scale_functions.h"
#include "library/functions/statistics_functions.h"

namespace {

constexpr int kCount = 1000000;

// Uniform in [-1000, 1000), the same distribution the numpy side draws.
const CNumMatrix& Data(int count) {
  // One matrix per size, made at the first request and kept until the program ends. Map nodes do
  // not move, so a reference handed out earlier stays valid when another size is added.
  static std::map<int, CNumMatrix> data;
  // The matrix of count rows and one column is built only if the size is new, and only then
  // filled. The fixed seed gives the same values in every run.
  auto [it, added] = data.try_emplace(count, count, 1);
  if (added) {
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> uniform(-1000.0, 1000.0);
    for (int i = 0; i < count; ++i) *it->second.GetElementPtr(i, 0) = uniform(random);
  }
  return it->second;
}

// One row of the comparison: a handler with its arguments, and the numpy expression that does the
// same work. The name links the two sides as benchmark name, Python key and scanned word, so it
// must be unique, free of spaces and quotes, and at most 63 characters long.
struct SCase {
  const char* m_pszName;
  BuiltinHandler m_pfnHandler;
  std::vector<double> m_options;  // scalar arguments after the data; a
                                  // vector of them when m_bVectorOption
  bool m_bVectorOption = false;
  const char* m_pszNumpy;  // x is the data, a its magnitudes, e its thousandths; x7 10^7 values
  // Rows that leave this out use 10^6 elements. A row with 10 * kCount must name x7 in its numpy
  // expression, or the ratio would compare different sizes.
  int m_nCount = kCount;
};

const std::vector<SCase>& Cases() {
  static const std::vector<SCase> cases = {
      {"Sin", BuiltinSin, {}, false, "np.sin(x)"},
      {"Exp", BuiltinExp, {}, false, "np.exp(e)"},
      {"Sqrt", BuiltinSqrt, {}, false, "np.sqrt(a)"},
      {"Round", BuiltinRound, {}, false, "np.floor(x + 0.5)"},
      {"Hz2Mel", BuiltinHz2Mel, {}, false, "np.where(a > 0, 2595 * np.log10(1 + a / 700), 0)"},
      {"Sort", BuiltinSort, {0}, false, "np.argsort(x, kind='stable')"},
      {"Median", BuiltinMedian, {}, false, "np.median(x)"},
      {"Quantiles", BuiltinMedian, {0.1, 0.5, 0.9}, true, "np.quantile(x, [0.1, 0.5, 0.9])"},
      {"Hist", BuiltinHist, {-1000, 1000, 100}, false, "np.histogram(x, bins=100, range=(-1000, 1000))"},
      {"Sum_1e6", BuiltinSum, {}, false, "np.sum(x)"},
      {"Avr_1e6", BuiltinAvr, {}, false, "np.mean(x)"},
      {"StdDev_1e6", BuiltinStdDev, {}, false, "np.std(x, ddof=1)"},
      {"Sum_1e7", BuiltinSum, {}, false, "np.sum(x7)", 10 * kCount},
      {"Avr_1e7", BuiltinAvr, {}, false, "np.mean(x7)", 10 * kCount},
      {"StdDev_1e7", BuiltinStdDev, {}, false, "np.std(x7, ddof=1)", 10 * kCount},
  };
  return cases;
}

// Lays out the arguments by the row's name and options, then times the handler alone. Sort gets
// its mode in args[0] and the data in args[1]; Hist gets the data in args[0] and three scalars
// after it, a count of 4; Quantiles gets the data and one vector of three, a count of 2.
void BM_Function(benchmark::State& state, const SCase& c) {
  CFakeEvalResolver resolver;
  CExEval eval(resolver);
  const std::string name = c.m_pszName;
  // The data goes where the function reads its subject: Sort takes a mode first.
  const bool modeFirst = name == "Sort";
  // An object of its own, because the changes below are meant for this case and not for the data
  // the cases share.
  CNumMatrix input = Data(c.m_nCount);
  if (name == "Sqrt" || name == "Hz2Mel") {
    for (int i = 0; i < c.m_nCount; ++i) *input.GetElementPtr(i, 0) = std::fabs(*input.GetElementPtr(i, 0));
  }
  if (name == "Exp") {
    // Brings the values into [-1, 1), matching e in the script. Unscaled, exp of values near 1000
    // would overflow a double, whose limit lies near 709.
    for (int i = 0; i < c.m_nCount; ++i) *input.GetElementPtr(i, 0) /= 1000;
  }
  std::vector<CNumMatrix> args(8);
  int32_t count = 0;
  if (modeFirst) args[count++] = CNumMatrix(c.m_options[0]);
  const int32_t subject = count++;
  if (c.m_bVectorOption) {
    // Takes exactly three options, so a row with m_bVectorOption set needs at least three.
    args[count++] = MakeVector({c.m_options[0], c.m_options[1], c.m_options[2]});
  } else if (!modeFirst) {
    for (double option : c.m_options) args[count++] = CNumMatrix(option);
  }
  CNumMatrix result;
  for (auto _ : state) {
    // The evaluator hands every call fresh copies; element-wise functions
    // take theirs over.
    state.PauseTiming();
    args[subject] = input;
    state.ResumeTiming();
    if (!c.m_pfnHandler(eval, count, args.data(), result)) state.SkipWithError("function failed");
    benchmark::DoNotOptimize(result.GetElementPtr(0, 0));
  }
}

// Seconds per call of each numpy expression, or nothing without numpy.
std::map<std::string, double> NumpyTimes() {
  std::string script =
      "import timeit, numpy as np\n"
      "x = np.random.default_rng(42).uniform(-1000, 1000, 1000000)\n"
      "x7 = np.random.default_rng(42).uniform(-1000, 1000, 10000000)\n"
      "a = np.abs(x)\n"
      "e = x / 1000\n"
      "cases = {\n";
  // Each expression lands between double quotes in Python, so it may contain only single ones, as
  // in kind='stable'.
  for (const SCase& c : Cases()) script += std::string("  '") + c.m_pszName + "': \"" + c.m_pszNumpy + "\",\n";
  // autorange finds a loop count n that runs long enough to time; the smallest of five repeats
  // over n is the seconds per call.
  script +=
      "}\n"
      "for name, code in cases.items():\n"
      "  t = timeit.Timer(code, globals=globals())\n"
      "  n, _ = t.autorange()\n"
      "  print(name, min(t.repeat(5, n)) / n)\n";
  std::map<std::string, double> times;
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    // The script goes to Python's standard input. The quoted end word stops the shell from
    // expanding anything in it, and import errors are discarded.
    const std::string command = std::string(python) + " - 2>/dev/null <<'ZEQ_NUMPY'\n" + script + "ZEQ_NUMPY\n";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) continue;
    char name[64];
    double seconds = 0;
    while (std::fscanf(pipe, "%63s %lf", name, &seconds) == 2) times[name] = seconds;
    pclose(pipe);
    // Without numpy the script stops at its import and prints nothing, so times stays empty and
    // the next interpreter is tried.
    if (!times.empty()) break;
  }
  return times;
}

// Keeps each benchmark's time per iteration, for the ratios.
class CRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // Cuts off the 12 characters of the prefix, so BM_Function/Sin is stored as Sin, the key
      // numpy's time has. The adjusted time is in the benchmark's unit, milliseconds as main
      // registers it, and 1e-3 turns it into seconds: 12.5 becomes 0.0125. Changing that unit
      // means changing this factor.
      m_times[run.run_name.function_name.substr(std::string("BM_Function/").size())] =
          run.GetAdjustedRealTime() * 1e-3;  // milliseconds
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> m_times;
};

}  // namespace

// Has its own main because the ratios need the reporter's times after the run. The cases are
// registered before the benchmarks run, and numpy is timed only when they are done, so the two do
// not compete for the machine.
int main(int argc, char** argv) {
  for (const SCase& c : Cases()) {
    benchmark::RegisterBenchmark((std::string("BM_Function/") + c.m_pszName).c_str(), BM_Function, c)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  CRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const std::map<std::string, double> numpy = NumpyTimes();
  if (numpy.empty()) {
    std::printf("numpy not found: no ratios\n");
    return 0;
  }
  std::printf("\n%-10s %12s %12s %8s\n", "function", "zeq ms", "numpy ms", "ratio");
  // Goes through the benchmarks that ran, in order of name, so a filter on the command line
  // shortens this table too. A ratio above 1 means zeq took longer: 0.0125 s against 0.01 s prints
  // 1.25.
  for (const auto& [name, seconds] : reporter.m_times) {
    const auto it = numpy.find(name);
    if (it == numpy.end()) continue;
    std::printf("%-10s %12.3f %12.3f %8.2f\n", name.c_str(), seconds * 1e3, it->second * 1e3, seconds / it->second);
  }
  return 0;
}
