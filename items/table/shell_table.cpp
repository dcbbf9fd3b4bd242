/*
 * Builds the rows of a table item from sizes, another table, a value or a matrix, and keeps them
 * as they are appended, tagged, reordered and deleted. Parameter tables hold their values in
 * m_block, one column per field, while the others hold cells in chunks reached through RowIn;
 * m_tags carries one flag per row for both kinds. AppendRows grows either store, and deletions,
 * apart from DropLastRow and the emptying of a whole table, go through RemoveRows and ReorderRows.
 * m_nTagged and m_tagIndex derive from the tags, so a method that changes tags or row numbers must
 * bring them back in step before the lock is released.
 */
#include "items/table/shell_table.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "shell/core/return_codes.h"
#include "shell/values/num_matrix.h"
#include "shell/values/shell_data.h"

using Guard = platform::CriticalSectionLock;

// Leaves m_fields empty although m_nFieldCount is already 1, so a factory that starts here has to
// set up the fields, through InitSlots or by copying them, before a slot is looked at.
CShellTable::CShellTable(CShell* shell) : CShellItem(shell) {}

CShellTable::CShellTable(CShell* shell, int32_t fieldCount, uint32_t kind, int32_t startSize, int32_t chunkSize)
    : CShellItem(shell) {
  InitSlots(fieldCount, kind, startSize, chunkSize);
}

// Doubles the rows per chunk as long as the doubled chunk still fits in 64 KB. A row of 100 bytes
// gives shift 9: 512 rows take 51,200 bytes, and 1,024 would take 102,400. A row wider than 32 KB
// gets a chunk of its own.
int CShellTable::RowShiftFor(int32_t fieldCount) {
  constexpr size_t kChunkBytes = 64 * 1024;
  const size_t rowBytes = static_cast<size_t>(fieldCount) * sizeof(STableCell);
  int shift = 0;
  while (shift < 16 && (rowBytes << (shift + 1)) <= kChunkBytes) ++shift;
  return shift;
}

// Count and shift change together because RowIn computes a cell's place from both. Call it only
// while the table has no cells, or existing rows would be looked for in the wrong place.
void CShellTable::SetFieldCount(int32_t fieldCount) {
  m_nFieldCount = fieldCount;
  m_nRowShift = RowShiftFor(fieldCount);
}

// Settles the kind first, since it decides how many slots there are, then the sizes, then the
// fields. It resets no rows and is meant for a table that has none.
void CShellTable::InitSlots(int32_t fieldCount, uint32_t kind, int32_t startSize, int32_t chunkSize) {
  m_nKind = kind & (kExtended | kDirectory | kParameter);
  if (fieldCount > 1) m_nKind |= kExtended;
  if (IsDirectory()) {
    // The three leading slots come on top of the caller's own, of which there is at least one: a
    // count of 2 gives 5 slots, a count of 0 gives 4.
    fieldCount = std::max(fieldCount, 1) + 3;
    m_nKind |= kExtended;
  }
  SetFieldCount(std::max(fieldCount, 1));
  if (IsParameter()) m_nKind |= kExtended;
  m_nChunkSize = std::max(chunkSize, 50);
  // Uses the chunk size already raised to 50, so a missing start size gives at least 50 row slots.
  m_nStartSize = startSize < 1 ? m_nChunkSize : startSize;
  // Made in place rather than copied from one: a million fields of a
  // matrix's columns cost their strings once.
  m_fields.clear();
  m_fields.resize(static_cast<size_t>(m_nFieldCount));
  if (IsDirectory()) {
    DefineField(false, nullptr, 0, kFieldName, L"Name", 0, 0);
    DefineField(false, nullptr, 1, kFieldInt, L"Begin", 0, 0);
    DefineField(false, nullptr, 2, kFieldInt, L"Length", 0, 0);
  } else if (!IsExtended()) {
    // Only a plain table gets here: more than one field, a directory or a parameter table has set
    // kExtended above.
    STableField& field = m_fields[0];
    field.m_nType = kFieldString;
    field.m_strName = L"A";
    field.m_strFormat = L"%s";
    m_strListSep = L"$$";
    m_strValueSep = L"$$";
  }
}

