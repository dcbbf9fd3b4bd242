/*
 * Keeps a numeric value either as one inline double or as a reference to a block of columns, and
 * manages its shape, storage and element addresses. The row count selects the form: 1 means the
 * inline element, 2 or more the block, 0 nothing. Create, CreateFilled and CopyElements get their
 * storage through Allocate, while Copy only takes a reference. Non-const accessors separate a
 * shared block before they hand out an address to write to.
 */
#include "shell/values/num_matrix.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

// Counted per thread, so that two readings around a call are not disturbed by failures elsewhere.
thread_local unsigned t_nAllocationFailures = 0;

bool AllocationFailed() {
  ++t_nAllocationFailures;
  return false;
}

}  // namespace

unsigned CNumMatrix::AllocationFailures() { return t_nAllocationFailures; }

void CNumMatrix::ThrowIfAllocationFailedSince(unsigned before) {
  if (t_nAllocationFailures != before) throw std::bad_alloc();
}

// Dividing the limit, instead of multiplying count, keeps a huge count from overflowing. Of 8
// bytes each, 2^31 / 8 = 268435456 things fit; of 4 bytes, twice as many. bytesEach must not be 0.
bool CNumMatrix::FitsStorage(long long count, long long bytesEach) {
  return count <= kMaxElements * static_cast<long long>(sizeof(double)) / bytesEach || AllocationFailed();
}

CNumMatrix::CNumMatrix(int rows, int columns) { Create(rows, columns); }

CNumMatrix::CNumMatrix(double value) { CreateFilled(value, 1, 1); }

CNumMatrix::CNumMatrix(const CNumMatrix& other) { Copy(other); }

CNumMatrix::CNumMatrix(CNumMatrix&& other) noexcept { *this = std::move(other); }

CNumMatrix& CNumMatrix::operator=(const CNumMatrix& other) {
  if (this != &other) Copy(other);
  return *this;
}

CNumMatrix& CNumMatrix::operator=(CNumMatrix&& other) noexcept {
  if (this == &other) return *this;
  m_dValue = other.m_dValue;
  m_data = std::move(other.m_data);
  // Both counts go to 0 so that a moved-from scalar is empty too; its element is inline and moving
  // the block alone would leave it valid.
  m_nRows = std::exchange(other.m_nRows, 0);
  m_nColumns = std::exchange(other.m_nColumns, 0);
  return *this;
}

bool CNumMatrix::Create(int rows, int columns) {
  if (!Allocate(rows, columns)) return false;
  SetAll(0.0);
  return true;
}

bool CNumMatrix::Allocate(int rows, int columns) {
  if (rows == 1 && columns >= 2) std::swap(rows, columns);  // no row vectors
  // The same shape keeps storage that nobody else holds: a value rewritten
  // every cycle allocates nothing.
  if (rows >= 2 && rows == m_nRows && columns == m_nColumns && m_data.IsSole()) return true;
  // The old content goes first, so the failures below leave the matrix empty and the counts are
  // set only once storage exists.
  Free();
  if (rows == 1 && columns == 1) {
    m_nRows = m_nColumns = 1;
    return true;
  }
  if (rows < 2 || columns < 1) return false;
  // The product is formed in 64 bits: 65536 x 65536 is 2^32, too large for an int.
  if (!FitsStorage(static_cast<long long>(rows) * columns)) return false;
  if (!m_data.Allocate(static_cast<size_t>(rows), static_cast<size_t>(columns))) return AllocationFailed();
  m_nRows = rows;
  m_nColumns = columns;
  return true;
}

bool CNumMatrix::CreateFilled(double value, int rows, int columns) {
  if (!Allocate(rows, columns)) return false;
  SetAll(value);
  return true;
}

void CNumMatrix::SetAll(double value) {
  if (IsValid()) std::fill_n(Data(), GetElementCount(), value);
}

