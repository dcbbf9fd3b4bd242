// Sorting and appending rows of TABLE items, filling rows by the SET
// command's pairs, and the texts of their numbers.
#include <benchmark/benchmark.h>

#include <random>

#include "items/table/set_table_command.h"
#include "items/table/shell_table.h"
#include "shell/values/num_matrix.h"

namespace {

// An extended table of n rows with an INT key of few values and a NUM key.
std::unique_ptr<CShellTable> MakeTable(int32_t rows, uint32_t kind) {
  auto table = std::make_unique<CShellTable>(nullptr, 2, kind, rows, 0);
  table->DefineField(false, nullptr, 0, 3, L"group", 0, 0);
  table->DefineField(false, nullptr, 1, 4, L"value", 0, 0);
  std::mt19937 random(7);
  int32_t first = 0;
  (void)table->AppendRows(first, rows);  // a bench table takes what it is given
  for (int32_t r = 0; r < rows; ++r) {
    table->SetCellNumber(r, 0, static_cast<double>(random() % 100), nullptr);
    table->SetCellNumber(r, 1, static_cast<double>(random()) / 1e3, nullptr);
  }
  return table;
}

void SortTwoKeys(benchmark::State& state, uint32_t kind) {
  const int32_t rows = static_cast<int32_t>(state.range(0));
  const int32_t keys[] = {0, 1};
  const int directions[] = {0, 1};
  for (auto _ : state) {
    state.PauseTiming();
    auto table = MakeTable(rows, kind);
    state.ResumeTiming();
    table->Sort(2, keys, directions, false);
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

void BM_SortExtendedTwoKeys(benchmark::State& state) { SortTwoKeys(state, CShellTable::kExtended); }
void BM_SortParameterTwoKeys(benchmark::State& state) { SortTwoKeys(state, CShellTable::kParameter); }
BENCHMARK(BM_SortExtendedTwoKeys)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortParameterTwoKeys)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Appending one row at a time with the smallest growth step must stay
// linear, in the ranged view as well (where new rows join the entries).
void AppendOneByOne(benchmark::State& state, uint32_t kind, bool bRanged = false) {
  const int32_t rows = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    CShellTable table(nullptr, 2, kind, 1, 1);
    table.DefineField(false, nullptr, 0, 3, L"i", 0, 0);
    table.SetRanged(bRanged ? 1 : 0);
    for (int32_t r = 0; r < rows; ++r) {
      int32_t row = 0;
      (void)table.AppendEntryRows(row, 1);  // a bench table takes what it is given
      table.SetCellNumber(row, 0, r, nullptr);
    }
    benchmark::DoNotOptimize(table.GetRowCount());
  }
  state.SetItemsProcessed(state.iterations() * rows);
  state.SetComplexityN(rows);
}

void BM_AppendExtendedOneByOne(benchmark::State& state) { AppendOneByOne(state, CShellTable::kExtended); }
void BM_AppendParameterOneByOne(benchmark::State& state) { AppendOneByOne(state, CShellTable::kParameter); }
BENCHMARK(BM_AppendExtendedOneByOne)->Range(12500, 100000)->Complexity()->Unit(benchmark::kMillisecond);
void BM_AppendRangedOneByOne(benchmark::State& state) { AppendOneByOne(state, CShellTable::kExtended, true); }
BENCHMARK(BM_AppendParameterOneByOne)->Range(12500, 100000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendRangedOneByOne)->Range(12500, 100000)->Complexity()->Unit(benchmark::kMillisecond);

// The row form with field-value pairs, as macros fill a table's rows:
// "SET t 0 group 3 value 2.5", times the argument.
void BM_RowFormPairs(benchmark::State& state) {
  const int64_t times = state.range(0);
  CShell* const shell = reinterpret_cast<CShell*>(uintptr_t{0x1000});  // a lock owner only
  std::vector<CommandWord> words;
  for (const wchar_t* text : {L"t", L"0", L"group", L"3", L"value", L"2.5"}) words.push_back({CommandWord::kPlain, text});
  auto table = MakeTable(1, CShellTable::kExtended);
  for (auto _ : state)
    for (int64_t k = 0; k < times; ++k) benchmark::DoNotOptimize(SetTableCommand(shell, words, {}, table.get()));
  state.SetItemsProcessed(state.iterations() * times);
}
BENCHMARK(BM_RowFormPairs)->Arg(100000)->Unit(benchmark::kMillisecond);

// A matrix of two rows and n columns becomes a table of n fields, as an
// expression's result does when a macro assigns it: the fields are named
// in time linear in their count.
void BM_MatrixOfManyColumns(benchmark::State& state) {
  const int32_t columns = static_cast<int32_t>(state.range(0));
  CNumMatrix matrix;
  matrix.CreateFilled(1.0, 2, columns);
  for (auto _ : state) {
    auto table = CShellTable::CShellTableFromMatrix(nullptr, matrix, false, L"X", 0, 0);
    benchmark::DoNotOptimize(table->GetFieldCount(false));
  }
  state.SetItemsProcessed(state.iterations() * columns);
  state.SetComplexityN(columns);
}
BENCHMARK(BM_MatrixOfManyColumns)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Complexity()->Unit(benchmark::kMillisecond);

// NEW TABLE t * Number:a:n names n fields a0 .. a(n-1): as one numbered
// run, which reads the names in use once, and field after field, each name
// compared with every one before it, as the command did before the run.
void CountedFields(benchmark::State& state, bool run) {
  const int32_t count = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    CShellTable table(nullptr, count, CShellTable::kExtended, 0, 0);
    if (run) {
      table.DefineNumberedRun(false, nullptr, 0, count, kFieldNum, L"a", false, 0);
    } else {
      for (int32_t k = 0; k < count; ++k)
        table.DefineField(false, nullptr, k, kFieldNum, L"a" + std::to_wstring(k), 0, 0);
    }
    benchmark::DoNotOptimize(table.GetField(count - 1));
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetComplexityN(count);
}
void BM_CountedFieldsOneByOne(benchmark::State& state) { CountedFields(state, false); }
void BM_CountedFieldsRun(benchmark::State& state) { CountedFields(state, true); }
BENCHMARK(BM_CountedFieldsOneByOne)->Arg(2000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountedFieldsRun)->Arg(2000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace

// The texts of numbers: each row's data text in the table's number
// format, as files and peers take rows, and each number cell's text.
void BM_RowTexts(benchmark::State& state) {
  const int32_t rows = static_cast<int32_t>(state.range(0));
  auto table = MakeTable(rows, CShellTable::kExtended);
  std::wstring text;
  for (auto _ : state)
    for (int32_t r = 0; r < rows; ++r) {
      table->GetRowText(r, text);
      benchmark::DoNotOptimize(text.data());
    }
  state.SetItemsProcessed(state.iterations() * rows);
}
void BM_CellTexts(benchmark::State& state) {
  const int32_t rows = static_cast<int32_t>(state.range(0));
  auto table = MakeTable(rows, CShellTable::kExtended);
  std::wstring text;
  for (auto _ : state)
    for (int32_t r = 0; r < rows; ++r) {
      table->GetCellText(r, 1, text);
      benchmark::DoNotOptimize(text.data());
    }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_RowTexts)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellTexts)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
