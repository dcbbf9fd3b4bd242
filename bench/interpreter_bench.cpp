// Statements per second of two loops, each beside the same loop in tclsh
// when it is installed (the ratio is printed as the counter tcl_ratio):
// 10^5 iterations of text statements in a shell holding 1,000 items, and
// 10^6 iterations of a numeric EVAL loop. The text loop again with a
// debugger attached and running (debugger_ratio: its time over the loop's
// without one, both in this run). 10^5 command lines posted to a waiting
// shell (commands_per_s). Beside numpy (numpy_ratio): 10^4
// FFTs of 4096 points in a macro loop. A loop that leaves a vector in a
// temporary table on every pass, 16,000 passes against 2,000
// (passes_ratio: linear cost gives 8). Beside tclsh again: the start-up of
// the zeq program running an empty macro, whole process against whole
// process.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/peer_output.h"
#include "debugger/debugger_factory.h"
#include "debugger/debugger_links.h"
#include "debugger/shell_debugger.h"
#include "debugger/trace_window.h"
#include "library/commands/builtin_command_table.h"
#include "library/interpreter/interpreter_services.h"
#include "library/interpreter/source_loader_hooks.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/items/numeric_temp.h"
#include "shell/language/source_code.h"
#include "shell/values/num_matrix.h"

