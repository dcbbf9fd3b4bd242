// Speed of the XML document: parsing and saving a large file, and building a
// document element by element as macros do: through the document's calls
// (against Python's xml.etree.ElementTree building and writing the same
// document, when python3 is installed) and through SET FILE commands, each
// an undoable edit; a table's numbers as an element's data and back, and
// attributes extracted into a table.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/peer_output.h"
#include "items/file/set_file_xml_command.h"
#include "items/file/shell_file.h"
#include "items/table/shell_table.h"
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

std::filesystem::path BenchPath(const char* name) {
  return std::filesystem::temp_directory_path() / ("zeq_xml_bench_" + std::to_string(getpid()) + name);
}

// <root> with count elements <e id="i">value</e>, written to a file.
void BuildAndWrite(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::filesystem::path path = BenchPath(".xml");
  for (auto _ : state) {
    CXmlFile document(L"<root/>");
    document.FindElement();
    for (int i = 0; i < count; ++i) {
      document.AddElement(L"e", L"value", false, true);
      document.SetAttribute(document.GetPosition().iChild, L"id", std::to_wstring(i));
    }
    if (!document.Save(path.wstring())) state.SkipWithError("save failed");
  }
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * count);
}

// The same document built and written by ElementTree; seconds per run, or
// a negative number when python3 is missing.
double PythonBuildAndWrite(int count) {
  const std::filesystem::path script = BenchPath(".py"), output = BenchPath("_py.xml");
  if (FILE* file = std::fopen(script.c_str(), "w")) {
    std::fprintf(file,
                 "import time, xml.etree.ElementTree as ET\n"
                 "best = 1e9\n"
                 "for run in range(3):\n"
                 "  t = time.perf_counter()\n"
                 "  root = ET.Element('root')\n"
                 "  for i in range(%d):\n"
                 "    e = ET.SubElement(root, 'e', id=str(i))\n"
                 "    e.text = 'value'\n"
                 "  ET.ElementTree(root).write('%s', encoding='UTF-8', xml_declaration=True)\n"
                 "  best = min(best, time.perf_counter() - t)\n"
                 "print(best)\n",
                 count, output.c_str());
    std::fclose(file);
  }
  const double seconds = ReadPeerNumber("python3 '" + script.string() + "' 2>/dev/null").value_or(-1.0);
  std::filesystem::remove(script);
  std::filesystem::remove(output);
  return seconds;
}

void BuildAndWriteAgainstElementTree(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const double peer = PythonBuildAndWrite(count);
  const std::filesystem::path path = BenchPath(".xml");
  double best = 1e9;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    CXmlFile document(L"<root/>");
    document.FindElement();
    for (int i = 0; i < count; ++i) {
      document.AddElement(L"e", L"value", false, true);
      document.SetAttribute(document.GetPosition().iChild, L"id", std::to_wstring(i));
    }
    document.Save(path.wstring());
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::filesystem::remove(path);
  if (peer > 0) {
    state.counters["elementtree_ms"] = peer * 1000;
    state.counters["ratio_to_elementtree"] = best / peer;
  } else {
    state.SetLabel("python3 not installed");
  }
}

