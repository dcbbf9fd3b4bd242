#include "items/table/shell_table.h"

#include <algorithm>

#include "shell/values/num_matrix.h"
#include "shell/values/shell_data.h"

using Guard = platform::CriticalSectionLock;

CShellTable::CShellTable(CShell* shell) : CShellItem(shell) {}

CShellTable::CShellTable(CShell* shell, int32_t fieldCount, uint32_t kind, int32_t startSize, int32_t chunkSize)
    : CShellItem(shell) {
  InitSlots(fieldCount, kind, startSize, chunkSize);
}

void CShellTable::InitSlots(int32_t fieldCount, uint32_t kind, int32_t startSize, int32_t chunkSize) {
  m_nFieldCount = std::max(fieldCount, 1);
  m_nKind = kind & (kExtended | kDirectory | kParameter);
  if (m_nFieldCount > 1) m_nKind |= kExtended;
  if (IsDirectory()) {
    m_nFieldCount += 3;
    m_nKind |= kExtended;
  }
  if (IsParameter()) m_nKind |= kExtended;
  m_nChunkSize = std::max(chunkSize, 50);
  m_nStartSize = startSize < 1 ? m_nChunkSize : startSize;
  m_fields.assign(static_cast<size_t>(m_nFieldCount), STableField());
  if (IsDirectory()) {
    DefineField(false, nullptr, 0, kFieldName, L"Name", 0, 0);
    DefineField(false, nullptr, 1, kFieldInt, L"Begin", 0, 0);
    DefineField(false, nullptr, 2, kFieldInt, L"Length", 0, 0);
  } else if (!IsExtended()) {
    STableField& field = m_fields[0];
    field.m_nType = kFieldString;
    field.m_strName = L"A";
    field.m_strFormat = L"%s";
    m_strListSep = L"$$";
    m_strValueSep = L"$$";
  }
}

std::wstring CShellTable::UniqueFieldName(const std::wstring& prefix, int32_t number) const {
  for (;; ++number) {
    std::wstring name = prefix + std::to_wstring(number);
    if (!IsFieldNameUsed(name)) return name;
  }
}

void CShellTable::CopySettingsFrom(const CShellTable& source) {
  m_bTaggedIO = source.m_bTaggedIO;
  m_strListSep = source.m_strListSep;
  m_strValueSep = source.m_strValueSep;
  m_strNumFormat = source.m_strNumFormat;
  m_strIntFormat = source.m_strIntFormat;
  m_nMode = source.m_nMode;
  m_cDecimal = source.m_cDecimal;
}

std::unique_ptr<CShellTable> CShellTable::CShellTableFromTable(CShell* shell, CShellTable& source, int rowSelection,
                                                               bool transpose, const std::wstring& prefix,
                                                               int32_t startSize, int32_t chunkSize) {
  std::unique_ptr<CShellTable> table(new CShellTable(shell));
  Guard sourceLock(source.m_cs);
  if (startSize <= 0) startSize = source.m_nStartSize;
  if (chunkSize <= 0) chunkSize = source.m_nChunkSize;
  std::vector<const CTableRow*> rows;
  if (rowSelection > 0)
    for (const auto& row : source.m_rows)
      if (rowSelection >= 2 || row->m_bTag) rows.push_back(row.get());

  if (transpose && source.IsParameter() && !rows.empty()) {
    table->InitSlots(static_cast<int32_t>(rows.size()), kParameter, startSize, chunkSize);
    for (int32_t k = 0; k < static_cast<int32_t>(rows.size()); ++k)
      table->DefineField(false, nullptr, k, kFieldNum, table->UniqueFieldName(prefix, k), 0, 0);
    int32_t first = 0;
    if (table->AppendRows(first, source.m_nFieldCount))
      for (int32_t f = 0; f < source.m_nFieldCount; ++f)
        for (size_t k = 0; k < rows.size(); ++k)
          *table->ValueAt(table->m_rows[static_cast<size_t>(f)].get(), static_cast<int32_t>(k)) = rows[k]->m_pValues[f];
  } else {
    table->m_nKind = source.m_nKind;
    table->m_nFieldCount = source.m_nFieldCount;
    table->m_nChunkSize = std::max(chunkSize, 50);
    table->m_nStartSize = startSize < 1 ? table->m_nChunkSize : startSize;
    table->m_fields = source.m_fields;
    for (STableField& field : table->m_fields)
      if (!field.IsDefined()) field.Reset();
    int32_t first = 0;
    if (!rows.empty() && table->AppendRows(first, static_cast<int32_t>(rows.size()))) {
      const size_t fields = static_cast<size_t>(source.m_nFieldCount);
      for (size_t k = 0; k < rows.size(); ++k) {
        CTableRow* target = table->m_rows[k].get();
        target->m_bTag = rows[k]->m_bTag;
        if (table->IsParameter())
          std::copy(rows[k]->m_pValues, rows[k]->m_pValues + fields, target->m_pValues);
        else
          std::copy(rows[k]->m_pCells.get(), rows[k]->m_pCells.get() + fields, target->m_pCells.get());
        if (target->m_bTag) ++table->m_nTagged;
      }
    }
  }
  table->CopySettingsFrom(source);
  return table;
}

