#pragma once

// The fixture of the analysis atoms' tests: the atoms registered for each
// test and forgotten after; the helpers every atom test shares, and tables
// of numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "atoms/elementary/elementary_atoms_test_support.h"
#include "items/table/table_test_support.h"

class AnalysisAtoms : public testing::Test {
 protected:
  AnalysisAtoms() { RegisterAnalysisAtoms(); }
  ~AnalysisAtoms() override { DeleteAtomPrototypes(); }
};

// Row r of a matrix output.
inline std::vector<double> RowOf(const CShellData& value, int r) {
  std::vector<double> row;
  for (int c = 0; c < value.GetColumns(); ++c) row.push_back(value.GetElement(r, c));
  return row;
}

// What a table takes to grow by one row of numbers.
constexpr int kRowAllocations = 3;

// A parameter table: entry k holds values[k] in its one numeric field.
inline std::unique_ptr<CShellTable> ParameterTable(const std::vector<double>& values) {
  auto table = MakeTable({{kFieldNum, L"VALUE"}});
  for (const double v : values) AddRow(*table, std::to_wstring(v));
  return table;
}

// An empty table of n numeric fields, extended or of another kind.
inline std::unique_ptr<CShellTable> NumericTable(int n, uint32_t nKind = CShellTable::kExtended) {
  auto table = std::make_unique<CShellTable>(nullptr, n, nKind, 0, 0);
  for (int slot = 0; slot < n; ++slot)
    table->DefineField(false, nullptr, slot, kFieldNum, L"F" + std::to_wstring(slot), 0, 0);
  return table;
}

inline double CellNumber(const CShellTable& table, int row, int slot) {
  double v = NAN;
  table.GetCellNumber(row, slot, &v);
  return v;
}
