/*
 * Brings output values to the type and shape asked for and hands out their storage. The writers
 * first compare the value with what is wanted and set it anew only where they differ. WriteColumn
 * never shapes: it relies on WriteMatrix and shares its layout for single rows.
 */
#include "spu/output_write.h"

void WriteScalar(CShellData& value, double v) {
  if (value.GetType() != CShellData::TypeScalar) value.SetScalar(v);
  else value.ReplaceScalar(v);
}

std::span<double> WriteVector(CShellData& value, int n) {
  if (n < 1) {
    value.Reset();
    return {};
  }
  if (value.GetType() != CShellData::TypeVector || value.GetRows() != n) value.SetVector(n, 0.0);
  // SetVector may not have produced a vector; the pointer below is taken only from one.
  if (value.GetType() != CShellData::TypeVector) return {};
  return {value.GetNumMatrix()->GetColumnPtr(0), static_cast<size_t>(n)};
}

bool WriteMatrix(CShellData& value, int rows, int columns) {
  if (rows < 1 || columns < 1) return false;
  // A single row is stored as one column (there is no row vector).
  const bool bOneRow = rows == 1;
  const CNumMatrix* pMatrix = value.GetNumMatrix();
  if (value.GetType() == CShellData::TypeMatrix && pMatrix->GetRows() == (bOneRow ? columns : rows) &&
      pMatrix->GetColumns() == (bOneRow ? 1 : columns))
    return true;
  // SetMatrix takes the columns first.
  return value.SetMatrix(columns, rows, 0.0) == CShellData::TypeMatrix;
}

std::span<double> WriteColumn(CShellData& value, int column, int rows) {
  if (value.GetType() != CShellData::TypeMatrix || column < 0) return {};
  CNumMatrix* pMatrix = value.GetNumMatrix();
  const int nStoredRows = pMatrix->GetRows(), nStoredColumns = pMatrix->GetColumns();
  if (rows == nStoredRows && column < nStoredColumns)
    return {pMatrix->GetColumnPtr(column), static_cast<size_t>(rows)};
  // Column 4 of a 1 x 11 matrix is element 4 of the single stored column.
  if (rows == 1 && nStoredColumns == 1 && column < nStoredRows) return {pMatrix->GetColumnPtr(0) + column, 1};
  return {};
}

void WriteText(CShellData& value, std::wstring_view text) {
  if (const std::wstring* pText = value.GetString(); pText && *pText == text) return;
  value.SetString(std::wstring(text));
}
