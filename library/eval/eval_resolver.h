#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include "shell/items/item.h"

class CNumMatrix;
class CShell;

// What an expression needs of its shell: the values of the names it uses
// and the write-back of function arguments into their tables. The shell
// implements it over its item table; the evaluator calls it only from the
// shell's own thread.
class CEvalResolver {
 public:
  virtual ~CEvalResolver() = default;

  // Loads the operand called name, looked up in this order: a TABLE item
  // (the whole table; *tableNode gets the item's node), a numeric temporary
  // (a copy of its matrix), an output port without connected inputs (its
  // whole value, read between BeginWrite and the end of the write). *tableNode
  // is null on entry and stays so for anything but a TABLE item. False when
  // no such item or port exists or its load fails; the name is then read as
  // a function name, and value may hold anything.
  virtual bool LoadOperand(std::wstring_view name, CNumMatrix& value, SItemNode** tableNode) = 0;
  // Hears of an operand's name that names no function either (error 32),
  // to say why where the reason is not plain from the name.
  virtual void TellUnknownName(std::wstring_view /*name*/) {}

  // Makes the TABLE item of that node hold a new table built from value (a
  // parameter table of one numeric field per column, fields "X0", "X1", ...,
  // room for the rows plus 2) and releases the old table. 0, or the return
  // code of the failure.
  virtual int32_t WriteBackTable(SItemNode* tableNode, const CNumMatrix& value) = 0;

  // Writes a line to the log channel (what long computations have to say).
  virtual void WriteLog(const std::wstring& text) = 0;
  // The folder for files that functions leave behind for diagnosis.
  virtual std::wstring TempFolder() const = 0;

  // True once the computation should give up: the program or the shell is
  // ending. Asked now and then by functions that run for long.
  virtual bool IsStopping() const = 0;

  // The shell the names belong to; for reports only.
  virtual const CShell* GetShell() const = 0;
  // Takes a report of an internal fault (to the log channel, the debugger or
  // nowhere).
  virtual void ReportInternalError(const std::wstring& text) = 0;
};
