#pragma once

// Helpers of the tracking and segmentation atoms' tests: a fixture that
// registers the atoms, tables the atoms write, and the values written.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms_test_support.h"
#include "items/table/table_test_support.h"
#include "spu/atom_registry.h"
#include "spu/atom_test_harness.h"

using TrackAtoms = AnalysisAtoms;

// What a table allocates for each row appended: the atoms' steady runs allow it.
inline constexpr int64_t kAllocationsPerRow = 3;

// An extended table of n numeric fields, named "t" in the harness (which
// keeps it until the atom has gone) and given to the atom on TABLE.
inline CShellTable* NumberTable(CAtomHarness& h, int nFields) {
  auto table = std::make_unique<CShellTable>(nullptr, nFields, CShellTable::kExtended, 0, 0);
  for (int f = 0; f < nFields; ++f) table->DefineField(false, nullptr, f, kFieldNum, L"F" + std::to_wstring(f), 0, 0);
  h.SetConstant(L"TABLE", std::wstring(L"t"));
  return h.AddOwnedItem(L"t", CShellTable::kTypeCode, std::move(table));
}

// The numbers of one row's fields first .. first + n - 1.
inline std::vector<double> RowNumbers(const CShellTable& table, int32_t nRow, int32_t nFirst, int32_t n) {
  std::vector<double> values;
  for (int32_t f = nFirst; f < nFirst + n; ++f) {
    double v = NAN;
    table.GetCellNumber(nRow, f, &v);
    values.push_back(v);
  }
  return values;
}

// One field over all rows.
inline std::vector<double> ColumnNumbers(const CShellTable& table, int32_t nField) {
  std::vector<double> values;
  for (int32_t r = 0; r < table.GetRowCount(); ++r) values.push_back(RowNumbers(table, r, nField, 1)[0]);
  return values;
}
