/*
 * Shapes a matrix output, then gathers a write pointer for each column the span has room for,
 * giving up at the first empty column.
 */
#include "atoms/analysis/grid_columns.h"

#include "spu/output_write.h"

bool GridColumns(CShellData& value, int rows, int columns, std::span<double*> pointers) {
  if (!WriteMatrix(value, rows, columns)) return false;
  for (int c = 0; c < columns && c < static_cast<int>(pointers.size()); ++c) {
    const std::span<double> column = WriteColumn(value, c, rows);
    if (column.empty()) return false;
    pointers[static_cast<size_t>(c)] = column.data();
  }
  return true;
}