bool CShellTable::HoldsFields(int32_t fieldCount) {
  return CNumMatrix::FitsStorage(fieldCount, static_cast<long long>(sizeof(STableField)));
}

bool CShellTable::DefineNumberedFields(const std::wstring& prefix) {
  // A prefix that makes no field name leaves every slot undefined, as each
  // definition would; only a stop between the fields fails.
  int code = 0;
  return DefineNumberedRun(false, &code, 0, m_nFieldCount, kFieldNum, prefix, false, 0) || code != rc::kNotExecuted;
}

// Tries the given number first and counts up from there: with F3 and F4 in use, prefix F and
// number 3 give F5.
std::wstring CShellTable::UniqueFieldName(const std::wstring& prefix, int32_t number) const {
  for (;; ++number) {
    std::wstring name = prefix + std::to_wstring(number);
    if (!IsFieldNameUsed(name)) return name;
  }
}

// Leaves out kind, sizes, fields, tags and the ranged flag; a copy therefore starts in the normal
// view even when its source is ranged.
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
  // Held to the end, because the row numbers gathered below stay right only while no one deletes
  // or reorders the source's rows.
  Guard sourceLock(source.m_cs);
  if (startSize <= 0) startSize = source.m_nStartSize;
  if (chunkSize <= 0) chunkSize = source.m_nChunkSize;
  std::vector<int32_t> rows;
  if (rowSelection > 0)
    for (int32_t r = 0; r < source.m_nRows; ++r)
      if (rowSelection >= 2 || source.m_tags[static_cast<size_t>(r)]) rows.push_back(r);
  const int32_t count = static_cast<int32_t>(rows.size());

  // Turning needs a parameter table and at least one selected row. Otherwise the request to
  // transpose is ignored and the rows are copied upright.
  if (transpose && source.IsParameter() && !rows.empty()) {
    if (!HoldsFields(count)) return nullptr;
    table->InitSlots(count, kParameter, startSize, chunkSize);
    int32_t first = 0;
    if (!table->DefineNumberedFields(prefix) || !table->AppendRows(first, source.m_nFieldCount)) return nullptr;
    for (int32_t k = 0; k < count; ++k) {
      double* target = table->WritableColumn(k);
      // Selected row k becomes column k and source field f becomes row f, so 3 rows of 2 fields
      // turn into 2 rows of 3 fields.
      for (int32_t f = 0; f < source.m_nFieldCount; ++f) target[f] = source.Column(f)[rows[static_cast<size_t>(k)]];
    }
  } else {
    // Kind and fields are taken over directly; InitSlots would add three more slots to a directory
    // table, whose count already includes them.
    table->m_nKind = source.m_nKind;
    table->SetFieldCount(source.m_nFieldCount);
    table->m_nChunkSize = std::max(chunkSize, 50);
    table->m_nStartSize = startSize < 1 ? table->m_nChunkSize : startSize;
    table->m_fields = source.m_fields;
    for (STableField& field : table->m_fields)
      if (!field.IsDefined()) field.Reset();
    int32_t first = 0;
    // TakeBlock takes its row count from the block, so spare rows must not be there: 3 rows in a
    // block of 8 would come out as 8 rows. The equal counts also mean that the rows are all
    // selected, in their old order.
    if (table->IsParameter() && count >= 2 && count == source.m_nRows && count == source.BlockRows()) {
      table->TakeBlock(source.m_block);  // every row and no spare room: the copy shares the values
      // Follows TakeBlock, which sets every tag to false.
      table->m_tags = source.m_tags;
      table->m_nTagged = source.m_nTagged;
    } else if (!rows.empty()) {
      if (!table->AppendRows(first, count)) return nullptr;  // a copy without its rows is none
      const size_t fields = static_cast<size_t>(source.m_nFieldCount);
      if (table->IsParameter()) {
        for (int32_t f = 0; f < source.m_nFieldCount; ++f) {
          const double* from = source.Column(f);
          double* target = table->WritableColumn(f);
          for (int32_t k = 0; k < count; ++k) target[k] = from[rows[static_cast<size_t>(k)]];
        }
      }
      // AppendRows left the new rows untagged and m_nTagged at 0, so tags and count are built up
      // together here.
      for (int32_t k = 0; k < count; ++k) {
        const int32_t row = rows[static_cast<size_t>(k)];
        const bool tag = source.m_tags[static_cast<size_t>(row)];
        table->m_tags[static_cast<size_t>(k)] = tag;
        if (!table->IsParameter()) std::copy(source.Cells(row), source.Cells(row) + fields, table->Cells(k));
        if (tag) ++table->m_nTagged;
      }
    }
  }
  table->CopySettingsFrom(source);
  return table;
}

