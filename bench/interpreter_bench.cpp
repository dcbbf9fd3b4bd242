// Statements per second: a loop of 10^5 iterations of simple statements in
// a shell holding 1,000 items, beside the same loop in tclsh when it is
// installed (the ratio is printed as the counter tcl_ratio).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "library/commands/builtin_command_table.h"
#include "library/interpreter/interpreter_services.h"
#include "library/interpreter/source_loader_hooks.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/items/numeric_temp.h"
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

// Seconds the tclsh loop takes, or a negative value without tclsh.
double TimeTclLoop() {
  std::filesystem::path script = std::filesystem::temp_directory_path() / "zeq_bench_loop.tcl";
  std::ofstream(script) << "proc loop {} {\n" << TclLoopLevel(0) << "}\nloop\nputs [lindex [time loop 3] 0]\n";
  std::string command = "tclsh " + script.string() + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  double microseconds = -1;
  if (pipe) {
    if (std::fscanf(pipe, "%lf", &microseconds) != 1) microseconds = -1;
    pclose(pipe);
  }
  std::filesystem::remove(script);
  return microseconds < 0 ? -1 : microseconds / 1e6;
}

void InterpreterLoop(benchmark::State& state) {
  BuildCommandTable();
  std::filesystem::path source = std::filesystem::temp_directory_path() / "zeq_bench_loop.mac";
  std::ofstream(source) << "[MACRO loop]\n" << LoopLevel(0) << "EXIT 0\n";
  CInterpreterServices services;
  CSourceLoaderHooks hooks;
  CShellEnv env(0, &services, &hooks);
  env.LoadSourceFile(source.wstring(), false);
  double seconds = 0;
  for (auto _ : state) {
    CShell* shell = env.CreateShell(nullptr, nullptr);
    for (int i = 0; i < 1000; ++i) {
      CNumMatrix matrix;
      matrix.CreateFilled(i, 1, 1);
      shell->AddItem(L"item" + std::to_wstring(i), new CNumericTemp(std::move(matrix)), 0);
    }
    auto start = std::chrono::steady_clock::now();
    shell->PostCommand(L"loop");
    shell->WaitForEnd();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    env.DeleteShell(shell);
  }
  std::filesystem::remove(source);
  double perSecond = state.iterations() * double(kInnerIterations) * kStatementsPerIteration / seconds;
  state.counters["statements_per_s"] = perSecond;
  double tclSeconds = TimeTclLoop();
  if (tclSeconds > 0) state.counters["tcl_ratio"] = (seconds / state.iterations()) / tclSeconds;
}

}  // namespace

BENCHMARK(InterpreterLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