std::unique_ptr<CShellTable> CShellTable::CShellTableFromData(CShell* shell, const CShellData& value, bool transpose,
                                                              const std::wstring& prefix, int32_t startSize,
                                                              int32_t chunkSize) {
  if (const CNumMatrix* matrix = value.GetNumMatrix())
    return CShellTableFromMatrix(shell, *matrix, transpose, prefix, startSize, chunkSize);
  auto table = std::make_unique<CShellTable>(shell, 1, 0, startSize, chunkSize);
  table->m_fields[0].m_strName = prefix;
  if (const std::wstring* text = value.GetString()) {
    int32_t row = 0;
    if (table->AppendRows(row, 1)) table->SetCellText(row, 0, *text, nullptr);
  }
  return table;
}

std::unique_ptr<CShellTable> CShellTable::CShellTableFromMatrix(CShell* shell, const CNumMatrix& matrix, bool transpose,
                                                                const std::wstring& prefix, int32_t startSize,
                                                                int32_t chunkSize) {
  std::unique_ptr<CShellTable> table(new CShellTable(shell));
  table->InitFromMatrix(matrix, transpose, prefix, startSize, chunkSize);
  return table;
}

void CShellTable::InitFromMatrix(const CNumMatrix& matrix, bool transpose, const std::wstring& prefix,
                                 int32_t startSize, int32_t chunkSize) {
  const bool whole = matrix.IsValid() && !matrix.IsScalar();
  const int32_t rows = whole ? (transpose ? matrix.GetColumns() : matrix.GetRows()) : (matrix.IsScalar() ? 1 : 0);
  const int32_t fields = whole ? (transpose ? matrix.GetRows() : matrix.GetColumns()) : 1;
  if (startSize <= 0) startSize = matrix.GetRows();
  InitSlots(fields, kParameter | kExtended, startSize, chunkSize);
  if (whole) {
    for (int32_t f = 0; f < fields; ++f) DefineField(false, nullptr, f, kFieldNum, UniqueFieldName(prefix, f), 0, 0);
  } else {
    DefineField(false, nullptr, 0, kFieldNum, prefix, 0, 0);
  }
  int32_t first = 0;
  if (rows < 1 || !AppendRows(first, rows)) return;
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t f = 0; f < fields; ++f)
      *ValueAt(m_rows[static_cast<size_t>(r)].get(), f) = transpose ? matrix.GetAt(f, r) : matrix.GetAt(r, f);
}

bool CShellTable::IsRanged() const {
  Guard lock(m_cs);
  return m_bRanged;
}

uint32_t CShellTable::GetMode() const {
  Guard lock(m_cs);
  return m_nMode;
}

void CShellTable::SetMode(uint32_t mode) {
  Guard lock(m_cs);
  m_nMode = mode & (kModeEntries | kModeRawRows | kModeDataText);
}

wchar_t CShellTable::GetDecimalChar() const {
  Guard lock(m_cs);
  return m_cDecimal;
}

void CShellTable::SetDecimalChar(wchar_t decimal) {
  Guard lock(m_cs);
  m_cDecimal = decimal;
}

uint32_t CShellTable::GetAndClearChangeFlags(uint32_t mask) {
  Guard lock(m_cs);
  const uint32_t flags = m_nChange;
  m_nChange &= mask ? ~mask : 0;
  return flags;
}

int CShellTable::GetMemorySize(bool allocated) const {
  Guard lock(m_cs);
  const int64_t n = allocated ? m_nCapacity : static_cast<int64_t>(m_rows.size());
  if (IsParameter()) return static_cast<int>((m_nFieldCount + 2) * n * 8);
  if (!IsExtended()) return -1;
  int64_t size = 16 * n;
  for (const auto& row : m_rows)
    for (int32_t f = 0; f < m_nFieldCount; ++f) {
      const STableCell& cell = row->m_pCells[static_cast<size_t>(f)];
      if (IsTextFieldType(cell.m_nType))
        size += static_cast<int64_t>(cell.m_strText.size());
      else if (cell.m_nType == kFieldInt)
        size += 4;
      else if (cell.m_nType == kFieldNum)
        size += 8;
    }
  return static_cast<int>(std::min<int64_t>(size, INT32_MAX));
}

