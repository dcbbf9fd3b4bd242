#pragma once

#include <initializer_list>
#include <vector>

#include "shell/values/num_matrix.h"

// A matrix from its elements written row by row, as one reads them.
inline CNumMatrix MakeMatrix(int rows, int columns, std::initializer_list<double> byRow) {
  CNumMatrix matrix(rows, columns);
  auto value = byRow.begin();
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) *matrix.GetElementPtr(r, c) = *value++;
  }
  return matrix;
}

// The elements in column order, as every whole-matrix scan sees them.
inline std::vector<double> Elements(CNumMatrix& matrix) {
  std::vector<double> values;
  int k = 0;
  while (double* element = matrix.NextElement(k)) values.push_back(*element);
  return values;
}