namespace {

// Five nested loops of ten passes each; every innermost pass runs two
// assignments, a counter update and the loop's condition and jump: five
// statements, so 5 * 10^5 in all (the outer loops add about 11 %).
constexpr int kInnerIterations = 100000;
constexpr int kStatementsPerIteration = 5;

std::string LoopLevel(int level) {
  std::string counter = "#c" + std::to_string(level);
  std::string body = level == 4 ? "#v := some text\n#w := $#v\n" : LoopLevel(level + 1);
  return counter + " := ''\nWHILE '$" + counter + "' != 'xxxxxxxxxx'\n" + body + counter + " := '$" + counter +
         "'x\nEND\n";
}

std::string TclLoopLevel(int level) {
  std::string counter = "c" + std::to_string(level);
  std::string body = level == 4 ? "set v {some text}\nset w $v\n" : TclLoopLevel(level + 1);
  return "set " + counter + " {}\nwhile {$" + counter + " ne {xxxxxxxxxx}} {\n" + body + "append " + counter +
         " x\n}\n";
}

// Ratios compare the fastest of several runs on each side: a shared
// machine slows single runs down by a third and more. The tclsh loop is
// short, so it gets more runs.
constexpr int kRuns = 5;
constexpr int kTclRuns = 25;

// Seconds the fastest tclsh loop takes, or a negative value without tclsh.
double TimeTclLoop() {
  std::filesystem::path script = std::filesystem::temp_directory_path() / "zeq_bench_loop.tcl";
  std::ofstream(script) << "proc loop {} {\n"
                        << TclLoopLevel(0) << "}\nloop\nset best 1e18\nfor {set k 0} {$k < " << kTclRuns
                        << "} {incr k} {\n  set t [lindex [time loop 1] 0]\n  if {$t < $best} {set best $t}\n}\n"
                        << "puts $best\n";
  std::string command = "tclsh " + script.string() + " 2>/dev/null";
  const std::optional<double> microseconds = ReadPeerNumber(command);
  std::filesystem::remove(script);
  return microseconds && *microseconds >= 0 ? *microseconds / 1e6 : -1;
}

struct SRunTimes {
  double m_dTotal = 0;                   // seconds, all runs
  double m_dBest = 1e300;                // seconds, the fastest run
};

// A command to time and a way of preparing the shell it runs in (none:
// nothing to prepare).
struct SWay {
  const wchar_t* m_pszCommand;
  void (*m_prepare)(CShell&) = nullptr;
};

// Runs commands in new shells of an environment that loaded the macro
// source, once per benchmark iteration and way, each shell first given
// `items` numeric temporaries; the times of each way.
std::vector<SRunTimes> TimeMacros(benchmark::State& state, const std::string& source, const std::vector<SWay>& ways,
                                  int items, const CNumMatrix* signal) {
  BuildCommandTable();
  std::filesystem::path path = std::filesystem::temp_directory_path() / "zeq_bench_loop.mac";
  std::ofstream(path) << source;
  CInterpreterServices services;
  CSourceLoaderHooks hooks;
  CShellEnv env(0, &services, &hooks);
  env.LoadSourceFile(path.wstring(), false);
  std::vector<SRunTimes> times(ways.size());
  for (auto _ : state) {
    for (size_t n = 0; n < ways.size(); ++n) {
      CShell* shell = env.CreateShell(nullptr, nullptr);
      for (int i = 0; i < items; ++i) {
        CNumMatrix matrix;
        matrix.CreateFilled(i, 1, 1);
        shell->AddItem(L"item" + std::to_wstring(i), new CNumericTemp(std::move(matrix)), 0);
      }
      if (signal) shell->AddItem(L"signal", new CNumericTemp(*signal), 0);
      if (ways[n].m_prepare) ways[n].m_prepare(*shell);
      auto start = std::chrono::steady_clock::now();
      shell->PostCommand(ways[n].m_pszCommand);
      shell->WaitForEnd();
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      times[n].m_dTotal += seconds;
      times[n].m_dBest = std::min(times[n].m_dBest, seconds);
      env.DeleteShell(shell);
    }
  }
  std::filesystem::remove(path);
  return times;
}

SRunTimes TimeMacro(benchmark::State& state, const std::string& source, const wchar_t* command, int items,
                    const CNumMatrix* signal = nullptr) {
  return TimeMacros(state, source, {{command}}, items, signal).front();
}

void InterpreterLoop(benchmark::State& state) {
  const SRunTimes times = TimeMacro(state, "[MACRO loop]\n" + LoopLevel(0) + "EXIT 0\n", L"loop", 1000);
  state.counters["statements_per_s"] = double(kInnerIterations) * kStatementsPerIteration / times.m_dBest;
  double tclSeconds = TimeTclLoop();
  if (tclSeconds > 0) state.counters["tcl_ratio"] = times.m_dBest / tclSeconds;
}

// A trace window that takes everything and shows nothing.
class CSilentTraceWindow : public ITraceWindow {
 public:
  bool Attach(CShellDebugger&) override { return true; }
  void Show(CShellDebugger&) override {}
  void Detach(CShellDebugger&) override {}
  CShellInstance* GetDebugObject() override { return nullptr; }
  void ShowState(CShellDebugger&, int32_t) override {}
  void ShowPosition(CShellDebugger&) override {}
  void ShowOutput(const std::vector<std::wstring>&) override {}
  std::optional<int32_t> ReadOutputLineLimit() override { return std::nullopt; }
  void ShowOutputLineLimit(int32_t) override {}
  bool HandleMessage(CShellDebugger&, CItem&, const platform::ThreadMessage&) override { return false; }
};

// The loop with a running debugger: breakpoints only in another file, the
// trace lines collected (bRun off) for a window that never shows them.
void InterpreterLoopWithDebugger(benchmark::State& state) {
  SDebuggerLinks links;
  links.m_isBreakpointLine = [](const SourceFile& file, int32_t nLine) {
    return nLine == 3 && file.m_strName == L"/elsewhere/other.mac";
  };
  links.m_makeTraceWindow = [](CShell&) -> std::unique_ptr<ITraceWindow> {
    return std::make_unique<CSilentTraceWindow>();
  };
  SetDebuggerLinks(links);
  SetMacroDebuggerFactory(&MakeShellDebugger);
  const std::string source = "[MACRO loop]\n" + LoopLevel(0) + "EXIT 0\n";
  // The two loops take turns, so that both see the same machine.
  const std::vector<SRunTimes> times =
      TimeMacros(state, source, {{L"loop"}, {L"loop", [](CShell& shell) {
                          shell.EnterDebugMode(false, nullptr);
                          shell.GetDebugger()->SetBreakState(1, nullptr);
                        }}}, 1000, nullptr);
  const SRunTimes& plain = times[0];
  const SRunTimes& debugged = times[1];
  SetMacroDebuggerFactory(nullptr);
  SetDebuggerLinks({});
  state.counters["statements_per_s"] = double(kInnerIterations) * kStatementsPerIteration / debugged.m_dBest;
  state.counters["debugger_ratio"] = debugged.m_dBest / plain.m_dBest;
}

// The sum of 0 to n - 1 by EVAL statements over "#" variables: three
// statements per pass (the condition, two assignments). Against it, the
// same loop as a whole tclsh process at global scope, start-up included.
constexpr int kNumericIterations = 1000000;

double TimeTclNumericLoop() {
  std::filesystem::path script = std::filesystem::temp_directory_path() / "zeq_bench_numeric.tcl";
  std::ofstream(script) << "set n [lindex $argv 0]; set s 0\n"
                           "for {set i 0} {$i < $n} {incr i} { set s [expr {$s + $i}] }\nputs $s\n";
  std::string command = "tclsh " + script.string() + " " + std::to_string(kNumericIterations) + " 2>/dev/null";
  auto start = std::chrono::steady_clock::now();
  const std::optional<double> sum = ReadPeerNumber(command);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::filesystem::remove(script);
  return sum && *sum >= 0 ? seconds : -1;
}

void NumericLoop(benchmark::State& state) {
  const std::string source = "[MACRO sum]\n#n := " + std::to_string(kNumericIterations) +
                             "\n#s := 0\n#i := 0\nWHILE $#i < $#n\n#s := EVAL $#s + $#i\n#i := EVAL $#i + 1\nEND\n"
                             "EXIT 0\n";
  const SRunTimes times = TimeMacro(state, source, L"sum", 0);
  state.counters["statements_per_s"] = 3.0 * kNumericIterations / times.m_dBest;
  double tclSeconds = TimeTclNumericLoop();
  if (tclSeconds > 0) state.counters["tcl_ratio"] = times.m_dBest / tclSeconds;
}

// 10^5 command lines posted to a shell that runs no macro, each run as it
// is taken: the way other shells' MSG RUN and other programs' executes
// reach a waiting shell.
constexpr int kPostedCommands = 100000;

void PostedCommands(benchmark::State& state) {
  BuildCommandTable();
  CInterpreterServices services;
  CShellEnv env(0, &services);
  double best = 1e300;
  for (auto _ : state) {
    CShell* shell = env.CreateShell(nullptr, nullptr);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPostedCommands; ++i) shell->PostCommand(L"v := some text");
    shell->PostCommand(L"MSG EXIT =");
    shell->WaitForEnd();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    env.DeleteShell(shell);
  }
  state.counters["commands_per_s"] = kPostedCommands / best;
}

