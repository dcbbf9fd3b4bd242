#pragma once

#include <span>

#include "shell/values/shell_data.h"

// The column pointers of an output holding a rows x columns grid, written
// in place; the value takes that shape first when it has another. A grid of
// one row is held as one column, its elements then one per column. False
// when the shape cannot be had.
bool GridColumns(CShellData& value, int rows, int columns, std::span<double*> pointers);
