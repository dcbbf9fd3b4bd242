// Table data texts and SET commands on tables, one input line each.
#include <map>
#include <memory>

#include "fuzz/fuzz_input.h"
#include "items/table/set_table_command.h"
#include "items/table/shell_table.h"
#include "items/table/table_shell_links.h"
#include "items/table/table_test_support.h"
#include "library/commands/extract_options.h"
#include "shell/core/shell.h"
#include "shell/values/shell_data.h"

namespace {

// The shell that owns the tables and runs the commands: the log they write
// goes nowhere without an environment.
CShell* TheShell() {
  static CShell shell(nullptr, nullptr);
  return &shell;
}

// Each write gets the same m_data, so a later command that writes to the port meets what an
// earlier one left there.
class CPort : public CTablePort {
 public:
  CShellData* BeginWrite() override { return &m_data; }
  void EndWrite() override {}
  CShellData m_data;
};

std::unique_ptr<CShellTable> MakeTable(int32_t fields, uint32_t kind) {
  auto table = std::make_unique<CShellTable>(TheShell(), fields, kind, 0, 0);
  static const std::pair<int32_t, const wchar_t*> kFields[] = {
      {kFieldString, L"s"}, {kFieldInt, L"x"}, {kFieldInt, L"y"}, {kFieldNum, L"n"}};
  // kFields has four entries, so a kind with the kExtended bit may ask for at most four fields; a
  // fifth would read past the array.
  if (kind & CShellTable::kExtended)
    for (int32_t slot = 0; slot < fields; ++slot)
      table->DefineField(false, nullptr, slot, kFields[slot].first, kFields[slot].second, 0, 0);
  return table;
}

// Row numbers in the millions are sound requests that only exhaust the
// fuzzer's memory limit; they are left out.
bool TooLarge(const std::wstring& line) {
  int digits = 0;
  for (wchar_t c : line) {
    const bool bDigit = c >= L'0' && c <= L'9';
    // A '^' is refused anywhere, the other signs only straight after a digit: "1e3" is too large,
    // "e3" is not. A run of digits may be four long, so "1234" passes and "12345" is refused at
    // its fifth digit.
    if (c == L'^' || (digits > 0 && !bDigit && std::wstring_view(L"eExX*").find(c) != std::wstring_view::npos)) return true;
    digits = bDigit ? digits + 1 : 0;
    if (digits > 4) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  std::map<std::wstring, std::unique_ptr<CShellTable>> tables;
  tables[L"T1"] = MakeTable(4, CShellTable::kExtended);
  tables[L"T2"] = MakeTable(3, 0);
  tables[L"T3"] = MakeTable(2, CShellTable::kParameter);
  tables[L"T4"] = MakeTable(5, CShellTable::kDirectory);
  CPort port;
  // Both functions hold references to the local tables and port, so the links must be cleared
  // before this call returns.
  SetTableShellLinks({[&](CShell*, const std::wstring& name) -> CShellTable* {
                        auto it = tables.find(name);
                        return it == tables.end() ? nullptr : it->second.get();
                      },
                      [&](CShell*, const std::wstring& name) -> std::unique_ptr<CTablePort> {
                        return name == L"P1" ? std::make_unique<CTablePortRef>(port) : nullptr;
                      }});
  for (const std::wstring& line : FuzzLines(FuzzText(pData, nSize))) {
    // A line starting with '=' is row data and goes to each table in turn; other lines are
    // commands.
    if (!line.empty() && line[0] == L'=') {
      for (auto& [name, table] : tables) {
        int32_t row = 0;
        // The cap of 100 rows is tested first, so a full table is not asked for more memory.
        if (table->GetRowCount() < 100 && table->AppendRows(row, 1))
          (void)table->SetRowFromText(row, line.substr(1));  // a refused row is one more case
      }
      continue;
    }
    std::vector<CommandWord> words;
    SplitCommandWords(line, words);
    int32_t argc = static_cast<int32_t>(words.size());
    std::vector<OptionEntry> options;
    ExtractOptions(argc, words, options);
    // Extracting the options lowers argc to the words that remain. A line of options alone leaves
    // none, and words[0] below needs at least one.
    if (argc == 0 || TooLarge(line)) continue;
    words.resize(static_cast<size_t>(argc));
    auto it = tables.find(words[0].m_strText);
    // The first word names the table; a name outside the map drops the line.
    if (it != tables.end()) SetTableCommand(TheShell(), words, options, it->second.get());
  }
  // The links must not outlive the tables and the port they refer to; the next input installs its
  // own.
  SetTableShellLinks({});
  return 0;
}
