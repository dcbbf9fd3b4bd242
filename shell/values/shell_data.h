#pragma once

#include <memory>
#include <string>

#include "shell/values/num_matrix.h"

// A tagged value: nothing, a text, or numbers held in a matrix, with a type
// code telling how the numbers are meant. Ports carry it, VALUE items hold it.
// Every setter resets first, so a refused setter leaves the value empty.
class CShellData {
 public:
  static constexpr int TypeEmpty = 0;
  static constexpr int TypeString = 2;
  static constexpr int TypeScalar = 4;
  static constexpr int TypeVector = 8;
  static constexpr int TypeMatrix = 16;

  CShellData() = default;
  CShellData(const CShellData& other) { Assign(&other); }
  CShellData& operator=(const CShellData& other) {
    if (this != &other) Assign(&other);
    return *this;
  }
  ~CShellData() = default;

  int GetType() const { return m_nType; }
  void Reset();
  // Copies the other's content under its type code; a missing other empties.
  int Assign(const CShellData* other);
  // A copy on the heap; null when this is empty.
  std::unique_ptr<CShellData> Clone() const;

  // Setters; each returns the new type code.
  int SetString(const std::wstring& text);
  int SetScalar(double value);
  int SetVector(int count, double value);
  int SetVectorFrom(int count, const double* values);
  // A rows x columns matrix (a single row is stored as one column).
  int SetMatrix(int columns, int rows, double value);
  int SetMatrixFrom(int columns, int rows, const double* const* columnData);
  // The type follows the matrix's shape; with adopt the value takes the
  // matrix (made with new) over, else it copies it. An empty matrix leaves the value empty
  // and, with adopt, the matrix with its caller.
  int SetNumMatrix(CNumMatrix* matrix, bool adopt);
  // Only for a string value: a given text replaces it; returns the text, or
  // null for any other type.
  const std::wstring* ReplaceString(const std::wstring* text);
  // Only for a scalar value: sets and returns the number; 0.0 otherwise.
  double ReplaceScalar(double value);

  // Accessors. A matrix value whose matrix has one column of n >= 2 rows is
  // one row of n elements: it has n columns and element (0, k) is element k.
  int GetRows() const;
  int GetColumns() const;
  const std::wstring* GetString() const;
  double GetScalar() const;
  double GetElement(int row, int column) const;
  const double* GetColumnData(int column) const;
  const double* const* GetMatrixColumns() const;
  const CNumMatrix* GetNumMatrix() const;
  CNumMatrix* GetNumMatrix();

 private:
  bool HasNumbers() const { return m_pMatrix != nullptr; }
  int SetNumbers(std::unique_ptr<CNumMatrix> matrix, int type);

  int m_nType = TypeEmpty;
  std::wstring m_strText;
  std::unique_ptr<CNumMatrix> m_pMatrix;
  mutable const double* m_pSingleColumn = nullptr;  // served by GetMatrixColumns
};
