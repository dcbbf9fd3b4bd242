#pragma once

// The numbers of a TABLE item as a private matrix, and a matrix written back
// as a table's whole content: what the atoms that keep models and results in
// ordinary tables read at the start of a step and write at its end.

#include <cstddef>
#include <vector>

class CAtomOwner;
class CShellTable;

// Rows by columns of doubles, held column after column so that each column
// (a table field) is one contiguous run of its rows.
class CTableMatrix {
 public:
  // Zeroed; its storage is kept when the size does not grow, so a steady
  // step allocates nothing.
  void Resize(int rows, int columns);
  int Rows() const { return m_nRows; }
  int Columns() const { return m_nColumns; }
  double& At(int row, int column) { return m_values[Index(row, column)]; }
  double At(int row, int column) const { return m_values[Index(row, column)]; }
  double* Column(int column) { return m_values.data() + Index(0, column); }
  const double* Column(int column) const { return m_values.data() + Index(0, column); }

 private:
  size_t Index(int row, int column) const {
    return static_cast<size_t>(column) * static_cast<size_t>(m_nRows) + static_cast<size_t>(row);
  }
  int m_nRows = 0;
  int m_nColumns = 0;
  std::vector<double> m_values;
};

// Every entry by every field of the table, read under the table lock held
// for the circuit; a cell that is no number (text, empty) reads as 0.
void ReadTableMatrix(CShellTable& table, const CAtomOwner& circuit, CTableMatrix& matrix);

// Replaces the table's rows by the matrix rows, matrix column c into field c,
// under the table lock held for the circuit. A cell the table refuses (a
// column beyond its fields, a text field) is passed over; integer fields
// truncate. False when the rows cannot be added.
bool WriteTableMatrix(CShellTable& table, const CAtomOwner& circuit, const CTableMatrix& matrix);
