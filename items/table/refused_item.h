#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

class CShell;
class CShellTable;

// An item that a field did not take when a text filled a row: its cell
// kept what it held. Items that the data text's rules pass over on purpose
// are no refusal.
struct SRefusedItem {
  int32_t m_nRow = -1;
  int32_t m_nSlot = -1;
  std::wstring m_strItem;  // as the text gave it
  bool Any() const { return m_nSlot >= 0; }
};

// A cell that another program's data filled with another value than they
// wrote: the field made it so, or refused the item and the cell kept what
// it held.
struct SAlteredCell {
  SRefusedItem m_cell;       // the cell and the item as written
  std::wstring m_strStored;  // the cell's text
  bool m_bRefused = false;   // the field did not take the item
  bool m_bNoText = false;    // the item was no text: m_cell.m_strItem says what it was
  bool Any() const { return m_cell.Any(); }
};

// The rows a copy into a table took of those it had, where the table or
// memory took no more and the copy ended there.
struct SRowsTaken {
  int m_nTaken = -1;  // -1: the copy was not cut short
  int m_nTotal = 0;
  bool Cut() const { return m_nTaken >= 0; }
};

// Notes for the run's status that a log line was lost.
void NoteLostLine(CShell& shell);
// Runs `log`; a line memory cannot hold is noted for the run's status, so
// that a statement that did its work is not failed by its log line.
template <class Log>
void LogOrNoteLost(CShell& shell, Log log) {
  try {
    log();
  } catch (const std::bad_alloc&) {
    NoteLostLine(shell);
  }
}
// "statement: text" in the log; where memory cannot hold the line, the
// run's status says a line was lost.
void LogLineOrNoteLost(CShell& shell, std::wstring_view statement, std::wstring_view text);
// "statement: 2 of 5 rows taken; the table took no more"; nothing where the
// copy was not cut short.
void LogRowsTaken(CShell& shell, std::wstring_view statement, const SRowsTaken& rows);
// "LIST into table t: 3 rows taken; memory ran out", for a copy into a
// table that memory cut short.
void LogRowsCutShort(CShell& shell, std::wstring_view statement, int taken);
// "row 3, field name": a cell named in the log.
std::wstring TableCellName(const CShellTable& table, int row, int slot);
// One line in the log naming the statement, the cell and the item its field
// did not take, with the code the table gave where one is given; nothing
// when none was refused. Where memory cannot hold the line, the run's
// status says a line was lost.
void LogRefusedItem(CShell& shell, std::wstring_view statement, const CShellTable& table,
                    const SRefusedItem& refused, int code = 0);
// The same for a cell stored otherwise: "row 0, field i: '1.7' stored as 1"
// ("an empty cell stored as 0" for an item that was no text); a refused one
// as LogRefusedItem says it.
void LogAlteredCell(CShell& shell, std::wstring_view statement, const CShellTable& table,
                    const SAlteredCell& altered);
