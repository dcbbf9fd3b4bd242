/*
 * Fills a matrix from a table, from the matrix held by a shell value, or from a list of numbers in
 * text. The three methods free the old contents first, so a failed load leaves an empty matrix
 * instead of stale numbers. For the table and value loaders a negative row or column means the
 * whole of that dimension, and a single selected row is stored as a column of n x 1.
 */
#include "shell/values/num_matrix.h"

#include <algorithm>
#include <vector>

#include "shell/values/shell_data.h"
#include "shell/values/table_number_reader.h"

// Table entries become matrix rows and fields become columns. Cells that hold
// text or nothing load as 0.0.
bool CNumMatrix::SetFromTable(const CTableNumberReader* table, int row, int column) {
  Free();
  if (!table) return false;
  int entries = table->GetEntryCount();
  if (entries < 1) return false;
  int fields = table->GetFieldCount(false);

  if (row >= 0 && column >= 0) {
    // The 0.0 fill stays in place when the reader refuses the cell, so a text cell still counts as
    // a successful load.
    if (row < entries && column < fields && CreateFilled(0.0, 1, 1)) table->GetCellNumber(row, column, &m_dValue);
  } else if (row >= 0) {
    if (row < entries && CreateFilled(0.0, fields, 1)) table->GetRowNumbers(row, Data(), fields);
  } else if (column >= 0) {
    if (column < fields && CreateFilled(0.0, entries, 1)) table->GetColumnNumbers(column, Data(), entries);
  } else if (entries == 1) {
    if (CreateFilled(0.0, fields, 1)) table->GetRowNumbers(0, Data(), fields);
  } else if (table->ShareMatrix(*this)) {
    // A true result means the table has set up this matrix itself, so the copying branch below is
    // skipped.
    return IsValid();
  } else if (CreateFilled(0.0, entries, fields)) {
    for (int f = 0; f < fields; ++f) table->GetColumnNumbers(f, GetColumnPtr(f), entries);
  }
  return IsValid();
}

bool CNumMatrix::AssignFromValue(const CShellData* value, int row, int column) {
  Free();
  const CNumMatrix* source = value ? value->GetNumMatrix() : nullptr;
  if (!source || !source->IsValid()) return false;
  int rows = source->GetRows();
  int columns = source->GetColumns();

  if (row < 0 && column < 0) {
    Copy(*source);
  } else if (row < 0) {
    if (column < columns && Allocate(rows, 1)) source->GetColumn(column, Data());
  } else if (column >= 0) {
    // An index past the end creates nothing, so the final IsValid() reports the failure.
    if (row < rows && column < columns) CreateFilled(source->GetAt(row, column), 1, 1);
  } else if (row < rows && Allocate(columns, 1)) {
    source->GetRow(row, Data());
  }
  return IsValid();
}

bool CNumMatrix::ParseList(const std::wstring& text, const NumberTextParser& parse) {
  Free();
  std::vector<double> numbers;
  size_t start = 0;
  // The bound includes text.size() so that the piece after a trailing separator is visited too; it
  // is empty and skipped. For ";7;;8;" only 7 and 8 are stored.
  while (start <= text.size()) {
    size_t end = text.find(L';', start);
    if (end == std::wstring::npos) end = text.size();
    if (end > start) {
      double number = 0.0;
      // One bad piece rejects the whole list. The numbers gathered so far are local, so the matrix
      // stays empty.
      if (!parse || !parse(text.substr(start, end - start), &number)) return false;
      numbers.push_back(number);
    }
    start = end + 1;
  }
  if (numbers.empty() || !Allocate(static_cast<int>(numbers.size()), 1)) return false;
  std::copy(numbers.begin(), numbers.end(), Data());
  return true;
}