// Hands a matrix on to CShellTableFromMatrix. Any other value gives a plain table whose single
// field is named the bare prefix, with one row for a string and no row when there is none;
// transpose has no effect on it.
std::unique_ptr<CShellTable> CShellTable::CShellTableFromData(CShell* shell, const CShellData& value, bool transpose,
                                                              const std::wstring& prefix, int32_t startSize,
                                                              int32_t chunkSize) {
  if (const CNumMatrix* matrix = value.GetNumMatrix())
    return CShellTableFromMatrix(shell, *matrix, transpose, prefix, startSize, chunkSize);
  auto table = std::make_unique<CShellTable>(shell, 1, 0, startSize, chunkSize);
  table->m_fields[0].m_strName = prefix;
  if (const std::wstring* text = value.GetString()) {
    int32_t row = 0;
    if (!table->AppendRows(row, 1)) return nullptr;  // a table without the text is none of it
    // A STRING field takes any text.
    (void)table->SetCellText(row, 0, *text, nullptr);
  }
  return table;
}

std::unique_ptr<CShellTable> CShellTable::CShellTableFromMatrix(CShell* shell, const CNumMatrix& matrix, bool transpose,
                                                                const std::wstring& prefix, int32_t startSize,
                                                                int32_t chunkSize) {
  std::unique_ptr<CShellTable> table(new CShellTable(shell));
  if (!table->InitFromMatrix(matrix, transpose, prefix, startSize, chunkSize)) return nullptr;
  return table;
}

