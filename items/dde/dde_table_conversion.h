#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "items/table/refused_item.h"

class CShell;
class CShellTable;

// Conversions between a TABLE item and the two table formats of DDE
// conversations: "XlTable" (the fast-table records spreadsheets offer) and
// "CSV". Each locks the table for `shell` while it works. Cells are visited
// row by row over the table's entries (every row, or the tagged rows of a
// ranged table) and its defined field slots; text crosses as windows-1252.
// The readers store a text into a numeric field as its number ("nan" and
// "inf" included), 0 when it is none.

// What a writer could not send as the table holds it; each names the first
// case of its kind.
struct SDdeWriteLoss {
  wchar_t m_cLost = 0;      // a character windows-1252 lacks: it went as "?"
  int32_t m_nCutRow = -1;   // the cell of an XlTable text cut to 255 bytes,
  int32_t m_nCutSlot = -1;  // -1 when none was cut
  size_t m_nCutBytes = 0;   // that text's length in bytes
  // The table's entries, and its field slots, where an XlTable size
  // record, of 16 bits, cannot count them (it says 65,535); -1 when it can.
  int32_t m_nUncountedRows = -1;
  int32_t m_nUncountedColumns = -1;
};

// What a reader could not store as the data wrote it; each names the first
// case of its kind.
struct SDdeReadLoss {
  // A cell whose field refused the item or holds it otherwise: a text that
  // is no number, a fraction in an INTEGER field, a number beyond its range,
  // a text or number that is no item name in a NAME field, an XlTable empty
  // cell or error value in a numeric field (0).
  SAlteredCell m_altered;
  int32_t m_nWideRow = -1;       // a CSV row with fields beyond the table's slots,
  int32_t m_nDroppedFields = 0;  // and how many of them held something
  int32_t m_nRefusedRow = -1;    // the row memory refused: the data from it on are dropped
  // The column count of an XlTable's table record where it differs from the
  // table's field count: rows wrap at the table's width all the same.
  int32_t m_nDataColumns = -1;
  // The cell of an XlTable number that its record or the data end inside:
  // it holds 0. -1 when none was cut.
  int32_t m_nCutNumberRow = -1;
  int32_t m_nCutNumberSlot = -1;
  size_t m_nCutNumberBytes = 0;  // the bytes of it there were
};

// The records of the table; false when it has no entry. The cells of a
// table of more entries than the size record counts go all the same.
bool TableToXlTable(CShellTable& table, CShell* shell, std::string& data, SDdeWriteLoss& loss);
// Quoted cells separated by "," and rows by CR LF, with a terminating zero;
// false when the table has no entry.
bool TableToCsv(CShellTable& table, CShell* shell, std::string& data, SDdeWriteLoss& loss);
// Whether the data begin with the XlTable table-size record.
bool IsXlTable(const std::string& data);
// Replaces the table's rows by the records; false when memory refused a
// row, and false with the table untouched when the data are no XlTable.
bool XlTableToTable(CShellTable& table, CShell* shell, const std::string& data, SDdeReadLoss& loss);
// Replaces the table's rows by the CSV lines, which end at CR LF or at a
// bare LF outside quotes; false when the data are empty, the table has no
// field slots, or memory refused a row.
bool CsvToTable(CShellTable& table, CShell* shell, const std::string& data, SDdeReadLoss& loss);

// A line in the log for each kind of loss, after the statement that
// exchanged the data ("DDECONV d POKE x in XlTable"); `table` (named
// `tableName`) may be null for data that held no table.
void LogDdeWriteLoss(CShell& shell, std::wstring_view statement, const CShellTable* table, std::wstring_view tableName,
                     const SDdeWriteLoss& loss);
// The same for data stored into a table ("DDE REQUEST of x into table t").
void LogDdeReadLoss(CShell& shell, std::wstring_view statement, const CShellTable& table, const SDdeReadLoss& loss);
// "no memory for row 9; the data from it on are dropped".
std::wstring DdeRefusedRowNote(const SDdeReadLoss& loss);

// Linux has no list-separator setting: CSV always separates by a comma.
constexpr char kCsvSeparator = ',';
