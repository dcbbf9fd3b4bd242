#pragma once

// Helpers of the mixture atoms' tests: numeric tables made from rows of
// numbers, read back as rows, and a harness that knows them by name.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "items/table/table_test_support.h"
#include "spu/atom_registry.h"
#include "spu/atom_test_harness.h"

using Rows = std::vector<std::vector<double>>;

// A numeric table of the given number of fields holding the rows.
inline std::unique_ptr<CShellTable> NumericTable(int fields, const Rows& rows) {
  auto table = std::make_unique<CShellTable>(nullptr, fields, CShellTable::kExtended, 0, 0);
  for (int f = 0; f < fields; ++f) table->DefineField(false, nullptr, f, kFieldNum, L"F" + std::to_wstring(f), 0, 0);
  int code = 0;
  for (const std::vector<double>& row : rows) {
    int32_t r = 0;
    EXPECT_TRUE(table->AppendRows(r, 1));
    for (size_t f = 0; f < row.size(); ++f) table->SetCellNumber(r, static_cast<int32_t>(f), row[f], &code);
  }
  return table;
}

inline Rows TableRows(const CShellTable& table) {
  Rows rows(static_cast<size_t>(table.GetEntryCount()));
  for (size_t r = 0; r < rows.size(); ++r)
    for (int f = 0; f < table.GetFieldCount(false); ++f) {
      double v = 0.0;
      table.GetCellNumber(static_cast<int>(r), f, &v);
      rows[r].push_back(v);
    }
  return rows;
}

// What a step allocates to rewrite a table: a block of cells per row and the
// regrowth of the table's lists of rows, which RunSteady allows.
constexpr int64_t TableRewrite(int64_t rows) { return rows + 4; }

// Registers the program's atoms for each test and forgets them after; keeps
// the tables a test names.
class MixtureAtoms : public testing::Test {
 protected:
  MixtureAtoms() { RegisterAnalysisAtoms(); }
  ~MixtureAtoms() override { DeleteAtomPrototypes(); }

  // A table under the name; one the name had before stays until the test
  // ends, as a harness may still hold it.
  CShellTable& AddTable(const std::wstring& name, int fields, const Rows& rows = {}) {
    if (m_tables[name]) m_retired.push_back(std::move(m_tables[name]));
    m_tables[name] = NumericTable(fields, rows);
    return *m_tables[name];
  }
  // A harness for the keyword that knows every table and names each on the
  // input of the same name.
  std::unique_ptr<CAtomHarness> Atom(const wchar_t* pszKeyword, std::initializer_list<const wchar_t*> inputs) {
    auto h = std::make_unique<CAtomHarness>(pszKeyword);
    for (const auto& [name, table] : m_tables) h->AddItem(name, CShellTable::kTypeCode, table.get());
    for (const wchar_t* input : inputs) h->SetConstant(input, std::wstring(input));
    return h;
  }
  std::map<std::wstring, std::unique_ptr<CShellTable>> m_tables;
  std::vector<std::unique_ptr<CShellTable>> m_retired;
};
