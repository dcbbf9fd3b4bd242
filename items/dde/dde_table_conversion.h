#pragma once

#include <cstdint>
#include <string>

class CShell;
class CShellTable;
struct SAlteredCell;

// Conversions between a TABLE item and the two table formats of DDE
// conversations: "XlTable" (the fast-table records spreadsheets offer) and
// "CSV". Each locks the table for `shell` while it works. Cells are visited
// row by row over the table's entries (every row, or the tagged rows of a
// ranged table) and its defined field slots; text crosses as windows-1252.
// The writers put "?" for a character windows-1252 lacks and tell the first
// of them in `lost` (0 when none). The readers store a text cell into a
// numeric field as its number ("nan" and "inf" included), 0 when it is none,
// and tell in `altered` the first cell that does not hold what the data
// wrote: a text that is no number, a fraction in an INTEGER field, a number
// beyond its range.

// The records of the table; false when it has no entry.
bool TableToXlTable(CShellTable& table, CShell* shell, std::string& data, wchar_t& lost);
// Quoted cells separated by "," and rows by CR LF, with a terminating zero;
// false when the table has no entry.
bool TableToCsv(CShellTable& table, CShell* shell, std::string& data, wchar_t& lost);
// Replaces the table's rows by the records; false when the data are empty or
// do not begin with the table-size record.
bool XlTableToTable(CShellTable& table, CShell* shell, const std::string& data, SAlteredCell& altered);
// Replaces the table's rows by the CSV lines; false when the data are empty
// or the table has no field slots.
bool CsvToTable(CShellTable& table, CShell* shell, const std::string& data, SAlteredCell& altered);

// Linux has no list-separator setting: CSV always separates by a comma.
constexpr char kCsvSeparator = ',';
