/*
 * Implements a value that shares its content with its copies and parts from them on writing.
 * Setters mark the value empty, fill a block obtained through WritableBlock and set the type last,
 * so one that fails half way leaves an empty value. Accessors that change content in place go
 * through OwnBlock, which carries the old content over. Readers go by the type code, because a
 * block may still hold a matrix or text from an earlier type.
 */
#include "shell/values/shell_data.h"

#include <algorithm>

// Assigning an empty value only clears the type and keeps the blocks for reuse; this lets go of
// both, so the next write has to allocate.
void CShellData::Reset() {
  m_nType = TypeEmpty;
  m_block = BlockRef();
  m_spare = BlockRef();
}

int CShellData::Assign(const CShellData* other) {
  if (other == this) return m_nType;
  if (!other || other->m_nType == TypeEmpty) {
    m_nType = TypeEmpty;
    return m_nType;
  }
  m_block = other->m_block;
  m_nType = other->m_nType;
  return m_nType;
}

std::unique_ptr<CShellData> CShellData::Clone() const {
  if (m_nType == TypeEmpty) return nullptr;
  return std::make_unique<CShellData>(*this);
}

// With block A shared and no spare, A becomes the spare and a new block B is written; once A's
// readers are gone and B is shared, the swap brings A back. If the spare is still read too, only
// this value's reference to it is dropped. An empty reference counts as not sole, so a first write
// also ends in New.
CShellData::Block& CShellData::WritableBlock() {
  if (!m_block.IsSole()) {
    if (m_spare.IsSole()) {
      swap(m_block, m_spare);
    } else {
      m_spare = std::move(m_block);
      m_block = BlockRef::New();
    }
  }
  return *m_block.operator->();
}

CShellData::Block& CShellData::OwnBlock() {
  if (m_block.IsSole()) return *m_block.operator->();
  // This reference keeps the old content alive while WritableBlock rearranges m_block and m_spare.
  BlockRef current = m_block;
  Block& own = WritableBlock();
  if (HasNumbers()) {
    if (!own.m_pMatrix) own.m_pMatrix = std::make_unique<CNumMatrix>();
    own.m_pMatrix->CopyElements(*current->m_pMatrix);
  } else if (m_nType == TypeString) {
    own.m_strText = current->m_strText;
  }
  return own;
}

CNumMatrix& CShellData::WritableMatrix() {
  m_nType = TypeEmpty;
  Block& block = WritableBlock();
  if (!block.m_pMatrix) block.m_pMatrix = std::make_unique<CNumMatrix>();
  return *block.m_pMatrix;
}

int CShellData::SetNumbers(int type) {
  m_nType = m_block->m_pMatrix->IsValid() ? type : TypeEmpty;
  return m_nType;
}

int CShellData::SetString(const std::wstring& text) {
  m_nType = TypeEmpty;
  WritableBlock().m_strText = text;
  m_nType = TypeString;
  return m_nType;
}

int CShellData::SetScalar(double value) {
  WritableMatrix().CreateFilled(value, 1, 1);
  return SetNumbers(TypeScalar);
}

int CShellData::SetVector(int count, double value) {
  if (count < 1) return m_nType = TypeEmpty;
  WritableMatrix().CreateFilled(value, count, 1);
  return SetNumbers(TypeVector);
}

int CShellData::SetVectorFrom(int count, const double* values) {
  if (!values || count < 1) return m_nType = TypeEmpty;
  CNumMatrix& matrix = WritableMatrix();
  if (!matrix.Allocate(count, 1)) return m_nType;
  std::copy_n(values, count, matrix.GetColumnPtr(0));
  return SetNumbers(TypeVector);
}

int CShellData::SetMatrix(int columns, int rows, double value) {
  if (columns < 1 || rows < 1) return m_nType = TypeEmpty;
  WritableMatrix().CreateFilled(value, rows, columns);
  return SetNumbers(TypeMatrix);
}

int CShellData::SetMatrixFrom(int columns, int rows, const double* const* columnData) {
  if (columns < 1 || rows < 1 || !columnData) return m_nType = TypeEmpty;
  for (int c = 0; c < columns; ++c) {
    if (!columnData[c]) return m_nType = TypeEmpty;
  }
  CNumMatrix& matrix = WritableMatrix();
  if (!matrix.Allocate(rows, columns)) return m_nType;
  if (rows == 1) {
    // A single row is stored as one column: element c is the c-th column's value.
    double* target = matrix.GetColumnPtr(0);
    for (int c = 0; c < columns; ++c) target[c] = columnData[c][0];
  } else {
    for (int c = 0; c < columns; ++c) std::copy_n(columnData[c], rows, matrix.GetColumnPtr(c));
  }
  return SetNumbers(TypeMatrix);
}