void CNumMatrix::Free() {
  m_data.Reset();
  m_nRows = m_nColumns = 0;
}

double* CNumMatrix::Data() {
  if (m_nRows == 1) return &m_dValue;
  m_data.MakeSole();
  return m_data.Data();
}

bool CNumMatrix::Copy(const CNumMatrix& other) {
  if (&other == this) return IsValid();
  if (!other.IsValid()) {
    Free();
    return false;
  }
  m_dValue = other.m_dValue;
  m_data = other.m_data;
  m_nRows = other.m_nRows;
  m_nColumns = other.m_nColumns;
  return true;
}

bool CNumMatrix::CopyElements(const CNumMatrix& other) {
  if (&other == this) return IsValid();
  if (!other.IsValid()) {
    Free();
    return false;
  }
  // When both share one block, Allocate finds it not sole and gets a new one; the other's
  // reference keeps the source alive for the copy.
  if (!Allocate(other.m_nRows, other.m_nColumns)) return false;
  std::copy_n(other.Data(), GetElementCount(), Data());
  return true;
}

bool CNumMatrix::Adopt(std::unique_ptr<CNumMatrix> other) {
  Free();
  if (other && other->IsValid()) *this = std::move(*other);
  return IsValid();
}

bool CNumMatrix::AdoptArray(std::unique_ptr<double[]> values, int count) {
  Free();
  if (!values || count < 1) return false;
  if (count == 1) {
    // One value goes inline, because a matrix of one row is read from m_dValue; the array is freed
    // on return.
    m_dValue = values[0];
    m_nRows = m_nColumns = 1;
  } else {
    if (!m_data.AdoptColumn(std::move(values), static_cast<size_t>(count))) return AllocationFailed();
    m_nRows = count;
    m_nColumns = 1;
  }
  return true;
}

double CNumMatrix::GetAt(int row, int column) const {
  if (row < 0 || row >= m_nRows || column < 0 || column >= m_nColumns) return 0.0;
  return *GetElementPtr(row, column);
}

// Separation comes first because it may move the elements; an address taken before it would point
// into the block others still read.
double* CNumMatrix::GetElementPtr(int row, int column) {
  if (m_nRows > 1) m_data.MakeSole();
  return const_cast<double*>(std::as_const(*this).GetElementPtr(row, column));
}

const double* CNumMatrix::GetElementPtr(int row, int column) const {
  if (m_nRows == 1) return &m_dValue;
  if (m_nColumns == 1) return m_data.Data() + row;
  // In a 2 x 3 matrix, row 1 of column 2 lies at 2 * 2 + 1 = 5.
  return m_data.Data() + static_cast<size_t>(column) * m_nRows + row;
}

double* CNumMatrix::GetColumnPtr(int column) {
  if (m_nRows > 1) m_data.MakeSole();
  return const_cast<double*>(std::as_const(*this).GetColumnPtr(column));
}

const double* CNumMatrix::GetColumnPtr(int column) const {
  if (m_nRows == 1) return &m_dValue;
  if (m_nColumns == 1) return m_data.Data();
  return m_data.Data() + static_cast<size_t>(column) * m_nRows;
}

// The elements of a row lie m_nRows apart, so they are gathered one by one into a buffer with room
// for all columns. A bad row leaves the buffer unwritten but still returns it.
double* CNumMatrix::GetRow(int row, double* values) const {
  if (values && row >= 0 && row < m_nRows) {
    for (int c = 0; c < m_nColumns; ++c) values[c] = *GetElementPtr(row, c);
  }
  return values;
}

double* CNumMatrix::GetColumn(int column, double* values) const {
  if (values && column >= 0 && column < m_nColumns) std::copy_n(GetColumnPtr(column), m_nRows, values);
  return values;
}

double* CNumMatrix::NextElement(int& k) {
  if (k < 0 || k >= GetElementCount()) return nullptr;
  return Data() + k++;
}
