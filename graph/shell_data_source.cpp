/*
 * Presents a shell value to data sets as typed columns of samples; Column takes its bound from
 * Columns, which in turn relies on GetKind.
 */
#include "graph/shell_data_source.h"

CSampleSource::Kind CShellDataSource::GetKind() const {
  switch (m_pValue ? m_pValue->GetType() : CShellData::TypeEmpty) {
    case CShellData::TypeString: return kString;
    case CShellData::TypeScalar: return kScalar;
    case CShellData::TypeVector: return kVector;
    case CShellData::TypeMatrix: return kMatrix;
    default: return kEmpty;
  }
}

int CShellDataSource::Columns() const {
  const Kind kind = GetKind();
  return kind == kVector || kind == kMatrix ? m_pValue->GetColumns() : 0;
}

std::span<const double> CShellDataSource::Column(int c) const {
  // Columns is 0 without a value and for strings and scalars, so m_pValue is not null past this
  // line.
  if (c < 0 || c >= Columns()) return {};
  const double* pData = m_pValue->GetColumnData(c);
  const int nRows = m_pValue->GetRows();
  return pData && nRows > 0 ? std::span<const double>(pData, static_cast<size_t>(nRows)) : std::span<const double>();
}
