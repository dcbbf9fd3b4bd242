#pragma once

#include <cstdint>
#include <span>

#include "shell/values/shell_data.h"

class AtomBase;

// Readers and writers the elementary atoms share: the numbers of a value as
// one span, keyword and switch inputs, and outputs set outside a step.

// The elements of a scalar or vector (of a matrix: its first column); empty
// for other values.
std::span<const double> ElementsOf(const CShellData& value);
// The same for writing in place.
std::span<double> ElementsOf(CShellData& value);

// A keyword input: empty gives the default, a number is the index (0 to the
// word count - 1), a text the first word it abbreviates, case-insensitive.
// False when the value names no word.
bool ReadKeyword(const CShellData* pValue, std::span<const wchar_t* const> words, int32_t nDefault, int32_t* pIndex);
// A switch: empty, 0 and an abbreviation of "No" are no; any other number
// or text is yes. False for other values.
bool ReadSwitch(const CShellData* pValue, bool* pYes);
// A number: a scalar's value, a vector's length, the default for an empty
// value; false for a text or a matrix.
bool ReadNumber(const CShellData* pValue, double defaultValue, double* pNumber);
// The same converted toward zero to a 32-bit integer, saturated.
bool ReadInteger(const CShellData* pValue, int32_t nDefault, int32_t* pNumber);

// The value converted toward zero to a 32-bit integer, saturated at the
// ends of the range; NaN gives 0.
double SaturatedTrunc(double value);