// 10^4 FFTs of a 4096-point signal held by a numeric item, each summed to
// one number so that the loop keeps no results; numpy's loop does the same.
constexpr int kFftIterations = 10000;
constexpr int kFftLength = 4096;

double TimeNumpyFftLoop() {
  const std::string command =
      "/usr/bin/python3 -c \"import numpy as np, time\n"
      "x = np.sin(np.arange(" + std::to_string(kFftLength) + ") * 0.01)\n"
      "best = 1e9\n"
      "for r in range(3):\n"
      "  t = time.perf_counter()\n"
      "  for i in range(" + std::to_string(kFftIterations) + "): s = np.fft.rfft(x).view(float).sum()\n"
      "  best = min(best, time.perf_counter() - t)\n"
      "print(best)\" 2>/dev/null";
  return ReadPeerNumber(command).value_or(-1);
}

void FftLoop(benchmark::State& state) {
  CNumMatrix signal(kFftLength, 1);
  for (int i = 0; i < kFftLength; ++i) *signal.GetElementPtr(i, 0) = std::sin(0.01 * i);
  const std::string source = "[MACRO ffts]\n#i := 0\nWHILE $#i < " + std::to_string(kFftIterations) +
                             "\n#s := EVAL Sum(FFT(signal))\n#i := EVAL $#i + 1\nEND\nEXIT 0\n";
  const SRunTimes times = TimeMacro(state, source, L"ffts", 0, &signal);
  state.counters["ffts_per_s"] = kFftIterations / times.m_dBest;
  if (const double numpy = TimeNumpyFftLoop(); numpy > 0) state.counters["numpy_ratio"] = times.m_dBest / numpy;
}

