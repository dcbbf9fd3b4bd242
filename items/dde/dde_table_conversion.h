#pragma once

#include <cstdint>
#include <string>

class CShell;
class CShellTable;

// Conversions between a TABLE item and the two table formats of DDE
// conversations: "XlTable" (the fast-table records spreadsheets offer) and
// "CSV". Each locks the table for `shell` while it works. Cells are visited
// row by row over the table's entries (every row, or the tagged rows of a
// ranged table) and its defined field slots; text crosses as windows-1252.

// The records of the table; false when it has no entry.
bool TableToXlTable(CShellTable& table, CShell* shell, std::string& data);
// Quoted cells separated by "," and rows by CR LF, with a terminating zero;
// false when the table has no entry.
bool TableToCsv(CShellTable& table, CShell* shell, std::string& data);
// Replaces the table's rows by the records; false when the data are empty or
// do not begin with the table-size record.
bool XlTableToTable(CShellTable& table, CShell* shell, const std::string& data);
// Replaces the table's rows by the CSV lines; false when the data are empty
// or the table has no field slots.
bool CsvToTable(CShellTable& table, CShell* shell, const std::string& data);

// Linux has no list-separator setting: CSV always separates by a comma.
constexpr char kCsvSeparator = ',';
