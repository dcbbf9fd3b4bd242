// Statements that build and drop blocks of 1 to 80 MB, each run in a loop
// by a macro in a shell's thread as a user's would, beside numpy doing the
// same in the same run, and beside this program run again with glibc's own
// heap thresholds (--glibc-heap, which leaves them unset): a block the heap
// uses again costs its work alone, one mapped afresh each time its page
// faults as well. The CPU time per statement is the best of three loops.
// Prints the transparent huge page mode, which
// decides the faults of the blocks of 8 MiB and more.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "library/interpreter/interpreter_test_support.h"
#include "platform/memory/heap_thresholds.h"

namespace {

struct SCase {
  std::string name;
  int count;              // statements a loop
  std::string setup;      // a macro statement before the loop, or none
  std::string statement;  // the macro statement timed
  std::string numpySetup, numpy;
};

std::string Values(int megabytes) { return std::to_string(megabytes * 125000); }

const std::vector<SCase>& Cases() {
  static const std::vector<SCase> cases = [] {
    std::vector<SCase> all;
    for (const int mb : {1, 4, 6, 8, 64}) {
      const std::string n = Values(mb), count = std::to_string(std::max(50, 400 / mb));
      const std::string fill = "x := EVAL Fill(" + n + ", 0, 1)", numpyFill = "x = np.arange(" + n + ", dtype=float)";
      all.push_back({"Fill/" + std::to_string(mb) + "MB", std::stoi(count), "", fill, "", numpyFill});
      // A plain copy (y := x) shares x's block: the assignment builds one.
      all.push_back(
          {"Assign/" + std::to_string(mb) + "MB", std::stoi(count), fill, "y := EVAL x * 2", numpyFill, "y = x * 2"});
    }
    // Smooth's means over 21 values; numpy's the same by a running sum.
    const char* numpySmooth =
        "c = np.concatenate(([0.0], np.cumsum(x))); lo = np.clip(i - 10, 0, n); hi = np.clip(i + 11, 0, n); "
        "y = (c[hi] - c[lo]) / (hi - lo)";
    for (const int n : {1000000, 10000000}) {
      const std::string values = std::to_string(n);
      all.push_back({"Smooth/" + values, n > 1000000 ? 5 : 50, "x := EVAL Fill(" + values + ", 0, 1)",
                     "y := EVAL Smooth(x, 0, 10)",
                     "n = " + values + "; x = np.arange(n, dtype=float); i = np.arange(n)", numpySmooth});
    }
    all.push_back({"FFT/1048576", 50, "x := EVAL Fill(1048576, 0, 1)", "y := EVAL FFT(x)",
                   "x = np.arange(1048576, dtype=float)", "y = np.fft.rfft(x)"});
    return all;
  }();
  return cases;
}

struct SUse {
  double seconds = 0;
  long faults = 0;
};

SUse ProcessUse() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
  return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_minflt};
}

// The CPU time and the minor faults of a macro that runs the set-up and
// then the statement `count` times; the set-up is one statement among them.
SUse RunLoop(const SCase& c, int count) {
  const std::string macro = "[MACRO run]\nNEW VALUE x\nNEW VALUE y\n" + c.setup + "\n#k := 0\nWHILE $#k < " +
                            std::to_string(count) + "\n  " + c.statement + "\n  #k := EVAL $#k + 1\nEND\nEXIT 0\n";
  CInterpreterFixture fixture;
  fixture.Load(macro);
  const SUse before = ProcessUse();
  fixture.Run(L"run");
  const SUse after = ProcessUse();
  return {after.seconds - before.seconds, after.faults - before.faults};
}

// Per statement, for the table printed at the end.
std::map<std::string, SUse> g_results;

void BM_Statement(benchmark::State& state, const SCase& c) {
  SUse best{1e9, 0};
  for (auto _ : state) {
    const SUse loop = RunLoop(c, c.count);
    const SUse one{loop.seconds / c.count, loop.faults / c.count};
    state.SetIterationTime(one.seconds);
    if (one.seconds < best.seconds) best = one;
  }
  state.counters["faults"] = static_cast<double>(best.faults);
  g_results[c.name] = best;
}

