#include "spu/output_write.h"

void WriteScalar(CShellData& value, double v) {
  if (value.GetType() != CShellData::TypeScalar) value.SetScalar(v);
  else value.ReplaceScalar(v);
}

double* WriteVector(CShellData& value, int n) {
  if (n < 1) {
    value.Reset();
    return nullptr;
  }
  if (value.GetType() != CShellData::TypeVector || value.GetRows() != n) value.SetVector(n, 0.0);
  CNumMatrix* pMatrix = value.GetNumMatrix();
  return pMatrix ? pMatrix->GetColumnPtr(0) : nullptr;
}

bool WriteMatrix(CShellData& value, int rows, int columns) {
  const CNumMatrix* pMatrix = value.GetNumMatrix();
  if (value.GetType() == CShellData::TypeMatrix && pMatrix->GetRows() == rows && pMatrix->GetColumns() == columns)
    return true;
  return value.SetMatrix(columns, rows, 0.0) == CShellData::TypeMatrix;
}

double* WriteColumn(CShellData& value, int column) {
  CNumMatrix* pMatrix = value.GetNumMatrix();
  if (!pMatrix || column < 0 || column >= pMatrix->GetColumns()) return nullptr;
  return pMatrix->GetColumnPtr(column);
}

void WriteText(CShellData& value, std::wstring_view text) {
  if (const std::wstring* pText = value.GetString(); pText && *pText == text) return;
  value.SetString(std::wstring(text));
}
