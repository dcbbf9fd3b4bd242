#pragma once

#include <cstdint>
#include <span>

#include "spu/atom_base.h"

// Base of the atoms whose output types follow from their input types. A
// signature row holds one type code per input, then one per output
// (CShellData codes; kAnyType in the input part accepts any value, also a
// missing one). Rows are tried in order.
class VectorAtom : public AtomBase {
 public:
  static constexpr uint32_t kAnyType = 0xFFFFFFFF;
  using Signature = std::span<const uint32_t>;

  int32_t GetMatchedRow() const { return m_nMatchedRow; }

 protected:
  // One preparation step by the table (rows of input + output codes each):
  // the first step types the outputs provisionally from the first input, the
  // second matches the inputs and allocates the outputs (state 3).
  bool PrepareBySignature(std::span<const uint32_t> table, int32_t nDefaultLength);
  // Gives every output a zero value of the row's type: a scalar, or a vector
  // as long as the first input (or nDefaultLength without a vector input).
  bool AllocateOutputs(const uint32_t* pRow, int32_t nDefaultLength);

 private:
  int32_t RowLength() const { return GetInputCount() + GetOutputCount(); }

  int32_t m_nMatchedRow = 0;
};
