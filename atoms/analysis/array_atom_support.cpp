/*
 * Checks a recording against its microphone grid, opens it for reading or writing, and gives array
 * atoms their per-cycle numbers and output columns. Take must succeed before Open, which uses the
 * share and the direction Take stored. Failures involving an atom are reported through it.
 */
#include "atoms/analysis/array_atom_support.h"

#include "spu/atom_values.h"
#include "spu/input_decl.h"
#include "spu/output_write.h"

bool CArrayRecording::Take(KitAtom& atom, const CShellData* pSignal, int32_t nx, int32_t ny, bool bWrite) {
  // Frames of an earlier preparation use the old share, so they are closed before it is replaced.
  m_frames.Close();
  m_bWrite = bWrite;
  if (!m_wave.Take(atom, pSignal))
    return bWrite ? atom.Refuse(L"{} names no WAVE item that can be written", m_ports.m_signal)
                  : atom.Refuse(L"{} names no WAVE item that can be read", m_ports.m_signal);
  if (int64_t{nx} * ny != Channels())
    return atom.Refuse(L"{} x {} differs from the channel count of {}", m_ports.m_nx, m_ports.m_ny, m_ports.m_signal);
  return true;
}

bool CArrayRecording::Open(KitAtom& atom, int blockFrames) {
  if (m_frames.Open(m_wave, m_bWrite ? CWaveStream::kWrite : CWaveStream::kRead, blockFrames)) return true;
  return m_bWrite ? atom.Refuse(L"{} cannot be written", m_ports.m_signal)
                  : atom.Refuse(L"{} cannot be read", m_ports.m_signal);
}

bool ReadStepNumbers(AtomBase& atom, std::initializer_list<SStepNumber> numbers) {
  // Stops at the first bad input; numbers before it are already stored.
  for (const SStepNumber& number : numbers)
    if (IsEmptyValue(&number.m_value) || !ReadNumber(&number.m_value, 0.0, &number.m_number))
      return atom.Fail(L"invalid input data type or required input not connected");
  return true;
}

bool GridColumns(CShellData& value, int rows, int columns, std::span<double*> pointers) {
  if (!WriteMatrix(value, rows, columns)) return false;
  // A shorter span gets only the leading columns.
  for (int c = 0; c < columns && c < static_cast<int>(pointers.size()); ++c) {
    const std::span<double> column = WriteColumn(value, c, rows);
    if (column.empty()) return false;
    pointers[static_cast<size_t>(c)] = column.data();
  }
  return true;
}