int CShellTable::GetEntryCount() const {
  Guard lock(m_cs);
  return m_bRanged ? m_nTagged : static_cast<int>(m_rows.size());
}

int32_t CShellTable::GetRowCount() const {
  Guard lock(m_cs);
  return static_cast<int32_t>(m_rows.size());
}

int32_t CShellTable::GetTaggedCount() const {
  Guard lock(m_cs);
  return m_nTagged;
}

bool CShellTable::NextEntry(int32_t& row) const {
  Guard lock(m_cs);
  row = row < 0 ? 0 : row + 1;
  if (m_bRanged)
    while (row < static_cast<int32_t>(m_rows.size()) && !m_rows[static_cast<size_t>(row)]->m_bTag) ++row;
  return row < static_cast<int32_t>(m_rows.size());
}

bool CShellTable::EntryToRow(int32_t& row, int32_t entry) const {
  Guard lock(m_cs);
  if (entry < 0) return false;
  if (m_bRanged) {
    if (entry >= static_cast<int32_t>(m_tagIndex.size())) return false;
    row = m_tagIndex[static_cast<size_t>(entry)];
    return true;
  }
  if (entry >= static_cast<int32_t>(m_rows.size())) return false;
  row = entry;
  return true;
}

CTableRow* CShellTable::RowAt(int32_t row) const {
  if (row < 0 || row >= static_cast<int32_t>(m_rows.size())) return nullptr;
  CTableRow* p = m_rows[static_cast<size_t>(row)].get();
  return (m_bRanged && !p->m_bTag) ? nullptr : p;
}

CTableRow* CShellTable::EntryRow(int32_t entry) const {
  int32_t row = 0;
  return EntryToRow(row, entry) ? m_rows[static_cast<size_t>(row)].get() : nullptr;
}

const CTableRow* CShellTable::GetRow(int32_t row) const {
  Guard lock(m_cs);
  return RowAt(row);
}

const STableField* CShellTable::GetField(int32_t slot) const {
  Guard lock(m_cs);
  return IsDefinedSlot(slot) ? &m_fields[static_cast<size_t>(slot)] : nullptr;
}

int CShellTable::GetFieldCount(bool visibleOnly) const {
  if (!visibleOnly) return m_nFieldCount;
  Guard lock(m_cs);
  return static_cast<int>(std::count_if(m_fields.begin(), m_fields.end(),
                                        [](const STableField& f) { return f.IsDefined() && f.m_bVisible; }));
}

bool CShellTable::AreFieldsText(int32_t first, int32_t count) const {
  Guard lock(m_cs);
  for (int32_t k = 0; k < count; ++k)
    if (!IsDefinedSlot(first + k) || !IsTextFieldType(m_fields[static_cast<size_t>(first + k)].m_nType)) return false;
  return true;
}

bool CShellTable::AreFieldsNumeric(int32_t first, int32_t count) const {
  Guard lock(m_cs);
  for (int32_t k = 0; k < count; ++k)
    if (!IsDefinedSlot(first + k) || !IsNumericFieldType(m_fields[static_cast<size_t>(first + k)].m_nType))
      return false;
  return true;
}

// The value block grows geometrically underneath the table's own capacity,
// so that appending rows one by one stays linear; rows follow a moved block.
void CShellTable::ResizeValueBlock(size_t rows) {
  const size_t fields = static_cast<size_t>(m_nFieldCount);
  const size_t needed = rows * fields;
  if (needed <= m_values.size()) return;
  const double* before = m_values.data();
  m_values.resize(std::max(needed, m_values.size() * 2), 0.0);
  if (m_values.data() != before)
    for (size_t r = 0; r < m_rows.size(); ++r) m_rows[r]->m_pValues = m_values.data() + r * fields;
}

