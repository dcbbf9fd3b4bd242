#include "shell/values/shell_data.h"

#include <algorithm>

void CShellData::Reset() {
  m_nType = TypeEmpty;
  m_strText.clear();
  m_pMatrix.reset();
}

int CShellData::Assign(const CShellData* other) {
  if (other == this) return m_nType;
  Reset();
  if (!other) return m_nType;
  switch (other->m_nType) {
    case TypeString:
      SetString(other->m_strText);
      break;
    case TypeScalar:
    case TypeVector:
    case TypeMatrix:
      if (other->m_pMatrix) SetNumbers(std::make_unique<CNumMatrix>(*other->m_pMatrix), other->m_nType);
      break;
    default:
      break;
  }
  return m_nType;
}

std::unique_ptr<CShellData> CShellData::Clone() const {
  auto copy = std::make_unique<CShellData>(*this);
  if (copy->m_nType == TypeEmpty) copy.reset();
  return copy;
}

int CShellData::SetNumbers(std::unique_ptr<CNumMatrix> matrix, int type) {
  if (matrix && matrix->IsValid()) {
    m_pMatrix = std::move(matrix);
    m_nType = type;
  }
  return m_nType;
}

int CShellData::SetString(const std::wstring& text) {
  Reset();
  m_strText = text;
  m_nType = TypeString;
  return m_nType;
}

int CShellData::SetScalar(double value) {
  Reset();
  return SetNumbers(std::make_unique<CNumMatrix>(value), TypeScalar);
}

int CShellData::SetVector(int count, double value) {
  Reset();
  auto matrix = std::make_unique<CNumMatrix>();
  if (count < 1 || !matrix->CreateFilled(value, count, 1)) return m_nType;
  return SetNumbers(std::move(matrix), TypeVector);
}

int CShellData::SetVectorFrom(int count, const double* values) {
  Reset();
  auto matrix = std::make_unique<CNumMatrix>();
  if (!values || count < 1 || !matrix->Create(count, 1)) return m_nType;
  std::copy_n(values, count, matrix->GetColumnPtr(0));
  return SetNumbers(std::move(matrix), TypeVector);
}

int CShellData::SetMatrix(int columns, int rows, double value) {
  Reset();
  auto matrix = std::make_unique<CNumMatrix>();
  if (columns < 1 || rows < 1 || !matrix->CreateFilled(value, rows, columns)) return m_nType;
  return SetNumbers(std::move(matrix), TypeMatrix);
}

int CShellData::SetMatrixFrom(int columns, int rows, const double* const* columnData) {
  Reset();
  if (columns < 1 || rows < 1 || !columnData) return m_nType;
  for (int c = 0; c < columns; ++c) {
    if (!columnData[c]) return m_nType;
  }
  auto matrix = std::make_unique<CNumMatrix>();
  if (!matrix->Create(rows, columns)) return m_nType;
  if (rows == 1) {
    // A single row is stored as one column: element c is the c-th column's value.
    double* target = matrix->GetColumnPtr(0);
    for (int c = 0; c < columns; ++c) target[c] = columnData[c][0];
  } else {
    for (int c = 0; c < columns; ++c) std::copy_n(columnData[c], rows, matrix->GetColumnPtr(c));
  }
  return SetNumbers(std::move(matrix), TypeMatrix);
}

int CShellData::SetNumMatrix(CNumMatrix* matrix, bool adopt) {
  Reset();
  if (!matrix || !matrix->IsValid()) return m_nType;
  int type = matrix->IsScalar() ? TypeScalar : matrix->IsVector() ? TypeVector : TypeMatrix;
  std::unique_ptr<CNumMatrix> held(adopt ? matrix : new CNumMatrix(*matrix));
  return SetNumbers(std::move(held), type);
}

const std::wstring* CShellData::ReplaceString(const std::wstring* text) {
  if (m_nType != TypeString) return nullptr;
  if (text) SetString(*text);
  return &m_strText;
}

double CShellData::ReplaceScalar(double value) {
  if (m_nType != TypeScalar) return 0.0;
  *m_pMatrix->GetElementPtr(0, 0) = value;
  return value;
}

// A matrix value whose matrix has a single column is one row of elements.
static bool IsSingleRow(int type, const CNumMatrix* matrix) {
  return type == CShellData::TypeMatrix && matrix->GetColumns() == 1 && matrix->GetRows() >= 2;
}

int CShellData::GetRows() const {
  if (m_nType == TypeString) return static_cast<int>(m_strText.size());
  if (m_nType == TypeVector || m_nType == TypeMatrix) return m_pMatrix->GetRows();
  return 0;
}

int CShellData::GetColumns() const {
  if (m_nType == TypeString || m_nType == TypeVector) return 1;
  if (m_nType != TypeMatrix) return 0;
  return IsSingleRow(m_nType, m_pMatrix.get()) ? m_pMatrix->GetRows() : m_pMatrix->GetColumns();
}

const std::wstring* CShellData::GetString() const {
  return m_nType == TypeString ? &m_strText : nullptr;
}

double CShellData::GetScalar() const {
  return m_nType == TypeScalar ? m_pMatrix->GetAt(0, 0) : 0.0;
}

double CShellData::GetElement(int row, int column) const {
  if (m_nType == TypeScalar) return row == 0 && column == 0 ? m_pMatrix->GetAt(0, 0) : 0.0;
  if (m_nType != TypeVector && m_nType != TypeMatrix) return 0.0;
  if (m_pMatrix->GetColumns() == 1 && row == 0 && column >= 1) return m_pMatrix->GetAt(column, 0);
  return m_pMatrix->GetAt(row, column);
}

const double* CShellData::GetColumnData(int column) const {
  if (m_nType == TypeVector) return m_pMatrix->GetColumnPtr(0);
  if (m_nType != TypeMatrix) return nullptr;
  if (IsSingleRow(m_nType, m_pMatrix.get())) {
    return column >= 0 && column < m_pMatrix->GetRows() ? m_pMatrix->GetColumnPtr(0) + column : nullptr;
  }
  return column >= 0 && column < m_pMatrix->GetColumns() ? m_pMatrix->GetColumnPtr(column) : nullptr;
}

const double* const* CShellData::GetMatrixColumns() const {
  if (m_nType != TypeMatrix) return nullptr;
  if (m_pMatrix->GetColumns() >= 2) return m_pMatrix->GetColumnArray();
  m_pSingleColumn = m_pMatrix->GetColumnPtr(0);
  return &m_pSingleColumn;
}

const CNumMatrix* CShellData::GetNumMatrix() const { return m_pMatrix.get(); }

CNumMatrix* CShellData::GetNumMatrix() { return m_pMatrix.get(); }