int CShellData::SetNumMatrix(CNumMatrix* matrix, bool adopt) {
  if (!matrix || !matrix->IsValid()) return m_nType = TypeEmpty;
  int type = matrix->IsScalar() ? TypeScalar : matrix->IsVector() ? TypeVector : TypeMatrix;
  if (adopt) {
    m_nType = TypeEmpty;
    // The block's previous matrix is deleted here, and from now on the caller must not delete the
    // adopted one.
    WritableBlock().m_pMatrix.reset(matrix);
  } else {
    WritableMatrix().CopyElements(*matrix);
  }
  return SetNumbers(type);
}

// The pointer returned leads into the block, so it is good only until the value is next written or
// reset.
const std::wstring* CShellData::ReplaceString(const std::wstring* text) {
  if (m_nType != TypeString) return nullptr;
  if (text) SetString(*text);
  return GetString();
}

double CShellData::ReplaceScalar(double value) {
  if (m_nType != TypeScalar) return 0.0;
  *OwnBlock().m_pMatrix->GetElementPtr(0, 0) = value;
  return value;
}

// A matrix value whose matrix has a single column is one row of elements.
static bool IsSingleRow(int type, const CNumMatrix* matrix) {
  return type == CShellData::TypeMatrix && matrix->GetColumns() == 1 && matrix->GetRows() >= 2;
}

// For a one-row matrix this is the stored length: SetMatrix(3, 1, v) gives 3 here as well as from
// GetColumns.
int CShellData::GetRows() const {
  if (m_nType == TypeString) return static_cast<int>(m_block->m_strText.size());
  if (m_nType == TypeVector || m_nType == TypeMatrix) return m_block->m_pMatrix->GetRows();
  return 0;
}

int CShellData::GetColumns() const {
  if (m_nType == TypeString || m_nType == TypeVector) return 1;
  if (m_nType != TypeMatrix) return 0;
  const CNumMatrix* matrix = GetNumMatrix();
  return IsSingleRow(m_nType, matrix) ? matrix->GetRows() : matrix->GetColumns();
}

const std::wstring* CShellData::GetString() const {
  return m_nType == TypeString ? &m_block->m_strText : nullptr;
}

double CShellData::GetScalar() const {
  return m_nType == TypeScalar ? GetNumMatrix()->GetAt(0, 0) : 0.0;
}

double CShellData::GetElement(int row, int column) const {
  const CNumMatrix* matrix = GetNumMatrix();
  if (m_nType == TypeScalar) return row == 0 && column == 0 ? matrix->GetAt(0, 0) : 0.0;
  if (m_nType != TypeVector && m_nType != TypeMatrix) return 0.0;
  // A single column also answers as a row, for vectors as well as one-row matrices: (0, 2) reads
  // the stored element (2, 0).
  if (matrix->GetColumns() == 1 && row == 0 && column >= 1) return matrix->GetAt(column, 0);
  return matrix->GetAt(row, column);
}

const double* CShellData::GetColumnData(int column) const {
  const CNumMatrix* matrix = GetNumMatrix();
  if (m_nType == TypeVector) return matrix->GetColumnPtr(0);
  if (m_nType != TypeMatrix) return nullptr;
  if (IsSingleRow(m_nType, matrix)) {
    // Column 1 of the row {1, 2, 3} points at the 2, and just that one element belongs to the
    // column.
    return column >= 0 && column < matrix->GetRows() ? matrix->GetColumnPtr(0) + column : nullptr;
  }
  return column >= 0 && column < matrix->GetColumns() ? matrix->GetColumnPtr(column) : nullptr;
}

double* CShellData::GetColumnData(int column) {
  // A refused column is ruled out before OwnBlock, so it causes no copy.
  if (!std::as_const(*this).GetColumnData(column)) return nullptr;
  // A non-const access makes the elements, which a reader may share, this
  // value's own.
  OwnBlock().m_pMatrix->GetColumnPtr(0);
  // The start is looked up again because taking ownership may have moved the elements to another
  // address.
  return const_cast<double*>(std::as_const(*this).GetColumnData(column));
}

// A one-row matrix yields a single start with the whole row behind it, to be read as [0][k]. The
// array belongs to this value and is refilled by the next call, although the method is const, so
// two threads must not call it on one value at once.
const double* const* CShellData::GetMatrixColumns() const {
  if (m_nType != TypeMatrix) return nullptr;
  const CNumMatrix* matrix = GetNumMatrix();
  std::vector<const double*>& starts = m_columnStarts;
  starts.resize(static_cast<size_t>(std::max(matrix->GetColumns(), 1)));
  for (size_t c = 0; c < starts.size(); ++c) starts[c] = matrix->GetColumnPtr(static_cast<int>(c));
  return starts.data();
}

// Type codes from TypeScalar up have a matrix; an empty or text value gives null even if its block
// still holds an old one.
const CNumMatrix* CShellData::GetNumMatrix() const { return HasNumbers() ? m_block->m_pMatrix.get() : nullptr; }

CNumMatrix* CShellData::GetNumMatrix() { return HasNumbers() ? OwnBlock().m_pMatrix.get() : nullptr; }
