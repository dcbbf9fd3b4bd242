#pragma once

#include <span>

#include "items/table/shell_table.h"
#include "spu/item_share.h"
#include "spu/kit_atom.h"

// The base of the atoms that read a block of numeric cells of a TABLE item
// onto their outputs: fields C to C+NC-1 of rows R to R+NR-1, C, NC, R and
// NR defaulting to the table's extent. MODE picks the shape: a number per
// field from successive rows, a vector per field, the block as an array or
// its transpose, one row per cycle as a vector, or one field per cycle. The
// atom keeps a share of the table while it lives and holds its lock, with
// the circuit as owner, during each cycle's read.
class TableBlockAtom : public KitAtom {
 public:
  enum Mode : int32_t { kNumber, kVector, kArray, kTArray, kRows, kColumns };

  // What the derived atom declares: its inputs, its outputs (at most as
  // many fields in the Number and Vector modes) and its own text for a cell
  // that cannot be read.
  struct SPorts {
    InputId m_table, m_mode, m_c, m_nc, m_r, m_nr;
    std::span<const OutputId> m_outputs;
    const wchar_t* m_pReadFailed;
  };
  // The block's first field and row and their counts, for the derived
  // atom's declarations (an atom may say in its own words what they mean);
  // a count not given reaches the table's end.
  static constexpr SInputDecl kC{L"C", EInputKind::kInteger, 0.0, 0.0, kLargestCount, L"the first field read, from 0"};
  static constexpr SInputDecl kNC{L"NC", EInputKind::kInteger, kByAtom, 1.0, kLargestCount,
                                  L"the number of fields; not given: up to the last field"};
  static constexpr SInputDecl kR{L"R", EInputKind::kInteger, 0.0, 0.0, kLargestCount, L"the first row read, from 0"};
  static constexpr SInputDecl kNR{L"NR", EInputKind::kInteger, kByAtom, 1.0, kLargestCount,
                                  L"the number of rows; not given: up to the last row"};
  // The ports of inputs named TABLE, MODE, C, NC, R and NR.
  static consteval SPorts PortsOf(std::span<const SInputDecl> inputs, std::span<const OutputId> outputs,
                                  const wchar_t* pReadFailed) {
    return {InputOf(inputs, L"TABLE"), InputOf(inputs, L"MODE"), InputOf(inputs, L"C"), InputOf(inputs, L"NC"),
            InputOf(inputs, L"R"),     InputOf(inputs, L"NR"),   outputs,               pReadFailed};
  }

  explicit TableBlockAtom(const SPorts& ports) : m_ports(ports) {}

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  bool ShapeOutputs();
  // The cells under the table lock; false when one cannot be read.
  bool ReadCells(const CShellTable& table);

  const SPorts& m_ports;
  ItemShare<CShellTable> m_table;
  int32_t m_nMode = kNumber;
  int32_t m_nC = 0, m_nNC = 0, m_nR = 0, m_nNR = 0;
};
