#pragma once

#include <string_view>

#include "shell/values/shell_data.h"

// How atoms write output values: in place when the value already has the
// shape asked for, so that a steady run allocates nothing. Every write into
// an output goes through these, so that a change of how port values are held
// stays here.

// Makes the value the scalar v.
void WriteScalar(CShellData& value, double v);
// Makes the value a vector of n elements (n >= 1) and returns its elements
// for writing; their content is kept when the shape was the same. None for
// n below 1 (the value is then empty).
double* WriteVector(CShellData& value, int n);
// Makes the value a rows x columns matrix and returns the elements of column
// c for writing through WriteColumn; none when the shape is refused.
bool WriteMatrix(CShellData& value, int rows, int columns);
double* WriteColumn(CShellData& value, int column);
void WriteText(CShellData& value, std::wstring_view text);
