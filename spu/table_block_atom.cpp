#include "spu/table_block_atom.h"

#include "spu/atom_values.h"
#include "spu/output_write.h"

bool TableBlockAtom::Setup() {
  if (IsTrial()) return true;
  if (!m_table.Take(*this, Value(m_ports.m_table))) return Fail(L"TABLE names no extended TABLE item");
  m_nMode = Word(m_ports.m_mode);
  const int32_t nFields = m_table->GetFieldCount(false);
  m_nC = Integer(m_ports.m_c);
  m_nNC = IntegerOr(m_ports.m_nc, nFields - m_nC);
  if (m_nNC < 1 || m_nNC > nFields - m_nC) return Fail(L"C and NC name no fields of TABLE");
  if ((m_nMode == kNumber || m_nMode == kVector) && static_cast<size_t>(m_nNC) > m_ports.m_outputs.size())
    return Fail(m_ports.m_pTooManyFields);
  if (!m_table->AreFieldsNumeric(m_nC, m_nNC)) return Fail(L"the fields C to C+NC-1 are not all numeric");
  const int32_t nEntries = m_table->GetEntryCount();
  m_nR = Integer(m_ports.m_r);
  m_nNR = IntegerOr(m_ports.m_nr, nEntries - m_nR);
  if (m_nNR < 1 || m_nNR > nEntries - m_nR) return Fail(L"R and NR name no rows of TABLE");
  if (!ShapeOutputs()) return Fail(L"the outputs cannot be shaped");
  return true;
}

bool TableBlockAtom::ShapeOutputs() {
  const std::span<const OutputId> x = m_ports.m_outputs;
  switch (m_nMode) {
    case kNumber:
      for (int32_t k = 0; k < m_nNC; ++k) ShapeScalar(x[static_cast<size_t>(k)]);
      return true;
    case kVector:
      for (int32_t k = 0; k < m_nNC; ++k)
        if (ShapeVector(x[static_cast<size_t>(k)], m_nNR).empty()) return false;
      return true;
    case kArray:
      return ShapeMatrix(x[0], m_nNR, m_nNC);
    case kTArray:
      return ShapeMatrix(x[0], m_nNC, m_nNR);
    case kRows:
      return !ShapeVector(x[0], m_nNC).empty();
    default:
      return !ShapeVector(x[0], m_nNR).empty();
  }
}

bool TableBlockAtom::Compute() {
  bool bRead = false;
  {
    CTableLock lock(*m_table, *GetOwner());
    bRead = ReadCells(*m_table);
  }
  if (!bRead) return Fail(m_ports.m_pReadFailed);
  return true;
}

bool TableBlockAtom::ReadCells(const CShellTable& table) {
  const std::span<const OutputId> x = m_ports.m_outputs;
  // Successive cycles read successive rows (or fields), until the table ends.
  const int32_t n = GetOwner()->GetRunCount(false);
  bool bRead = true;
  auto cell = [&](int32_t row, int32_t field, double* pValue) {
    return bRead = bRead && table.GetCellNumber(row, field, pValue);
  };
  switch (m_nMode) {
    case kNumber:
      for (int32_t k = 0; k < m_nNC && bRead; ++k) {
        double v = 0.0;
        if (cell(m_nR + n, m_nC + k, &v)) WriteScalar(Out(x[static_cast<size_t>(k)]), v);
      }
      break;
    case kVector:
      for (int32_t k = 0; k < m_nNC && bRead; ++k) {
        double* p = ElementsOf(Out(x[static_cast<size_t>(k)])).data();
        for (int32_t j = 0; j < m_nNR && cell(m_nR + j, m_nC + k, p + j);) ++j;
      }
      break;
    case kArray:
      for (int32_t k = 0; k < m_nNC && bRead; ++k) {
        double* p = WriteColumn(Out(x[0]), k);
        for (int32_t j = 0; j < m_nNR && cell(m_nR + j, m_nC + k, p + j);) ++j;
      }
      break;
    case kTArray:
      for (int32_t j = 0; j < m_nNR && bRead; ++j) {
        double* p = WriteColumn(Out(x[0]), j);
        for (int32_t k = 0; k < m_nNC && cell(m_nR + j, m_nC + k, p + k);) ++k;
      }
      break;
    case kRows: {
      double* p = ElementsOf(Out(x[0])).data();
      for (int32_t k = 0; k < m_nNC && cell(m_nR + n, m_nC + k, p + k);) ++k;
      break;
    }
    default: {
      double* p = ElementsOf(Out(x[0])).data();
      for (int32_t j = 0; j < m_nNR && cell(m_nR + j, m_nC + n, p + j);) ++j;
      break;
    }
  }
  return bRead;
}