std::string HugePageMode() {
  std::string line;
  std::getline(std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"), line);
  return line.empty() ? "unknown" : line;
}

// This program again, with glibc's own thresholds: "@ name seconds faults" lines.
std::map<std::string, SUse> GlibcHeapResults(int argc, char** argv) {
  std::error_code error;
  std::string command = "'" + std::filesystem::read_symlink("/proc/self/exe", error).string() + "' --glibc-heap";
  for (int k = 1; k < argc; ++k) command += std::string(" '") + argv[k] + "'";
  std::map<std::string, SUse> results;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return results;
  char line[512], name[128];
  SUse use;
  while (std::fgets(line, sizeof line, pipe))
    if (std::sscanf(line, "@ %127s %lf %ld", name, &use.seconds, &use.faults) == 3) results[name] = use;
  pclose(pipe);
  return results;
}

// Seconds per statement of numpy, best of three loops, by case; none without numpy.
std::map<std::string, double> NumpyResults() {
  std::string script = "import time, numpy as np\ncases = [\n";
  for (const SCase& c : Cases())
    script += "  ('" + c.name + "', " + std::to_string(c.count) + ", '" + c.numpySetup + "', '" + c.numpy + "'),\n";
  script +=
      "]\n"
      "for name, count, setup, code in cases:\n"
      "  g = {'np': np}\n"
      "  exec(setup, g)\n"
      "  best = 1e9\n"
      "  for _ in range(3):\n"
      "    t = time.process_time()\n"
      "    for _ in range(count): exec(code, g)\n"
      "    best = min(best, (time.process_time() - t) / count)\n"
      "  print(name, best)\n";
  std::map<std::string, double> times;
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    const std::string command = std::string(python) + " - 2>/dev/null <<'ZEQ_NUMPY'\n" + script + "ZEQ_NUMPY\n";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) continue;
    char name[128];
    double seconds = 0;
    while (std::fscanf(pipe, "%127s %lf", name, &seconds) == 2) times[name] = seconds;
    pclose(pipe);
    if (!times.empty()) break;
  }
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  const bool glibcHeap = argc > 1 && std::strcmp(argv[1], "--glibc-heap") == 0;
  // As the program has its heap, unless measuring glibc's own thresholds.
  if (!glibcHeap) platform::FixHeapThresholds();
  std::vector<char*> args(argv, argv + argc);
  if (glibcHeap) args.erase(args.begin() + 1);
  int count = static_cast<int>(args.size());
  for (const SCase& c : Cases()) {
    benchmark::RegisterBenchmark(("BM_Statement/" + c.name).c_str(), BM_Statement, c)
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&count, args.data());
  if (glibcHeap) {
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [name, use] : g_results) std::printf("@ %s %.9f %ld\n", name.c_str(), use.seconds, use.faults);
    return 0;
  }
  std::printf("transparent huge pages: %s\n", HugePageMode().c_str());
  benchmark::RunSpecifiedBenchmarks();
  const auto glibc = GlibcHeapResults(count, args.data());
  const auto numpy = NumpyResults();
  if (numpy.empty()) std::printf("numpy not found: no ratios to numpy\n");
  std::printf("\nCPU ms a statement; faults a statement; ratios of this heap to glibc's own thresholds and to numpy\n");
  std::printf("%-16s %9s %9s %9s %8s %8s %9s %9s\n", "statement", "zeq", "glibc", "numpy", "/glibc", "/numpy",
              "faults", "glibc");
  for (const SCase& c : Cases()) {
    const auto it = g_results.find(c.name);
    if (it == g_results.end()) continue;
    const SUse& own = it->second;
    const auto g = glibc.find(c.name);
    const auto n = numpy.find(c.name);
    std::printf("%-16s %9.3f", c.name.c_str(), own.seconds * 1e3);
    if (g != glibc.end())
      std::printf(" %9.3f", g->second.seconds * 1e3);
    else
      std::printf(" %9s", "-");
    if (n != numpy.end())
      std::printf(" %9.3f", n->second * 1e3);
    else
      std::printf(" %9s", "-");
    if (g != glibc.end() && g->second.seconds > 0)
      std::printf(" %8.2f", own.seconds / g->second.seconds);
    else
      std::printf(" %8s", "-");
    if (n != numpy.end() && n->second > 0)
      std::printf(" %8.2f", own.seconds / n->second);
    else
      std::printf(" %8s", "-");
    std::printf(" %9ld %9ld\n", own.faults, g != glibc.end() ? g->second.faults : -1L);
  }
  benchmark::Shutdown();
  return 0;
}
