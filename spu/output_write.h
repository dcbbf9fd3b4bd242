#pragma once

#include <span>
#include <string_view>

#include "shell/values/shell_data.h"

// How atoms write output values: in place when the value already has the
// shape asked for, so that a steady run allocates nothing. Every write into
// an output goes through these, so that a change of how port values are held
// stays here.

// Makes the value the scalar v.
void WriteScalar(CShellData& value, double v);
// Makes the value a vector of n elements (n >= 1) and returns its elements
// for writing; their content is kept when the shape was the same. Empty for
// n below 1 (the value is then empty) or when the vector cannot be had.
std::span<double> WriteVector(CShellData& value, int n);
// Makes the value a rows x columns matrix (both >= 1); its content is kept
// when the shape was the same. False when the shape is refused or cannot be
// allocated.
bool WriteMatrix(CShellData& value, int rows, int columns);
// The rows elements of column c of a value WriteMatrix made rows x columns,
// for writing; empty when the value holds no such column at that length. A
// matrix of one row is held as one column, its column c then being element
// c: this hides that.
std::span<double> WriteColumn(CShellData& value, int column, int rows);
void WriteText(CShellData& value, std::wstring_view text);
