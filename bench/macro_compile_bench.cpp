// Loading and compiling a large generated macro source.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "shell/language/source_registry.h"

namespace {

// About 50,000 lines: sections of loops, conditions, assignments and
// commands with inline commands and variables.
std::vector<std::wstring> GeneratedSource() {
  std::vector<std::wstring> rows;
  // Each section adds 92 rows: its header, ten rounds of nine rows and an EXIT. The size is tested
  // only between sections, so the last one is whole: 543 sections make 49,956 rows and the 544th
  // ends at 50,048.
  for (int nSection = 0; rows.size() < 50000; ++nSection) {
    rows.push_back(L"[MACRO m" + std::to_wstring(nSection) + L" a b=1]");
    for (int i = 0; i < 10; ++i) {
      rows.push_back(L"  // step " + std::to_wstring(i));
      rows.push_back(L"  FOR i := 0 TO i < $b STEP i := $(EVAL $i + 1)");
      rows.push_back(L"    IF $i == 3 || $a =SI 'x*' THEN");
      rows.push_back(L"      text := FORMAT '%d' $(LENGTH $a)");
      rows.push_back(L"    ELSE IF $i > 7 THEN");
      rows.push_back(L"      BREAK");
      rows.push_back(L"    END");
      rows.push_back(L"    value := COND $i < 2 ? low : high");
      rows.push_back(L"  END");
    }
    rows.push_back(L"EXIT 1 $text");
  }
  return rows;
}

void BM_LoadAndCompileMacroSource(benchmark::State& state) {
  const std::vector<std::wstring> rows = GeneratedSource();
  for (auto _ : state) {
    // Registry and constants are new in each round, so every load starts from nothing rather than
    // meeting the sections of the round before. Making and destroying both is part of the time.
    CSourceRegistry registry;
    NamedList constants(true);
    bool bLoaded = registry.LoadSourceTable(rows, constants, nullptr);
    benchmark::DoNotOptimize(bLoaded);
    if (!bLoaded) state.SkipWithError("the generated source did not load");
  }
  // Counted in rows, so the items per second reported are source lines per second.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rows.size()));
}
BENCHMARK(BM_LoadAndCompileMacroSource)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