bool CShellTable::InitFromMatrix(const CNumMatrix& matrix, bool transpose, const std::wstring& prefix,
                                 int32_t startSize, int32_t chunkSize) {
  // Three cases follow: a whole matrix gives its own shape, a scalar one row of one field, and
  // anything else one field without rows.
  const bool whole = matrix.IsValid() && !matrix.IsScalar();
  const int32_t rows = whole ? (transpose ? matrix.GetColumns() : matrix.GetRows()) : (matrix.IsScalar() ? 1 : 0);
  const int32_t fields = whole ? (transpose ? matrix.GetRows() : matrix.GetColumns()) : 1;
  if (startSize <= 0) startSize = matrix.GetRows();
  // Checked before InitSlots, which makes all the fields at once.
  if (!HoldsFields(fields)) return false;
  InitSlots(fields, kParameter | kExtended, startSize, chunkSize);
  if (whole) {
    if (!DefineNumberedFields(prefix)) return false;
  } else {
    // A single value's field takes the prefix without a number.
    DefineField(false, nullptr, 0, kFieldNum, prefix, 0, 0);
  }
  if (rows < 1) return true;
  if (!transpose && rows >= 2) {
    // The table takes the matrix's columns as its own: nothing is copied, and
    // reading the table back as a matrix gives the same columns.
    TakeBlock(matrix);
    return true;
  }
  // Reached by turned matrices and by a single row. A block has two or more rows, so a single row
  // cannot be taken over as it is and goes through AppendRows, which makes the room.
  int32_t first = 0;
  if (!AppendRows(first, rows)) return false;
  for (int32_t f = 0; f < fields; ++f) {
    double* target = WritableColumn(f);
    for (int32_t r = 0; r < rows; ++r) target[r] = transpose ? matrix.GetAt(f, r) : matrix.GetAt(r, f);
  }
  return true;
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

// Returns all flags as they were, including those outside the mask, and then clears the masked
// ones; a mask of 0 clears everything. With flags 5, mask 4 returns 5 and leaves 1.
uint32_t CShellTable::GetAndClearChangeFlags(uint32_t mask) {
  Guard lock(m_cs);
  const uint32_t flags = m_nChange;
  m_nChange &= mask ? ~mask : 0;
  return flags;
}

// Parameter tables count 8 bytes for each value and 16 more per row: 3 fields and 100 rows give
// 4,000. A plain table has no figure and returns -1. For the rest, allocated affects only the 16
// per row, since cell contents are added up for the rows present.
int CShellTable::GetMemorySize(bool allocated) const {
  Guard lock(m_cs);
  const int64_t n = allocated ? m_nCapacity : static_cast<int64_t>(m_nRows);
  if (IsParameter()) return static_cast<int>(std::min<int64_t>((m_nFieldCount + 2) * n * 8, INT32_MAX));
  if (!IsExtended()) return -1;
  int64_t size = 16 * n;
  for (int32_t r = 0; r < m_nRows; ++r)
    for (int32_t f = 0; f < m_nFieldCount; ++f) {
      const STableCell& cell = Cells(r)[f];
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
  return m_bRanged ? m_nTagged : m_nRows;
}

int32_t CShellTable::GetRowCount() const {
  Guard lock(m_cs);
  return m_nRows;
}

int32_t CShellTable::GetTaggedCount() const {
  Guard lock(m_cs);
  return m_nTagged;
}

// Start with a negative row and pass the result back in to walk the view. After the last entry it
// returns false, with row no longer naming a row.
bool CShellTable::NextEntry(int32_t& row) const {
  Guard lock(m_cs);
  row = row < 0 ? 0 : row + 1;
  if (m_bRanged)
    while (row < m_nRows && !m_tags[static_cast<size_t>(row)]) ++row;
  return row < m_nRows;
}

// In a ranged view the entry indexes m_tagIndex: with rows 2 and 5 tagged, entry 1 is row 5. When
// it returns false, row is left as it was.
bool CShellTable::EntryToRow(int32_t& row, int32_t entry) const {
  Guard lock(m_cs);
  if (entry < 0) return false;
  if (m_bRanged) {
    if (entry >= static_cast<int32_t>(m_tagIndex.size())) return false;
    row = m_tagIndex[static_cast<size_t>(entry)];
    return true;
  }
  if (entry >= m_nRows) return false;
  row = entry;
  return true;
}

int32_t CShellTable::EntryRow(int32_t entry) const {
  int32_t row = 0;
  return EntryToRow(row, entry) ? row : -1;
}

bool CShellTable::IsRowReachable(int32_t row) const {
  Guard lock(m_cs);
  return IsReachable(row);
}

// The lock covers only the lookup. The pointer leads into m_fields and holds only as long as that
// vector's elements stay in place.
const STableField* CShellTable::GetField(int32_t slot) const {
  Guard lock(m_cs);
  return IsDefinedSlot(slot) ? &m_fields[static_cast<size_t>(slot)] : nullptr;
}

// Without visibleOnly this counts slots, undefined ones included; with it, only fields that are
// both defined and visible.
int CShellTable::GetFieldCount(bool visibleOnly) const {
  if (!visibleOnly) return m_nFieldCount;
  Guard lock(m_cs);
  return static_cast<int>(std::count_if(m_fields.begin(), m_fields.end(),
                                        [](const STableField& f) { return f.IsDefined() && f.m_bVisible; }));
}

// An undefined slot makes the answer false; a count of 0 makes it true.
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

// Rows and capacity as the first AppendRows of so many rows leaves them.
void CShellTable::TakeBlock(const CNumMatrix& block) {
  // Requires an empty table: the row count and the tags are replaced, but m_nTagged is not reset.
  m_block = block;
  m_nRows = block.GetRows();
  m_nCapacity = std::max(m_nStartSize, m_nRows);
  m_tags.assign(static_cast<size_t>(m_nRows), false);
  m_nChange |= kChangedData;
}

// The value columns grow geometrically underneath the table's own capacity,
// so that appending rows one by one stays linear; new rows read 0.0.
void CShellTable::ResizeBlock(int32_t rows) {
  // Only grows; room left by deleted rows is kept.
  const int32_t room = BlockRows();
  if (rows <= room) return;
  CNumMatrix block;
  // Growth stops at the most rows a matrix of these columns holds.
  const int64_t most = std::max<int64_t>(rows, CNumMatrix::kMaxElements / m_nFieldCount);
  // A full block of 8 rows asked for 9 grows to 16, asked for 40 to 40, and the first single row
  // gets 2. The cap itself is at least the rows asked for, so a request is not cut short.
  const int64_t grown = std::min({std::max<int64_t>({rows, 2 * static_cast<int64_t>(room), 2}), most,
                                  int64_t{INT32_MAX}});
  if (!block.Allocate(static_cast<int32_t>(grown), m_nFieldCount))
    throw std::bad_alloc();
  for (int32_t f = 0; f < m_nFieldCount && m_nRows > 0; ++f)
    std::copy_n(Column(f), m_nRows, block.GetColumnPtr(f));
  // Replaced only after the values are copied, so a refused allocation leaves the old columns in
  // place. Rows beyond m_nRows are not filled here; AppendRows clears those it hands out.
  m_block = std::move(block);
}

// On failure the row count and firstRow stay as they were. Capacity starts with m_nStartSize and
// then grows by m_nChunkSize, or by count when that is larger: with start 100 and chunk 50, the
// first row gives 100 slots and the 101st gives 150.
bool CShellTable::AppendRows(int32_t& firstRow, int32_t count) {
  Guard lock(m_cs);
  // A snapshot keeps an origin for each present row, and an appended row would have none.
  if (m_pSnapshot || count < 0) return false;
  const int64_t rowCount = m_nRows;
  if (rowCount + count > INT32_MAX || !HoldsMoreRows(count)) return false;
  const int32_t total = static_cast<int32_t>(rowCount + count);
  // Everything that may run out of memory comes before capacity and row count change.
  try {
    if (IsParameter()) {
      ResizeBlock(total);
    } else {
      GrowCells(total);
    }
    m_tags.resize(static_cast<size_t>(total), false);
  } catch (const std::bad_alloc&) {
    return false;  // chunks made stay as room: their rows are cleared
  }
  // The slots stop at the most rows a table holds, whatever the chunk size.
  if (total > m_nCapacity)
    m_nCapacity = static_cast<int32_t>(std::min<int64_t>(
        int64_t{m_nCapacity} + std::max(m_nCapacity == 0 ? m_nStartSize : m_nChunkSize, count), INT32_MAX));
  if (IsParameter() && count > 0 && BlockRows() >= total) {
    // Rows deleted earlier may have left their values behind.
    for (int32_t f = 0; f < m_nFieldCount; ++f) std::fill_n(WritableColumn(f) + m_nRows, count, 0.0);
  }
  m_nRows = total;
  firstRow = static_cast<int32_t>(rowCount);
  m_nChange |= kChangedData;
  return true;
}

// The first chunk grows by doubling until it is full size, and only then do further chunks come,
// each made whole. With 512 rows per chunk, the 5th row takes the first chunk from 4 to 8 rows; a
// need of 600 makes it 512 and adds a second.
void CShellTable::GrowCells(int32_t rows) {
  const size_t need = static_cast<size_t>(rows);
  const size_t full = size_t{1} << m_nRowShift;
  const size_t fields = static_cast<size_t>(m_nFieldCount);
  const size_t chunks = (need + full - 1) >> m_nRowShift;
  // Reserved ahead so that adding a chunk below does not reallocate the vector. A failure there
  // would lose the array just made for emplace_back, which no unique_ptr owns yet.
  if (chunks > m_cells.capacity()) m_cells.reserve(std::max(chunks, 2 * m_cells.capacity()));
  if (need > m_nFirstChunkRows && m_nFirstChunkRows < full) {
    const size_t grown = std::min(full, std::max({need, 2 * m_nFirstChunkRows, size_t{4}}));
    std::unique_ptr<STableCell[]> first(new STableCell[grown * fields]);
    if (m_cells.empty()) {
      m_cells.push_back(std::move(first));
    } else {
      // Rows move to the larger array before the old one is freed, so pointers from Cells into the
      // first chunk do not outlive a call to GrowCells.
      std::move(m_cells[0].get(), m_cells[0].get() + m_nFirstChunkRows * fields, first.get());
      m_cells[0] = std::move(first);
    }
    m_nFirstChunkRows = grown;
  }
  while (m_cells.size() < chunks) m_cells.emplace_back(new STableCell[full * fields]);
}

bool CShellTable::HoldsMoreRows(int64_t count) const {
  // AppendRows calls this with the lock already held, so the critical section must let its owner
  // enter again.
  Guard lock(m_cs);
  const long long cellBytes = IsParameter() ? sizeof(double) : sizeof(STableCell);
  return CNumMatrix::FitsStorage((m_nRows + count) * m_nFieldCount, cellBytes);
}

std::wstring CShellTable::RowLimitReason(int32_t entry) const {
  const int32_t entries = GetEntryCount();
  // Entries count from 0: with 10 entries, making entry 12 takes 12 - 10 + 1 = 3 more rows.
  if (entry < entries || HoldsMoreRows(static_cast<int64_t>(entry) - entries + 1)) return {};
  return L"entry " + std::to_wstring(entry) + L" would take more rows than a table holds";
}

// Builds the new storage beside the old and then replaces it. A row number may appear in order
// only once, because its cells are moved out. m_nTagged and m_tagIndex are left to the caller.
void CShellTable::ReorderRows(const std::vector<int32_t>& order) {
  const int32_t kept = static_cast<int32_t>(order.size());
  if (IsParameter() && kept > 0) {
    CNumMatrix block;
    // Keeps the present room, and at least the two rows a block must have.
    if (!block.Allocate(std::max(BlockRows(), 2), m_nFieldCount)) throw std::bad_alloc();
    for (int32_t f = 0; f < m_nFieldCount; ++f) {
      const double* from = Column(f);
      double* target = block.GetColumnPtr(f);
      for (int32_t k = 0; k < kept; ++k) target[k] = from[order[static_cast<size_t>(k)]];
    }
    m_block = std::move(block);
  }
  if (!IsParameter()) {
    // Rows move to fresh chunks, so that the room behind the last row is clear.
    CellChunks old;
    old.swap(m_cells);
    const size_t oldFirstRows = std::exchange(m_nFirstChunkRows, 0);
    try {
      GrowCells(kept);
    } catch (...) {
      // GrowCells is the step that may fail, and no cell has moved yet; putting back the chunks
      // and the first chunk's size restores the rows.
      m_cells.swap(old);
      m_nFirstChunkRows = oldFirstRows;
      throw;
    }
    for (int32_t k = 0; k < kept; ++k) {
      STableCell* from = RowIn(old, order[static_cast<size_t>(k)]);
      std::move(from, from + m_nFieldCount, Cells(k));
    }
  }
  std::vector<bool> tags(static_cast<size_t>(kept));
  for (int32_t k = 0; k < kept; ++k) tags[static_cast<size_t>(k)] = m_tags[static_cast<size_t>(order[static_cast<size_t>(k)])];
  m_tags = std::move(tags);
  // Origins travel with their rows so that each present row still knows its number in the
  // snapshot. The size is compared with the old row count, which is why m_nRows changes last.
  if (m_pSnapshot && m_pSnapshot->m_origins.size() == static_cast<size_t>(m_nRows)) {
    std::vector<int32_t> origins(static_cast<size_t>(kept));
    for (int32_t k = 0; k < kept; ++k)
      origins[static_cast<size_t>(k)] = m_pSnapshot->m_origins[static_cast<size_t>(order[static_cast<size_t>(k)])];
    m_pSnapshot->m_origins = std::move(origins);
  }
  m_nRows = kept;
}

// Needs one flag per present row. Flags false, true, false keep rows 0 and 2, and old row 2
// becomes row 1. The caller must rebuild the tag index, whose row numbers are now out of date.
void CShellTable::RemoveRows(const std::vector<bool>& remove) {
  std::vector<int32_t> kept;
  kept.reserve(static_cast<size_t>(m_nRows));
  for (int32_t r = 0; r < m_nRows; ++r) {
    if (!remove[static_cast<size_t>(r)])
      kept.push_back(r);
    else if (m_tags[static_cast<size_t>(r)])
      --m_nTagged;
  }
  ReorderRows(kept);
}

bool CShellTable::DeleteRow(int32_t row) {
  Guard lock(m_cs);
  // In a ranged view an untagged row is not reachable and so cannot be deleted.
  if (m_pSnapshot || !IsReachable(row)) return false;
  std::vector<bool> remove(static_cast<size_t>(m_nRows), false);
  remove[static_cast<size_t>(row)] = true;
  RemoveRows(remove);
  RebuildTagIndex();
  m_nChange |= kChangedData;
  return true;
}

void CShellTable::DropLastRow() {
  Guard lock(m_cs);
  if (m_pSnapshot || m_nRows == 0) return;
  if (m_tags[static_cast<size_t>(m_nRows - 1)]) {
    // The last row comes last in a ranged view's index too.
    --m_nTagged;
    if (!m_tagIndex.empty() && m_tagIndex.back() == m_nRows - 1) m_tagIndex.pop_back();
  }
  if (!IsParameter()) {
    // The room behind the last row stays cleared, as new rows come.
    STableCell* cells = Cells(m_nRows - 1);
    // Destroys and rebuilds the cells where they stand, releasing their text without asking for
    // memory. A parameter table needs no such step, as AppendRows writes 0.0 over old values.
    std::destroy_n(cells, m_nFieldCount);
    std::uninitialized_default_construct_n(cells, m_nFieldCount);
  }
  m_tags.pop_back();
  --m_nRows;
  m_nChange |= kChangedData;
}

void CShellTable::DropRowsFrom(int32_t rowCount) {
  Guard lock(m_cs);
  if (m_pSnapshot || rowCount < 0 || rowCount >= m_nRows) return;
  std::vector<bool> remove(static_cast<size_t>(m_nRows), false);
  // With 10 rows and a rowCount of 7, rows 7, 8 and 9 go.
  std::fill(remove.begin() + rowCount, remove.end(), true);
  RemoveRows(remove);
  RebuildTagIndex();
  m_nChange |= kChangedData;
}

void CShellTable::ModifyAllRows(int operation) {
  Guard lock(m_cs);
  if (operation < 0) {
    if (m_pSnapshot) return;
    // Deleting means the entries of the view: in a ranged view the tagged rows go and the untagged
    // ones stay.
    if (m_bRanged) {
      std::vector<bool> remove(static_cast<size_t>(m_nRows), false);
      for (int32_t r = 0; r < m_nRows; ++r) remove[static_cast<size_t>(r)] = m_tags[static_cast<size_t>(r)];
      RemoveRows(remove);
    } else {
      // Every row goes, freed where it stands: a table whose rows took all
      // the memory there was can still be emptied.
      m_nRows = 0;
    }
    // Also reached when a ranged view had every row tagged. Swapping with empty vectors gives
    // their memory back, which clear would not have to do, and a capacity of 0 makes the next
    // append use m_nStartSize again.
    if (m_nRows == 0) {
      CellChunks().swap(m_cells);
      m_nFirstChunkRows = 0;
      std::vector<bool>().swap(m_tags);
      m_block.Free();
      m_nCapacity = 0;
      m_nTagged = 0;
    }
    m_nChange |= kChangedRows | kChangedData;
  } else if (operation <= 2) {
    // Tagging covers every row, even those outside a ranged view, and is allowed while a snapshot
    // exists, unlike deletion.
    if (operation == 2)
      m_tags.flip();
    else
      m_tags.assign(m_tags.size(), operation == 1);
    m_nTagged = static_cast<int32_t>(std::count(m_tags.begin(), m_tags.end(), true));
    m_nChange |= kChangedRows;
  } else {
    return;
  }
  RebuildTagIndex();
}

// A negative tag changes nothing and only reports whether the row can be reached. In a ranged view
// just the tagged rows can be, so a row can be untagged there but not tagged again.
bool CShellTable::SetRowTag(int32_t row, int tag, int* code) {
  Guard lock(m_cs);
  if (!IsReachable(row)) {
    if (code) *code = rc::kTableIndexOutOfRange;
    return false;
  }
  if (code) *code = 0;
  // This is a vector<bool> reference, not a copy: the assignment to bit below writes into m_tags.
  auto bit = m_tags[static_cast<size_t>(row)];
  if (tag < 0 || bit == (tag > 0)) return true;
  bit = tag > 0;
  m_nTagged += tag > 0 ? 1 : -1;
  RebuildTagIndex();
  m_nChange |= kChangedRows;
  return true;
}

bool CShellTable::IsRowTagged(int32_t row) const {
  Guard lock(m_cs);
  return IsReachable(row) && m_tags[static_cast<size_t>(row)];
}

void CShellTable::SetRanged(int on) {
  Guard lock(m_cs);
  // A negative value keeps the view, but the index is still rebuilt and the change flagged.
  if (on >= 0) m_bRanged = on != 0;
  RebuildTagIndex();
  m_nChange |= kChangedRows;
}

void CShellTable::RebuildTagIndex() {
  Guard lock(m_cs);
  m_tagIndex.clear();
  // In the normal view the index stays empty and m_nTagged is not recounted, so whoever changes
  // tags must adjust the count too; a ranged view counts afresh below.
  if (!m_bRanged) return;
  m_nTagged = 0;
  for (int32_t r = 0; r < m_nRows; ++r)
    if (m_tags[static_cast<size_t>(r)]) {
      m_tagIndex.push_back(r);
      ++m_nTagged;
    }
}

// A whole read of a parameter table in the normal view shares its columns;
// spare rows are dropped first, once, and the compact columns become the
// table's own, so every later read is free.
bool CShellTable::ShareMatrix(CNumMatrix& matrix) const {
  Guard lock(m_cs);
  // A ranged view may skip rows, and a block has at least two, so in these cases the caller has to
  // read the values another way.
  if (!IsParameter() || m_bRanged || m_nRows < 2) return false;
  // Spare rows would show up in the matrix as extra rows: 5 rows in a block of 8 are first copied
  // to a block of 5. The next append then has to make room again.
  if (BlockRows() != m_nRows) {
    CNumMatrix compact;
    if (!compact.Allocate(m_nRows, m_nFieldCount)) return false;
    for (int32_t f = 0; f < m_nFieldCount; ++f) std::copy_n(Column(f), m_nRows, compact.GetColumnPtr(f));
    m_block = std::move(compact);
  }
  return matrix.Copy(m_block);
}