// One SET FILE ADDELEMENT with an attribute per element, as a macro builds
// a document; each command is an undoable edit.
void BuildWithSetFile(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    int rc = 0;
    CShellFile* file = new CShellFile(nullptr, CShellFile::kXml, L"", rc);
    file->GetDocument()->SetDocument(L"<root/>");
    file->GoToRoot();
    file->GoToFirstChild();
    std::vector<CommandWord> words{{CommandWord::kPlain, L"x"}, {CommandWord::kPlain, L"ADDELEMENT"},
                                   {CommandWord::kPlain, L"e"}, {CommandWord::kPlain, L"id"},
                                   {CommandWord::kPlain, L""}};
    for (int i = 0; i < count; ++i) {
      words[4].m_strText = std::to_wstring(i);
      if (SetFileXmlCommand(nullptr, words, {}, *file, kFileAddElement) != 0) state.SkipWithError("add failed");
    }
    benchmark::DoNotOptimize(file->GetDocument()->GetText().size());
    file->Release();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// A numeric table of two fields as the data of one element, as SET FILE
// puts a table into a document: one number text per cell.
void TableToElement(benchmark::State& state) {
  const int32_t rows = static_cast<int32_t>(state.range(0));
  CShellTable table(nullptr, 2, CShellTable::kExtended, rows, 0);
  table.DefineField(false, nullptr, 0, 4, L"a", 0, 0);
  table.DefineField(false, nullptr, 1, 4, L"b", 0, 0);
  int32_t first = 0;
  (void)table.AppendRows(first, rows);  // a bench table takes what it is given
  for (int32_t r = 0; r < rows; ++r) {
    table.SetCellNumber(r, 0, r / 7.0, nullptr);
    table.SetCellNumber(r, 1, std::sin(r * 0.01), nullptr);
  }
  int rc = 0;
  CShellFile* file = new CShellFile(nullptr, CShellFile::kXml, L"", rc);
  file->GetDocument()->SetDocument(L"<root><data/></root>");
  file->GoToRoot();
  file->GoToFirstChild();
  for (auto _ : state)
    if (!file->TableToElement(table, false, false, 0, 0)) state.SkipWithError("table refused");
  file->Release();
  state.SetItemsProcessed(state.iterations() * rows * 2);
}

// The numbers of TableToElement read back into a table (GETDATA /T /N).
void ElementToTable(benchmark::State& state) {
  const int32_t rows = static_cast<int32_t>(state.range(0));
  std::wstring data;
  for (int32_t r = 0; r < rows; ++r) data += std::to_wstring(r / 7.0) + L' ' + std::to_wstring(std::sin(r * 0.01)) + L"\r\n";
  int rc = 0;
  CShellFile* file = new CShellFile(nullptr, CShellFile::kXml, L"", rc);
  file->GetDocument()->SetDocument(L"<root><data dim=\"" + std::to_wstring(rows) + L" 2\">" + data + L"</data></root>");
  file->GoToRoot();
  file->GoToFirstChild();
  CShellTable table(nullptr, 2, CShellTable::kExtended, rows, 0);
  table.DefineField(false, nullptr, 0, 4, L"a", 0, 0);
  table.DefineField(false, nullptr, 1, 4, L"b", 0, 0);
  for (auto _ : state)
    if (!file->ElementToTable(table, false, 0, 0) || table.GetRowCount() != rows) state.SkipWithError("data refused");
  file->Release();
  state.SetItemsProcessed(state.iterations() * rows * 2);
}

// Two numeric attributes of every element into a table (EXTRACTTABLE).
void ExtractAttributes(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::wstring text = L"<root>";
  for (int i = 0; i < count; ++i)
    text += L"<e a=\"" + std::to_wstring(i) + L"\" b=\"" + std::to_wstring(i * 0.5) + L"\"/>";
  int rc = 0;
  CShellFile* file = new CShellFile(nullptr, CShellFile::kXml, L"", rc);
  file->GetDocument()->SetDocument(text + L"</root>");
  CShellFile::SExtractFields fields;
  fields.m_fields = {0, 1};
  fields.m_names = {L"a", L"b"};
  for (auto _ : state) {
    CShellTable table(nullptr, 2, CShellTable::kExtended, count, 0);
    table.DefineField(false, nullptr, 0, 4, L"a", 0, 0);
    table.DefineField(false, nullptr, 1, 4, L"b", 0, 0);
    file->GoToRoot();
    file->GoToFirstChild();
    CShellFile::STableLoss loss(table);
    file->ExtractTable(table, fields, L"e", 0, false, false, false, loss);
    if (table.GetRowCount() != count || !loss.m_rows.TookAll()) state.SkipWithError("rows are missing");
  }
  file->Release();
  state.SetItemsProcessed(state.iterations() * count * 2);
}

}  // namespace

BENCHMARK(TableToElement)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ElementToTable)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ExtractAttributes)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildAndWrite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildAndWriteAgainstElementTree)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildWithSetFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseAndSave)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildElementByElement)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