bool CShellTable::AppendRows(int32_t& firstRow, int32_t count) {
  Guard lock(m_cs);
  if (m_pSnapshot || count < 0) return false;
  const int64_t rowCount = static_cast<int64_t>(m_rows.size());
  if (rowCount + count > INT32_MAX) return false;
  try {
    if (rowCount + count > m_nCapacity) m_nCapacity += std::max(m_nCapacity == 0 ? m_nStartSize : m_nChunkSize, count);
    const size_t fields = static_cast<size_t>(m_nFieldCount);
    const size_t total = static_cast<size_t>(rowCount + count);
    if (IsParameter()) ResizeValueBlock(total);
    for (size_t r = static_cast<size_t>(rowCount); r < total; ++r) {
      auto row = std::make_unique<CTableRow>();
      if (IsParameter()) {
        row->m_bExternal = true;
        row->m_pValues = m_values.data() + r * fields;
        std::fill(row->m_pValues, row->m_pValues + fields, 0.0);
      } else {
        row->m_pCells.reset(new STableCell[fields]);
      }
      m_rows.push_back(std::move(row));
    }
  } catch (const std::bad_alloc&) {
    m_rows.resize(static_cast<size_t>(rowCount));
    return false;
  }
  firstRow = static_cast<int32_t>(rowCount);
  m_nChange |= kChangedData;
  return true;
}

void CShellTable::ReorderRows(std::vector<std::unique_ptr<CTableRow>> rows) {
  if (IsParameter()) {
    const size_t fields = static_cast<size_t>(m_nFieldCount);
    std::vector<double> block(m_values.size(), 0.0);
    for (size_t r = 0; r < rows.size(); ++r) {
      std::copy(rows[r]->m_pValues, rows[r]->m_pValues + fields, block.data() + r * fields);
      rows[r]->m_pValues = block.data() + r * fields;
    }
    m_values.swap(block);
  }
  m_rows = std::move(rows);
}

void CShellTable::RemoveRows(const std::vector<bool>& remove) {
  std::vector<std::unique_ptr<CTableRow>> kept;
  kept.reserve(m_rows.size());
  for (size_t r = 0; r < m_rows.size(); ++r) {
    if (!remove[r])
      kept.push_back(std::move(m_rows[r]));
    else if (m_rows[r]->m_bTag)
      --m_nTagged;
  }
  // The removed rows stay alive in m_rows until the kept ones took their values.
  ReorderRows(std::move(kept));
}

bool CShellTable::DeleteRow(int32_t row) {
  Guard lock(m_cs);
  if (m_pSnapshot || !RowAt(row)) return false;
  std::vector<bool> remove(m_rows.size(), false);
  remove[static_cast<size_t>(row)] = true;
  RemoveRows(remove);
  RebuildTagIndex();
  m_nChange |= kChangedData;
  return true;
}

void CShellTable::ModifyAllRows(int operation) {
  Guard lock(m_cs);
  if (operation < 0) {
    if (m_pSnapshot) return;
    std::vector<bool> remove(m_rows.size(), false);
    for (size_t r = 0; r < m_rows.size(); ++r) remove[r] = !m_bRanged || m_rows[r]->m_bTag;
    RemoveRows(remove);
    if (m_rows.empty()) {
      std::vector<std::unique_ptr<CTableRow>>().swap(m_rows);
      std::vector<double>().swap(m_values);
      m_nCapacity = 0;
      m_nTagged = 0;
    }
    m_nChange |= kChangedRows | kChangedData;
  } else if (operation <= 2) {
    m_nTagged = 0;
    for (auto& row : m_rows) {
      row->m_bTag = operation == 2 ? !row->m_bTag : operation == 1;
      if (row->m_bTag) ++m_nTagged;
    }
    m_nChange |= kChangedRows;
  } else {
    return;
  }
  RebuildTagIndex();
}

bool CShellTable::SetRowTag(int32_t row, int tag, int* code) {
  Guard lock(m_cs);
  CTableRow* p = RowAt(row);
  if (!p) {
    if (code) *code = 153;
    return false;
  }
  if (code) *code = 0;
  if (tag < 0 || p->m_bTag == (tag > 0)) return true;
  p->m_bTag = tag > 0;
  m_nTagged += p->m_bTag ? 1 : -1;
  RebuildTagIndex();
  m_nChange |= kChangedRows;
  return true;
}

bool CShellTable::IsRowTagged(int32_t row) const {
  Guard lock(m_cs);
  const CTableRow* p = RowAt(row);
  return p && p->m_bTag;
}

void CShellTable::SetRanged(int on) {
  Guard lock(m_cs);
  if (on >= 0) m_bRanged = on != 0;
  RebuildTagIndex();
  m_nChange |= kChangedRows;
}

void CShellTable::RebuildTagIndex() {
  Guard lock(m_cs);
  m_tagIndex.clear();
  if (!m_bRanged) return;
  m_nTagged = 0;
  for (size_t r = 0; r < m_rows.size(); ++r)
    if (m_rows[r]->m_bTag) {
      m_tagIndex.push_back(static_cast<int32_t>(r));
      ++m_nTagged;
    }
}
