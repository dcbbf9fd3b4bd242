/*
 * Copies a rectangle of a table's numeric cells onto an atom's outputs. Setup takes the share of
 * the table, settles the block's bounds and has ShapeOutputs size the outputs; Compute then takes
 * the table lock and lets ReadCells fill what was shaped. Mode and bounds are set in Setup and
 * only read afterwards, so the cases of ShapeOutputs and ReadCells must stay in step.
 */
#include "spu/table_block_atom.h"

#include <string>

#include "spu/atom_values.h"
#include "spu/output_write.h"

bool TableBlockAtom::Setup() {
  // A trial stops here with no table taken and no output shaped.
  if (IsTrial()) return true;
  if (!m_table.Take(*this, Value(m_ports.m_table))) return Refuse(L"{} names no extended TABLE item", m_ports.m_table);
  m_nMode = Word(m_ports.m_mode);
  const int32_t nFields = m_table->GetFieldCount(false);
  m_nC = Integer(m_ports.m_c);
  // With 5 fields and C = 2 the default is 3 fields, 2 to 4, and NC = 4 is refused. C = 5 leaves a
  // default of 0, which the test for less than 1 catches.
  m_nNC = IntegerOr(m_ports.m_nc, nFields - m_nC);
  if (m_nNC < 1 || m_nNC > nFields - m_nC) return Refuse(L"{} and {} name no fields of {}", m_ports.m_c, m_ports.m_nc, m_ports.m_table);
  // These two modes use one output per field; the others write only the first output.
  if ((m_nMode == kNumber || m_nMode == kVector) && static_cast<size_t>(m_nNC) > m_ports.m_outputs.size())
    return Refuse(L"{} out of range 1 to {}", m_ports.m_nc, std::to_wstring(m_ports.m_outputs.size()));
  if (!m_table->AreFieldsNumeric(m_nC, m_nNC)) return Refuse(L"the fields {} to {}+{}-1 are not all numeric", m_ports.m_c, m_ports.m_c, m_ports.m_nc);
  const int32_t nEntries = m_table->GetEntryCount();
  m_nR = Integer(m_ports.m_r);
  m_nNR = IntegerOr(m_ports.m_nr, nEntries - m_nR);
  if (m_nNR < 1 || m_nNR > nEntries - m_nR) return Refuse(L"{} and {} name no rows of {}", m_ports.m_r, m_ports.m_nr, m_ports.m_table);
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
    // 100 rows of 3 fields give 100 by 3 here and 3 by 100 when transposed.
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
    // The inner scope ends before Fail is called, so the lock covers the read alone.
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
  // Cells (row(i), field(i)) for i = 0 .. count - 1 into elements the output
  // holds; false at the first cell that cannot be read or does not fit.
  auto read = [&](std::span<double> out, int32_t count, auto row, auto field) {
    // A size that differs from the shaped one ends the read before any element is written.
    if (out.size() != static_cast<size_t>(count)) return false;
    for (int32_t i = 0; i < count; ++i)
      if (!table.GetCellNumber(row(i), field(i), &out[static_cast<size_t>(i)])) return false;
    return true;
  };
  // One index stays fixed while the other runs: at ignores i, from adds it. Both copy first, since
  // the returned lambda outlives the call that made it.
  auto at = [](int32_t first) { return [first](int32_t) { return first; }; };
  auto from = [](int32_t first) { return [first](int32_t i) { return first + i; }; };
  switch (m_nMode) {
    case kNumber:
      for (int32_t k = 0; k < m_nNC; ++k) {
        double v = 0.0;
        // NR plays no part here: with R = 10 and a run count of 3 this is row 13. When a later
        // field fails, the outputs before it already hold this cycle's numbers.
        if (!table.GetCellNumber(m_nR + n, m_nC + k, &v)) return false;
        WriteScalar(Out(x[static_cast<size_t>(k)]), v);
      }
      return true;
    case kVector:
      for (int32_t k = 0; k < m_nNC; ++k)
        if (!read(ElementsOf(Out(x[static_cast<size_t>(k)])), m_nNR, from(m_nR), at(m_nC + k))) return false;
      return true;
    case kArray:
      for (int32_t k = 0; k < m_nNC; ++k)
        if (!read(WriteColumn(Out(x[0]), k, m_nNR), m_nNR, from(m_nR), at(m_nC + k))) return false;
      return true;
    case kTArray:
      // Each table row becomes one output column, so the row is fixed and the field runs.
      for (int32_t j = 0; j < m_nNR; ++j)
        if (!read(WriteColumn(Out(x[0]), j, m_nNC), m_nNC, at(m_nR + j), from(m_nC))) return false;
      return true;
    case kRows:
      return read(ElementsOf(Out(x[0])), m_nNC, at(m_nR + n), from(m_nC));
    default:
      return read(ElementsOf(Out(x[0])), m_nNR, from(m_nR), at(m_nC + n));
  }
}
