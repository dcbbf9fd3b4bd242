/*
 * Moves a table's numbers to and from a column-wise matrix, each transfer under one table lock.
 */
#include "spu/table_matrix.h"

#include "items/table/shell_table.h"
#include "spu/item_share.h"

void CTableMatrix::Resize(int rows, int columns) {
  m_nRows = rows;
  m_nColumns = columns;
  // Widened before multiplying, so the product is not formed in int.
  m_values.assign(static_cast<size_t>(rows) * static_cast<size_t>(columns), 0.0);
}

void ReadTableMatrix(CShellTable& table, const CAtomOwner& circuit, CTableMatrix& matrix) {
  CTableLock lock(table, circuit);
  // Sized under the lock, so extent and cells belong together.
  matrix.Resize(table.GetEntryCount(), table.GetFieldCount(false));
  for (int c = 0; c < matrix.Columns(); ++c) {
    double* pColumn = matrix.Column(c);
    for (int r = 0; r < matrix.Rows(); ++r) table.GetCellNumber(r, c, pColumn + r);
  }
}

bool WriteTableMatrix(CShellTable& table, const CAtomOwner& circuit, const CTableMatrix& matrix) {
  CTableLock lock(table, circuit);
  table.ModifyAllRows(-1);
  // The rows are already gone, so an empty matrix leaves an empty table.
  if (matrix.Rows() == 0) return true;
  int32_t first = 0;
  if (!table.AppendRows(first, matrix.Rows())) return false;
  int code = 0;
  // Rows land from the index AppendRows gave.
  for (int r = 0; r < matrix.Rows(); ++r)
    for (int c = 0; c < matrix.Columns(); ++c) table.SetCellNumber(first + r, c, matrix.At(r, c), &code);
  return true;
}
