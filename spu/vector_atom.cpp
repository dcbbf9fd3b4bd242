/*
 * Chooses an atom's output types by comparing its inputs with rows of type codes.
 * PrepareBySignature is called once per preparation step and goes by the atom's state: the first
 * call types the outputs provisionally, the second looks for a full match. Both hand the chosen
 * row to AllocateOutputs, which writes zero values of the right type and length.
 */
#include "spu/vector_atom.h"

#include "spu/output_write.h"

bool VectorAtom::PrepareBySignature(std::span<const uint32_t> table, int32_t nDefaultLength) {
  const auto nRowLength = static_cast<size_t>(RowLength());
  // Two inputs and one output make rows of 3 codes, so 12 codes are 4 rows and row 2 starts at 6.
  // An incomplete last row is dropped.
  const size_t nRows = nRowLength ? table.size() / nRowLength : 0;
  switch (GetState()) {
    case kPortsDefined: {
      SetState(kFirstPrepared);
      const CShellData* pFirst = GetInputCount() > 0 ? ReadInput(0) : nullptr;
      if (!pFirst) return true;
      for (size_t r = 0; r < nRows; ++r) {
        // Only the first code counts here, and the result of the allocation is ignored: this step
        // succeeds even without a match.
        if (table[r * nRowLength] == static_cast<uint32_t>(pFirst->GetType())) {
          AllocateOutputs(&table[r * nRowLength], nDefaultLength);
          break;
        }
      }
      return true;
    }
    case kFirstPrepared: {
      // Going back to this state first makes failure the default; only a successful allocation
      // below moves on.
      SetState(kConstructed);
      m_nMatchedRow = 0;
      for (size_t r = 0; r < nRows; ++r) {
        const uint32_t* pRow = &table[r * nRowLength];
        bool bMatch = true;
        for (int32_t i = 0; i < GetInputCount() && bMatch; ++i) {
          if (pRow[i] == kAnyType) continue;
          const CShellData* pValue = ReadInput(i);
          bMatch = pValue && static_cast<uint32_t>(pValue->GetType()) == pRow[i];
        }
        if (!bMatch) continue;
        m_nMatchedRow = static_cast<int32_t>(r);
        if (AllocateOutputs(pRow, nDefaultLength)) SetState(kPrepared);
        // The first matching row decides: if its allocation fails, later rows are not tried.
        return GetState() != kConstructed;
      }
      return false;
    }
    default:
      return GetState() != kConstructed;
  }
}

bool VectorAtom::AllocateOutputs(const uint32_t* pRow, int32_t nDefaultLength) {
  int32_t nLength = 0;
  if (GetInputCount() > 0 && pRow[0] == CShellData::TypeVector)
    if (const CShellData* pFirst = ReadInput(0)) nLength = pFirst->GetRows();
  for (int32_t i = GetInputCount() - 1; i >= 0; --i) {
    const CShellData* pValue = ReadInput(i);
    if (pValue && pValue->GetType() == CShellData::TypeVector && pValue->GetRows() != nLength) return false;
  }
  if (nLength == 0) nLength = nDefaultLength;
  for (int32_t o = GetOutputCount() - 1; o >= 0; --o) {
    CSPOut* pOutput = OutputAt(o + 1);
    CSPOut* pLocked = pOutput->Lock();
    if (!pLocked) return false;
    bool bDone = false;
    // Output codes follow the input codes: with two inputs, output 0 is at index 2.
    switch (pRow[GetInputCount() + o]) {
      case CShellData::TypeScalar:
        WriteScalar(pOutput->GetValue(), 0.0);
        bDone = true;
        break;
      case CShellData::TypeVector:
        if (nLength >= 1) {
          double* pElements = WriteVector(pOutput->GetValue(), nLength);
          for (int32_t k = 0; k < nLength; ++k) pElements[k] = 0.0;
          bDone = true;
        }
        break;
      default:
        break;
    }
    // Unlocked before the failure check, so no return leaves the output locked.
    pOutput->Unlock(false);
    if (!bDone) return false;
  }
  return true;
}