// Each pass of the loop leaves a temporary table of two numbers that lives
// until the macro ends, as vectors in "#" variables do: a statement must
// not cost more for the tables earlier passes left.
constexpr int kShortVectorLoop = 2000;
constexpr int kLongVectorLoop = 16000;

std::string VectorLoopMacro(int passes) {
  return "[MACRO vectors" + std::to_string(passes) + "]\n#i := 0\nWHILE $#i < " + std::to_string(passes) +
         "\n#x := EVAL VV(1, 2)\n#i := EVAL $#i + 1\nEND\nEXIT 0\n";
}

void VectorLoop(benchmark::State& state) {
  const std::string source = VectorLoopMacro(kShortVectorLoop) + VectorLoopMacro(kLongVectorLoop);
  const std::wstring shortLoop = L"vectors" + std::to_wstring(kShortVectorLoop);
  const std::wstring longLoop = L"vectors" + std::to_wstring(kLongVectorLoop);
  // Each loop starts with the memory of the process as a new process has it:
  // otherwise the short loop lives in pages the long one touched first, and
  // tidies up the blocks it freed.
  const auto tidy = [](CShell&) { malloc_trim(0); };
  // The two loops take turns, so that both see the same machine.
  const std::vector<SRunTimes> times =
      TimeMacros(state, source, {{shortLoop.c_str(), tidy}, {longLoop.c_str(), tidy}}, 0, nullptr);
  state.counters["long_loop_s"] = times[1].m_dBest;
  state.counters["passes_ratio"] = times[1].m_dBest / times[0].m_dBest;
}

#ifdef ZEQ_BINARY
// The fastest of several runs of a command, in seconds, or a negative value
// when it fails.
double FastestRun(const std::string& command, int runs) {
  double best = 1e300;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// The zeq program started headless on a macro that only exits, against
// tclsh on an empty script. The two take turns, so that both see the same
// load of a shared machine.
void EmptyMacroStartUp(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::filesystem::path macro = folder / "zeq_bench_empty.mac", script = folder / "zeq_bench_empty.tcl";
  std::ofstream(macro) << "[MACRO main]\nEXIT 0\n";
  std::ofstream(script) << "\n";
  const std::string zeq = "QT_QPA_PLATFORM=offscreen " ZEQ_BINARY " " + macro.string() + " >/dev/null 2>&1";
  const std::string tclsh = "tclsh " + script.string() + " 2>/dev/null";
  double best = 1e300, tcl = 1e300;
  for (auto _ : state) {
    best = std::min(best, FastestRun(zeq, 1));
    state.PauseTiming();
    tcl = std::min(tcl, FastestRun(tclsh, 1));
    state.ResumeTiming();
  }
  state.counters["ms"] = best * 1e3;
  if (best > 0 && tcl > 0) state.counters["tcl_ratio"] = best / tcl;
  std::filesystem::remove(macro);
  std::filesystem::remove(script);
}
BENCHMARK(EmptyMacroStartUp)->Unit(benchmark::kMillisecond)->Iterations(kTclRuns);
#endif

}  // namespace

BENCHMARK(InterpreterLoop)->Unit(benchmark::kMillisecond)->Iterations(kRuns);
BENCHMARK(InterpreterLoopWithDebugger)->Unit(benchmark::kMillisecond)->Iterations(kRuns);
BENCHMARK(PostedCommands)->Unit(benchmark::kMillisecond)->Iterations(kRuns);
BENCHMARK(NumericLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FftLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(VectorLoop)->Unit(benchmark::kMillisecond)->Iterations(2 * kRuns);
BENCHMARK_MAIN();
