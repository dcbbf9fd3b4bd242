// Rows appended to a TABLE item one at a time, by the three routes that
// grow long tables: the row form "SET t * rms 0.5", SET FILE LOAD of a text
// file with one number a line, and IN2TABLE in a circuit; and a text file
// grown by one SET FILE SAVE of a row at a time. Each benchmark
// times N and 4N rows and reports the ratio (linear growth gives 4). The
// hour benchmarks run CSIGIN and RMS over one hour of 16 kHz audio with and
// without IN2TABLE storing every level.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "atoms/elementary/elementary_atoms.h"
#include "bench/circuit_over_hour.h"
#include "items/file/file_command_items.h"
#include "items/file/set_file_command.h"
#include "items/file/shell_file.h"
#include "items/table/set_table_command.h"
#include "items/table/shell_table.h"
#include "items/table/table_test_support.h"
#include "platform/text/utf8.h"
#include "shell/core/shell.h"

namespace {

constexpr int kFrameStep = 160;  // 10 ms at 16 kHz: a level per frame

double Seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times the route at N and 4N rows (best of the iterations) and reports both
// and their ratio.
void GrowthRatio(benchmark::State& state, const std::function<void(int32_t)>& append) {
  const auto n = static_cast<int32_t>(state.range(0));
  double once = 1e30, fourTimes = 1e30;
  for (auto _ : state) {
    once = std::min(once, Seconds([&] { append(n); }));
    fourTimes = std::min(fourTimes, Seconds([&] { append(4 * n); }));
  }
  state.counters["N_s"] = once;
  state.counters["4N_s"] = fourTimes;
  state.counters["ratio_4N_to_N"] = fourTimes / once;
}

void BM_SetTableNewRows(benchmark::State& state) {
  CShell* const shell = FakeShell(1);
  const std::vector<CommandWord> words = Words({L"t", L"*", L"rms", L"0.5"});
  GrowthRatio(state, [&](int32_t rows) {
    auto table = MakeTable({{kFieldNum, L"rms"}});
    for (int32_t k = 0; k < rows; ++k) benchmark::DoNotOptimize(SetTableCommand(shell, words, {}, table.get()));
    if (table->GetRowCount() != rows) state.SkipWithError("rows are missing");
  });
}
BENCHMARK(BM_SetTableNewRows)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A text file of one number a line, loaded into a plain table (kind 0) or
// an extended one with a NUMBER field.
void LoadLines(benchmark::State& state, uint32_t kind) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zeq_table_growth_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  GrowthRatio(state, [&](int32_t rows) {
    const std::filesystem::path path = folder / ("lines" + std::to_string(rows) + ".txt");
    if (!std::filesystem::exists(path)) {
      std::ofstream out(path, std::ios::binary);
      for (int32_t k = 0; k < rows; ++k) out << k * 0.25 << "\r\n";
    }
    CShell shell(nullptr, nullptr);
    auto* table = new CShellTable(&shell, 1, kind, 0, 0);
    if (kind) table->DefineField(false, nullptr, 0, kFieldNum, L"v", 0, 0);
    shell.AddItem(L"t", table, 0);
    int rc = 0;
    auto* file = new CShellFile(&shell, CShellFile::kText | CShellFile::kRead, platform::FromUtf8(path.string()), rc);
    CShellFileCommandItems items(shell);
    if (SetFileCommand(&shell, Words({L"f", L"LOAD", L"t"}), {}, file, &items) != 0 ||
        table->GetRowCount() != rows)
      state.SkipWithError("LOAD failed");
    file->Release();
  });
  std::filesystem::remove_all(folder);
}
void BM_LoadLinesPlain(benchmark::State& state) { LoadLines(state, 0); }
void BM_LoadLinesNumber(benchmark::State& state) { LoadLines(state, CShellTable::kExtended); }
BENCHMARK(BM_LoadLinesPlain)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadLinesNumber)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A text file opened for appending (NEW FILE f name /T /A) takes one SAVE
// of a one-row table per row.
void BM_SaveRowsAppended(benchmark::State& state) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("zeq_table_growth_" + std::to_string(::getpid()) + ".txt");
  CShell shell(nullptr, nullptr);
  auto* table = new CShellTable(&shell, 1, CShellTable::kExtended, 0, 0);
  table->DefineField(false, nullptr, 0, kFieldNum, L"v", 0, 0);
  int32_t row = 0;
  (void)table->AppendRows(row, 1);  // a bench table takes what it is given
  table->SetCellNumber(row, 0, 0.25, nullptr);
  shell.AddItem(L"t", table, 0);
  CShellFileCommandItems items(shell);
  const std::vector<CommandWord> save = Words({L"f", L"SAVE", L"t"});
  GrowthRatio(state, [&](int32_t rows) {
    std::filesystem::remove(path);
    int rc = 0;
    auto* file = new CShellFile(&shell, CShellFile::kText | CShellFile::kAppend, platform::FromUtf8(path.string()), rc);
    for (int32_t k = 0; k < rows; ++k)
      if (SetFileCommand(&shell, save, {}, file, &items) != 0) state.SkipWithError("SAVE failed");
    file->Release();
  });
  std::filesystem::remove(path);
}
BENCHMARK(BM_SaveRowsAppended)->Arg(25000)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr const wchar_t* kLevels = L"[SPU LEVELS A]\nf=CSIGIN\nf SIG=w L=320 S=160\nr=RMS\nr f.X1\n";
constexpr const wchar_t* kStoredLevels =
    L"[SPU LEVELS A]\nf=CSIGIN\nf SIG=w L=320 S=160\nr=RMS\nr f.X1\nt=IN2TABLE\nt TABLE=levels X0=r.Y\n";

