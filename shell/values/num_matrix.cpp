#include "shell/values/num_matrix.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

thread_local unsigned t_nAllocationFailures = 0;

bool AllocationFailed() {
  ++t_nAllocationFailures;
  return false;
}

}  // namespace

unsigned CNumMatrix::AllocationFailures() { return t_nAllocationFailures; }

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
  m_pData = std::move(other.m_pData);
  m_ppColumns = std::move(other.m_ppColumns);
  m_nRows = std::exchange(other.m_nRows, 0);
  m_nColumns = std::exchange(other.m_nColumns, 0);
  return *this;
}

bool CNumMatrix::Create(int rows, int columns) {
  if (rows == 1 && columns >= 2) std::swap(rows, columns);  // no row vectors
  if (rows >= 2 && rows == m_nRows && columns == m_nColumns) {
    // The same shape keeps its storage: a value rewritten every cycle allocates nothing.
    SetAll(0.0);
    return true;
  }
  Free();
  if (rows == 1 && columns == 1) {
    m_nRows = m_nColumns = 1;
    return true;
  }
  if (rows < 2 || columns < 1) return false;
  if (static_cast<long long>(rows) * columns > kMaxElements) return AllocationFailed();

  std::unique_ptr<double[]> data(new (std::nothrow) double[static_cast<size_t>(rows) * columns]());
  if (!data) return AllocationFailed();
  if (columns >= 2) {
    std::unique_ptr<double*[]> starts(new (std::nothrow) double*[columns]);
    if (!starts) return AllocationFailed();
    for (int c = 0; c < columns; ++c) starts[c] = data.get() + static_cast<size_t>(c) * rows;
    m_ppColumns = std::move(starts);
  }
  m_pData = std::move(data);
  m_nRows = rows;
  m_nColumns = columns;
  return true;
}

bool CNumMatrix::CreateFilled(double value, int rows, int columns) {
  if (!Create(rows, columns)) return false;
  SetAll(value);
  return true;
}

void CNumMatrix::SetAll(double value) {
  if (IsValid()) std::fill_n(Data(), GetElementCount(), value);
}

void CNumMatrix::Free() {
  m_ppColumns.reset();
  m_pData.reset();
  m_nRows = m_nColumns = 0;
}

bool CNumMatrix::Copy(const CNumMatrix& other) {
  if (&other == this) return IsValid();
  if (!other.IsValid()) {
    Free();
    return false;
  }
  if (!Create(other.m_nRows, other.m_nColumns)) return false;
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
    m_dValue = values[0];
    m_nRows = m_nColumns = 1;
  } else {
    m_pData = std::move(values);
    m_nRows = count;
    m_nColumns = 1;
  }
  return true;
}

double CNumMatrix::GetAt(int row, int column) const {
  if (row < 0 || row >= m_nRows || column < 0 || column >= m_nColumns) return 0.0;
  return *GetElementPtr(row, column);
}

double* CNumMatrix::GetElementPtr(int row, int column) {
  return const_cast<double*>(std::as_const(*this).GetElementPtr(row, column));
}

const double* CNumMatrix::GetElementPtr(int row, int column) const {
  if (m_nRows == 1) return &m_dValue;
  if (m_nColumns == 1) return m_pData.get() + row;
  return m_ppColumns[column] + row;
}

double* CNumMatrix::GetColumnPtr(int column) {
  return const_cast<double*>(std::as_const(*this).GetColumnPtr(column));
}

const double* CNumMatrix::GetColumnPtr(int column) const {
  if (m_nRows == 1) return &m_dValue;
  if (m_nColumns == 1) return m_pData.get();
  return m_ppColumns[column];
}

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
