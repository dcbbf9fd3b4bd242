#pragma once

// Helpers of the voice and clustering atoms' tests: a fixture that
// registers the analysis atoms, numeric tables, a synthetic voice as a
// WAVE item, table columns read back as numbers, and what rewriting a
// table allocates.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms_test_support.h"
#include "items/table/table_test_support.h"
#include "platform/memory/allocation_count.h"
#include "spu/atom_registry.h"
#include "spu/atom_test_harness.h"
#include "spu/wave_test_support.h"

// A table of numeric rows.
inline std::unique_ptr<CShellTable> TableOf(const std::vector<std::vector<double>>& rows, int nFields) {
  auto table = NumericTable(nFields);
  int code = 0;
  for (const std::vector<double>& values : rows) {
    int32_t row = 0;
    EXPECT_TRUE(table->AppendRows(row, 1));
    for (size_t f = 0; f < values.size(); ++f) table->SetCellNumber(row, static_cast<int32_t>(f), values[f], &code);
  }
  return table;
}

// The numbers of one field over all rows (NaN where a cell holds none).
inline std::vector<double> Numbers(const CShellTable& table, int slot) {
  std::vector<double> values;
  for (int32_t r = 0; r < table.GetRowCount(); ++r) {
    double v = NAN;
    if (!table.GetCellNumber(r, slot, &v)) v = NAN;
    values.push_back(v);
  }
  return values;
}

// The allocations of emptying the table and appending its rows again,
// measured on the table itself: what a step that rewrites it may allocate.
// The rows are left empty.
inline int64_t RewriteAllocations(CShellTable& table) {
  const int32_t nRows = table.GetRowCount();
  const int64_t nBefore = g_nThreadAllocations;
  table.ModifyAllRows(-1);
  int32_t nFirst = 0;
  EXPECT_TRUE(table.AppendRows(nFirst, nRows));
  return g_nThreadAllocations - nBefore;
}

// A voice-like tone of f0 Hz (three harmonics falling off) at rate Hz:
// voiced from 0 to silenceFrom and from silenceTo to the end, digital
// silence in between.
inline std::vector<float> Voice(double f0, double rate, double seconds, double silenceFrom = 1e9,
                                double silenceTo = 1e9) {
  std::vector<float> x(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    if (t >= silenceFrom && t < silenceTo) continue;
    const double phase = 2.0 * std::numbers::pi * f0 * t;
    x[i] = static_cast<float>(0.5 * std::sin(phase) + 0.3 * std::sin(2 * phase + 0.4) + 0.15 * std::sin(3 * phase + 1.1));
  }
  return x;
}
