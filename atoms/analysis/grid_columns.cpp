#include "atoms/analysis/grid_columns.h"

#include "spu/output_write.h"

bool GridColumns(CShellData& value, int rows, int columns, std::span<double*> pointers) {
  const CNumMatrix* pShape = value.GetNumMatrix();
  const bool bAsOneColumn = rows == 1;
  const bool bShaped = value.GetType() == CShellData::TypeMatrix && pShape &&
                       pShape->GetRows() == (bAsOneColumn ? columns : rows) &&
                       pShape->GetColumns() == (bAsOneColumn ? 1 : columns);
  if (!bShaped && !WriteMatrix(value, rows, columns)) return false;
  for (int c = 0; c < columns && c < static_cast<int>(pointers.size()); ++c) {
    double* pColumn = WriteColumn(value, bAsOneColumn ? 0 : c);
    if (!pColumn) return false;
    pointers[static_cast<size_t>(c)] = bAsOneColumn ? pColumn + c : pColumn;
  }
  return true;
}
