#pragma once

#include <span>
#include <vector>

#include "items/table/shell_table.h"
#include "spu/item_share.h"
#include "spu/kit_atom.h"

// The base of the frame-wise tracking atoms: a row writer into an extended
// TABLE item named on an input, so that each step (or each frame, for an
// atom that writes at Stop) appends one row of numbers to a parameter table.
// The values go into the numeric fields from the first column on, text
// fields being skipped; the rows start at row 0 after every preparation, so
// a new run overwrites the table from its first row and keeps the rest.
class TrackAtom : public KitAtom {
 protected:
  // The declaration of the table input: the name of an extended TABLE item,
  // or nothing for no table (each atom says in its own words what it writes).
  static constexpr SInputDecl kTableDecl{L"TABLE", EInputKind::kText, kByAtom,
                                         L"the name of an extended TABLE item that gets the rows; empty: none"};

  // Takes a share of the table that the table input names, for rows of
  // nValues numbers from the field the column input gives. An empty table
  // input is no error: the atom writes no table. False after Fail.
  bool OpenTable(InputId table, InputId column, int32_t nValues);
  // Writes the next row (the values OpenTable was given the count of);
  // true without a table. False when a row or cell cannot be written; the
  // row may then be partly written.
  bool WriteRow(std::span<const double> values);

  // For the atoms that rewrite a whole table at each step: empties the
  // table (of its tagged rows when it is ranged) and appends nRows rows of
  // nValues numbers each, taken row after row from values, into the fields
  // from 0 on; numbers beyond the table's fields are left out. False when a
  // row or cell cannot be written.
  bool ReplaceRows(CShellTable& table, int32_t nRows, int32_t nValues, std::span<const double> values);
  // Appends one row of values to the table, into the fields from 0 on.
  bool AppendRow(CShellTable& table, std::span<const double> values);

 private:
  ItemShare<CShellTable> m_table;
  bool m_bTable = false;
  std::vector<int32_t> m_fields;  // the field of each value
  int32_t m_nNextRow = 0;
};
