#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "items/table/refused_item.h"
#include "platform/memory/out_of_memory.h"
#include "shell/core/return_codes.h"

class CNumMatrix;

// What FILE items need of a TABLE item to move lines between files and
// tables. The TABLE item implements it (entry cursor, row text in the
// table's separators, new rows filled from a text line); each call takes
// the table's own lock.
class CFileTableAccess {
 public:
  virtual ~CFileTableAccess() = default;

  virtual int GetEntryCount() = 0;
  // Moves the cursor (-1 before the first) to the next entry's row.
  virtual bool NextEntry(int& row) = 0;
  virtual void GetRowText(int row, std::wstring& text) = 0;
  // Appends count empty rows; the first new row's index.
  [[nodiscard]] virtual bool AppendRows(int& first, int count) = 0;
  // Fills the row from a text line; the first item a field did not take.
  [[nodiscard]] virtual SRefusedItem SetRowFromText(int row, const std::wstring& text) = 0;
  // Takes back the last row, which memory let be appended but not filled.
  virtual void DropLastRow() = 0;
  // Whether the row's text, kept as a line that lineCarries accepts (none:
  // any line), reads back to the same cells; when not, one line in the log
  // names the row and the first field that would change. Tables of plain
  // texts carry every line.
  virtual bool CheckRowCarried(int /*row*/, const std::function<bool(std::wstring_view)>& /*lineCarries*/) {
    return true;
  }
  // A SAVE into a text file that waits for another program's lock on it:
  // said once when the wait has lasted a second; when the end signal ended
  // the wait, the rows not written are named at the program's end; so are
  // they when it ended a wait for a stream (a FIFO) to take more.
  virtual void SaveWaitsForLock(const std::wstring& /*path*/) {}
  virtual void SaveEndedInLockWait(const std::wstring& /*path*/, int /*rows*/, bool /*stream*/) {}
  // A LOAD or LIST whose fields did not take every item: one line in the
  // log names the first.
  virtual void ItemRefused(std::wstring_view /*statement*/, const SRefusedItem& /*first*/) {}
  // A LOAD or LIST that the table took no more rows of (AppendRows refused,
  // for memory or for the cells a table holds): one line in the log says
  // how many of how many rows it took (the shortfall).
  virtual void TookNoMoreRows(std::wstring_view /*statement*/, std::wstring_view /*shortfall*/) {}
  // A line of those that memory refused on its way: the run's status says
  // that it is lost.
  virtual void LostLogLine() {}
};

// The end of a LOAD or LIST that fed the table: true when every line
// became a row; otherwise the table's TookNoMoreRows and, unless an
// earlier failure set a code, code 1 (the table refuses rows for memory or
// for its bound of cells).
template <class Feeder>
bool FinishRows(const Feeder& rows, CFileTableAccess& table, std::wstring_view statement, int& rc) {
  if (rows.TookAll()) return true;
  if (rc == 0) rc = rc::kOutOfMemory;
  try {
    table.TookNoMoreRows(statement, rows.Shortfall());
  } catch (...) {
    if (platform::IsOutOfMemory()) table.LostLogLine();
    throw;
  }
  return false;
}

// What SET FILE needs of the calling shell's items and environment.
class CFileCommandItems {
 public:
  virtual ~CFileCommandItems() = default;

  // The TABLE item of that name, or none.
  virtual CFileTableAccess* FindTable(const std::wstring& name) = 0;
  virtual bool ItemExists(const std::wstring& name) = 0;
  // The numbers of a TABLE, VALUE or numeric temporary item as a matrix:
  // 0, or 230 for an item of another type.
  virtual int GetItemMatrix(const std::wstring& name, CNumMatrix& matrix) = 0;
  // Hands a matrix to a TABLE (a new table with fields X..., keeping the old
  // table's sizes), VALUE or numeric temporary item: 0, or 226 for another type.
  virtual int PutItemMatrix(const std::wstring& name, CNumMatrix& matrix) = 0;
  // A TABLE's first cell that holds text or nothing, which its matrix holds
  // as 0 ("row 2, field a"); empty where there is none.
  virtual std::wstring FirstCellWithoutNumber(const std::wstring& /*name*/) { return {}; }
  // Runs under the environment's lock and reports to its log.
  virtual bool CopyFileEncoded(const std::wstring& source, const std::wstring& target, const std::wstring& password,
                               bool decode) = 0;
};
