#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "items/table/shell_table.h"
#include "items/table/table_shell_links.h"

class CShell;

// Shells are only lock-owner tokens to the table; tests never run them.
inline CShell* FakeShell(int n) { return reinterpret_cast<CShell*>(static_cast<uintptr_t>(0x1000 * n)); }

inline std::vector<CommandWord> Words(std::initializer_list<const wchar_t*> texts) {
  std::vector<CommandWord> words;
  for (const wchar_t* text : texts) words.push_back({CommandWord::kPlain, text});
  return words;
}

inline std::vector<OptionEntry> Options(std::initializer_list<std::pair<wchar_t, const wchar_t*>> list) {
  std::vector<OptionEntry> options;
  for (const auto& [letter, value] : list) options.push_back({letter, value});
  return options;
}

// An extended table with the given fields (type, name) in slots 0, 1, ...
inline std::unique_ptr<CShellTable> MakeTable(std::initializer_list<std::pair<int32_t, const wchar_t*>> fields,
                                              uint32_t kind = CShellTable::kExtended, CShell* shell = nullptr) {
  auto table = std::make_unique<CShellTable>(shell, static_cast<int32_t>(fields.size()), kind, 0, 0);
  int32_t slot = 0;
  for (const auto& [type, name] : fields) table->DefineField(false, nullptr, slot++, type, name, 0, 0);
  return table;
}

// Appends a row filled from a data text; returns its row number, -1 when
// the table took no row (the caller's checks of its cells then fail, as they
// do for an item the fields did not take).
inline int32_t AddRow(CShellTable& table, const std::wstring& text) {
  int32_t row = 0;
  if (!table.AppendRows(row, 1)) return -1;
  (void)table.SetRowFromText(row, text);
  return row;
}

inline std::wstring RowText(const CShellTable& table, int32_t row) {
  std::wstring text;
  table.GetRowText(row, text);
  return text;
}

inline std::wstring Cell(const CShellTable& table, int32_t row, int32_t slot) {
  std::wstring text;
  table.GetCellText(row, slot, text);
  return text;
}

// The cells of one field over all rows, joined by "|".
inline std::wstring Column(const CShellTable& table, int32_t slot) {
  std::wstring text;
  for (int32_t r = 0; r < table.GetRowCount(); ++r) text += (r ? L"|" : L"") + Cell(table, r, slot);
  return text;
}

// A port's access that forwards to a test's port, which outlives it.
class CTablePortRef : public CTablePort {
 public:
  explicit CTablePortRef(CTablePort& port) : m_port(port) {}
  CShellData* BeginWrite() override { return m_port.BeginWrite(); }
  void EndWrite() override { m_port.EndWrite(); }

 private:
  CTablePort& m_port;
};
