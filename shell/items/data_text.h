#pragma once

#include <string>
#include <string_view>

class CShellData;

// Texts of a tagged value for macros; a missing value reads as empty.

// "String", "Number", "Vector" or "Array"; "*" for an empty value.
std::wstring GetDataTypeText(const CShellData* data);

// A string itself, a number, a vector's length, a matrix's "rows columns";
// "*" for an empty value. A matrix of one row counts as 1 row.
std::wstring GetDataText(const CShellData* data);

// One element as text: of a string, the characters from position row on (as
// many as the second text says, 1 when it is not an integer, never past the
// end); of a vector, element row; of a matrix, element (row, second text).
// False with the text unchanged for indexes out of range and other types.
bool GetDataElementText(const CShellData* data, std::wstring_view rowText, std::wstring_view secondText,
                        std::wstring& text);
