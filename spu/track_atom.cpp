/*
 * Writes rows of numbers into tables, each call under its own table lock. OpenTable picks the
 * target fields and resets the row position, and WriteRow then fills one row per call from that
 * state. ReplaceRows and AppendRow work on a table the caller passes and leave that state alone.
 */
#include "spu/track_atom.h"

#include <algorithm>
#include <string>

#include "spu/atom_values.h"

bool TrackAtom::OpenTable(InputId table, InputId column, int32_t nValues) {
  // Reset first, so a refused or empty name leaves WriteRow without a table.
  m_table.Release();
  m_bTable = false;
  m_nNextRow = 0;
  m_fields.clear();
  const CShellData* pName = Value(table);
  if (IsEmptyValue(pName)) return true;
  if (!m_table.Take(*this, pName)) return Refuse(L"{} names no extended TABLE item", table);
  const int32_t nFields = m_table->GetFieldCount(false);
  const int32_t nColumn = Integer(column);
  if (nColumn < 0 || nColumn >= nFields) {
    m_table.Release();
    return Refuse(L"{} names no field of {}", column, table);
  }
  // For fields number, text, number, number, column 0 and two values this picks fields 0 and 2.
  for (int32_t f = nColumn; f < nFields && static_cast<int32_t>(m_fields.size()) < nValues; ++f)
    if (m_table->AreFieldsNumeric(f, 1)) m_fields.push_back(f);
  if (nValues < 1 || static_cast<int32_t>(m_fields.size()) < nValues) {
    m_table.Release();
    return Refuse(L"{} has fewer than {} numeric fields from {} on", table, std::to_wstring(nValues), column);
  }
  m_bTable = true;
  return true;
}

bool TrackAtom::WriteRow(std::span<const double> values) {
  if (!m_bTable) return true;
  CShellTable& table = *m_table;
  CTableLock lock(table, *GetOwner());
  if (m_nNextRow >= table.GetEntryCount()) {
    int32_t nRow = -1;
    // The new row must land exactly at the next position, or the cells would go to another row.
    if (!table.AppendRows(nRow, 1) || nRow != m_nNextRow) return false;
  }
  int code = 0;
  for (size_t i = 0; i < values.size() && i < m_fields.size(); ++i)
    if (!table.SetCellNumber(m_nNextRow, m_fields[i], values[i], &code)) return false;
  // Advanced only after a complete row, so a failed one is written again by the next call.
  ++m_nNextRow;
  return true;
}

bool TrackAtom::ReplaceRows(CShellTable& table, int32_t nRows, int32_t nValues, std::span<const double> values) {
  CTableLock lock(table, *GetOwner());
  table.ModifyAllRows(-1);
  if (nRows == 0) return true;
  const int32_t nWritten = std::min(nValues, static_cast<int32_t>(table.GetFieldCount(false)));
  int32_t nFirst = 0;
  if (!table.AppendRows(nFirst, nRows)) return false;
  int code = 0;
  for (int32_t r = 0; r < nRows; ++r) {
    // The stride is nValues even when fewer are written: with 5 values per row, row 2 starts at
    // 10.
    const size_t row = static_cast<size_t>(r) * static_cast<size_t>(nValues);
    for (int32_t f = 0; f < nWritten; ++f)
      if (!table.SetCellNumber(nFirst + r, f, values[row + static_cast<size_t>(f)], &code)) return false;
  }
  return true;
}

bool TrackAtom::AppendRow(CShellTable& table, std::span<const double> values) {
  CTableLock lock(table, *GetOwner());
  int32_t nRow = 0;
  int code = 0;
  if (!table.AppendRows(nRow, 1)) return false;
  // Nothing is clipped here: a refused cell fails the call, with the row already appended.
  for (size_t f = 0; f < values.size(); ++f)
    if (!table.SetCellNumber(nRow, static_cast<int32_t>(f), values[f], &code)) return false;
  return true;
}