// Runs the circuit over the wave once; false when it did not prepare or did
// not store a row per frame.
bool RunLevels(CShellWave& wave, const wchar_t* source, CShellTable* table, int32_t frames) {
  CFakeSpuHost::SWorld world;
  world.Add(source);
  world.items[L"w"] = {CShellWave::kTypeCode, &wave};
  if (table) world.items[L"levels"] = {CShellTable::kTypeCode, table};
  int32_t code = 0;
  const std::wstring words[] = {L"LEVELS", L"s", L"0"};
  auto spu = CShellSPU::Create(words, std::make_unique<CFakeSpuHost>(world), true, &code);
  if (!spu) return false;
  spu->PostCommand(&world, CShellSPU::kMsgRun, 0);
  return !table || table->GetRowCount() >= frames;
}

void BM_In2TableRows(benchmark::State& state) {
  RegisterElementaryAtoms();
  const auto n = static_cast<int32_t>(state.range(0));
  std::map<int32_t, std::unique_ptr<CShellWave>> waves;
  for (const int32_t rows : {n, 4 * n})
    waves[rows] = MakeWave(1, CHourOfAudio::kRate, std::vector<float>(static_cast<size_t>(rows) * kFrameStep, 0.25f));
  GrowthRatio(state, [&](int32_t rows) {
    auto table = MakeTable({{kFieldNum, L"rms"}});
    if (!RunLevels(*waves[rows], kStoredLevels, table.get(), rows)) state.SkipWithError("rows are missing");
  });
}
BENCHMARK(BM_In2TableRows)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The hour's levels, 360,000 rows, against the same circuit without the
// table: the ratio of the two is the cost of storing them.
void HourOfLevels(benchmark::State& state, bool stored) {
  RegisterElementaryAtoms();
  const CHourOfAudio audio;
  const std::unique_ptr<CShellWave> wave = HourAsWave(audio);
  const int32_t frames = CHourOfAudio::kRate * CHourOfAudio::kSeconds / kFrameStep;
  double best = 1e30;
  for (auto _ : state) {
    auto table = MakeTable({{kFieldNum, L"rms"}});
    const double seconds = Seconds([&] {
      if (!RunLevels(*wave, stored ? kStoredLevels : kLevels, stored ? table.get() : nullptr, frames))
        state.SkipWithError("the circuit did not store every level");
    });
    best = std::min(best, seconds);
  }
  state.counters["best_s"] = best;
}
void BM_HourOfLevelsStored(benchmark::State& state) { HourOfLevels(state, true); }
void BM_HourOfLevelsOnly(benchmark::State& state) { HourOfLevels(state, false); }
BENCHMARK(BM_HourOfLevelsStored)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_HourOfLevelsOnly)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
