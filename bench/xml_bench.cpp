// Speed of the XML document: parsing and saving a large file, and building a
// document element by element as macros do.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "items/xml/xml_file.h"

namespace {

// A document of about the given number of characters.
std::wstring LargeDocument(size_t characters) {
  std::wstring text = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<root>\r\n";
  for (int i = 0; text.size() < characters; ++i)
    text += L"  <e id=\"" + std::to_wstring(i) + L"\" kind=\"sample\">value " + std::to_wstring(i) + L"</e>\r\n";
  return text + L"</root>\r\n";
}

void ParseAndSave(benchmark::State& state) {
  const std::wstring text = LargeDocument(static_cast<size_t>(state.range(0)) << 20);
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("zeq_xml_bench_" + std::to_string(getpid()) + ".xml");
  for (auto _ : state) {
    CXmlFile document(text);
    if (!document.Save(path.wstring())) state.SkipWithError("save failed");
    int rc = 0;
    if (!document.Load(path.wstring(), rc)) state.SkipWithError("load failed");
  }
  std::filesystem::remove(path);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BuildElementByElement(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    CXmlDocument document(L"<root/>");
    document.FindElement();
    for (int i = 0; i < count; ++i) document.AddElement(L"e", L"value", false, true);
    benchmark::DoNotOptimize(document.GetText().size());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(ParseAndSave)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildElementByElement)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
