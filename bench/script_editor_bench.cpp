// Speed of the script editor, offscreen: a 20,000-line source shown in the
// code view with its visible lines coloured, and 10,000 one-line log
// outputs under a limit of 1,000 lines.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <string>

#include "dialogs/controls/script_editor.h"

namespace {

using dialogs::EditSetting;
using dialogs::ScriptEditor;

std::wstring LongSource(int lines) {
  std::wstring text;
  for (int i = 0; i < lines; ++i) {
    if (i % 50 == 0) text += L"[section" + std::to_wstring(i) + L"]\r\n";
    text += L"label" + std::to_wstring(i) + L": play x " + std::to_wstring(i) + L" // note\r\n";
  }
  return text;
}

void BM_CodeViewShows20000Lines(benchmark::State& state) {
  const std::wstring source = LongSource(20000);
  for (auto _ : state) {
    QWidget host;
    host.resize(600, 400);
    ScriptEditor editor([](int, int) {});
    editor.Create(&host);
    editor.Apply({EditSetting::kType, L"code"});
    editor.OutputText(source);
    benchmark::DoNotOptimize(host.grab());  // painting colours the visible lines
  }
}
BENCHMARK(BM_CodeViewShows20000Lines)->Unit(benchmark::kMillisecond);

void BM_Log10000LinesWithLimit1000(benchmark::State& state) {
  for (auto _ : state) {
    QWidget host;
    host.resize(600, 400);
    ScriptEditor editor([](int, int) {});
    editor.Create(&host);
    editor.Apply({EditSetting::kType, L"log"});
    for (int i = 0; i < 10000; ++i) editor.OutputText(L"log line " + std::to_wstring(i));
    benchmark::DoNotOptimize(editor.Editor().GetLineCount());
  }
}
BENCHMARK(BM_Log10000LinesWithLimit1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
