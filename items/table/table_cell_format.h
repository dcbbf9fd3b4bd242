#pragma once

#include <string>

#include "items/table/table_field.h"
#include "items/table/table_row.h"

// What showing a table's cell needs besides the cell: its field's settings
// and the table's. A copy lets a reader show cells it copied later, without
// the table.
struct SCellFormat {
  STableField m_field;
  std::wstring m_strValueSep = L"=";
  wchar_t m_cDecimal = L'.';
};

// The display text of a cell of the field: the name prefix, then the text
// through the field's format, or the number times the field's scale
// through it (a missing value as its symbol). An empty cell shows only the
// prefix.
void FormatCellText(const STableField& field, const std::wstring& valueSep, wchar_t decimal, const STableCell& cell,
                    std::wstring& text);
inline void FormatCellText(const SCellFormat& format, const STableCell& cell, std::wstring& text) {
  FormatCellText(format.m_field, format.m_strValueSep, format.m_cDecimal, cell, text);
}
// Appends a number through a format, as the shortest text that reads back
// to it for the tables' own form "%.20lg" (and when the format does not
// take it); a missing value of the field appends its symbol.
void AppendNumberText(const STableField& field, double value, const std::wstring& format, wchar_t decimal,
                      std::wstring& out);
// A missing value of the field appends its symbol; true when it did.
bool AppendMissingSymbol(const STableField& field, double value, std::wstring& out);
