// The RMS of an hour of 16 kHz audio as a macro computes it, beside its
// peers, each a whole process from start to exit: the zeq binary runs a
// macro that reads the file through a WAVE item into a TABLE
// (t := EVAL w[!SIGNAL,1,0,0]; Sqrt(t * t / n)) or into a VALUE item;
// the peers are `sox f.wav -n stat` and NumPy (scipy.io.wavfile.read and a
// dot product). Counters: the fastest run's seconds and the largest peak
// resident size of each side, and the ratios numpy_ratio, sox_ratio and
// memory_ratio (against NumPy). ZEQ_BINARY, when set, names another zeq to
// measure (an older build, say).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/hour_of_audio.h"

namespace {

constexpr int kRuns = 3;
constexpr long long kFrames = static_cast<long long>(CHourOfAudio::kRate) * CHourOfAudio::kSeconds;
constexpr const char* kPython = "/usr/bin/python3";

// One finished process: wall seconds, peak resident size and what it printed.
struct SRun {
  double m_dSeconds = 0.0;
  double m_dPeakMb = 0.0;
  std::string m_strOutput;
  bool m_bOk = false;
};

SRun RunProcess(const std::vector<std::string>& arguments, const std::filesystem::path& output) {
  SRun run;
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = open("/dev/null", O_WRONLY);
    dup2(out, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (pid < 0) return run;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.m_dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.m_dPeakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  std::ifstream in(output);
  std::stringstream text;
  text << in.rdbuf();
  run.m_strOutput = text.str();
  run.m_bOk = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// The fastest of kRuns runs, with the largest peak of them.
SRun Fastest(const std::vector<std::string>& arguments, const std::filesystem::path& output) {
  SRun best;
  double peak = 0.0;
  for (int k = 0; k < kRuns; ++k) {
    SRun run = RunProcess(arguments, output);
    if (!run.m_bOk) return run;
    peak = std::max(peak, run.m_dPeakMb);
    if (k == 0 || run.m_dSeconds < best.m_dSeconds) best = run;
  }
  best.m_dPeakMb = peak;
  return best;
}

// The last number of the output, the RMS every side prints.
std::optional<double> LastNumber(const std::string& text) {
  std::optional<double> last;
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    if (end != word.c_str() && *end == '\0') last = value;
  }
  return last;
}

std::string ZeqBinary() {
  const char* chosen = std::getenv("ZEQ_BINARY");
  return chosen && *chosen ? chosen : ZEQ_BINARY;
}

// Reads the whole file through a WAVE item into the item `holder` (a TABLE
// or a VALUE, made by `create`) and writes the RMS to the log.
std::string RmsMacro(const std::filesystem::path& wav, const std::string& create) {
  const std::string n = std::to_string(kFrames);
  return "[MACRO main]\nLOAD SOUNDFILE '" + wav.string() + "' /R\nNEW WAVE w 0_" + n + "\n" + create +
         " x\nx := EVAL w[!SIGNAL,1,0,0]\n#r := $(EVAL Sqrt(x * x / " + n + "))\nWRITELOG '$#r'\nEXIT 0\n";
}

void Rms(benchmark::State& state, const char* create) {
  CHourOfAudio audio;
  if (!audio.HasFile()) {
    state.SkipWithError("sox is missing: no hour of audio");
    return;
  }
  const std::filesystem::path macro = audio.Folder() / "rms.mac";
  const std::filesystem::path output = audio.Folder() / "out.txt";
  std::ofstream(macro) << RmsMacro(audio.Wav(), create);
  SRun zeq, numpy, sox;
  for (auto _ : state) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    zeq = Fastest({ZeqBinary(), macro.string()}, output);
    state.SetIterationTime(zeq.m_dSeconds);
    numpy = Fastest({kPython, "-c",
                     "import sys, numpy as np\nfrom scipy.io import wavfile\n"
                     "rate, x = wavfile.read(sys.argv[1])\nx = x.astype(np.float64) / 32768\n"
                     "print(np.sqrt(np.dot(x, x) / len(x)))\n",
                     audio.Wav().string()},
                    output);
    sox = Fastest({"/usr/bin/sox", audio.Wav().string(), "-n", "stat"}, output);
  }
  const std::optional<double> ours = LastNumber(zeq.m_strOutput);
  if (!zeq.m_bOk || !ours) {
    state.SkipWithError("zeq did not print the RMS");
    return;
  }
  const std::optional<double> theirs = numpy.m_bOk ? LastNumber(numpy.m_strOutput) : std::nullopt;
  // Sums of 57.6 million squares in another order differ in the ninth digit.
  if (theirs && std::fabs(*ours - *theirs) > 1e-7 * std::fabs(*theirs)) {
    state.SkipWithError("the RMS differs from NumPy's");
    return;
  }
  state.counters["zeq_s"] = zeq.m_dSeconds;
  state.counters["zeq_peak_mb"] = zeq.m_dPeakMb;
  if (theirs) {
    state.counters["numpy_s"] = numpy.m_dSeconds;
    state.counters["numpy_peak_mb"] = numpy.m_dPeakMb;
    state.counters["numpy_ratio"] = zeq.m_dSeconds / numpy.m_dSeconds;
    state.counters["memory_ratio"] = zeq.m_dPeakMb / numpy.m_dPeakMb;
  }
  if (sox.m_bOk) {
    state.counters["sox_s"] = sox.m_dSeconds;
    state.counters["sox_ratio"] = zeq.m_dSeconds / sox.m_dSeconds;
  }
}

void BM_RmsThroughTable(benchmark::State& state) { Rms(state, "NEW TABLE"); }
void BM_RmsThroughValue(benchmark::State& state) { Rms(state, "NEW VALUE"); }

BENCHMARK(BM_RmsThroughTable)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RmsThroughValue)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
