/*
 * Puts into the log which cells or rows a table statement did not store as given. The public
 * functions build their text inside LogOrNoteLost, so that a failed allocation ends in
 * NoteLostLine and not in a failed statement. LogAlteredCell hands refused cells to
 * LogRefusedItem, and both write through LogCell.
 */
#include "items/table/refused_item.h"

#include <new>

#include "items/table/shell_table.h"
#include "items/table/table_row_feeder.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"

// A slot without a field is named by its number: row 3, slot 2 gives "row 3, field 2".
std::wstring TableCellName(const CShellTable& table, int row, int slot) {
  const STableField* field = table.GetField(slot);
  return L"row " + std::to_wstring(row) + L", field " + (field ? field->m_strName : std::to_wstring(slot));
}

namespace {

// Allocates without catching, so callers run it inside LogOrNoteLost.
void LogCell(CShell& shell, std::wstring_view statement, const CShellTable& table, const SRefusedItem& cell,
             std::wstring_view what) {
  shell.LogLine(std::wstring(statement) + L": " + TableCellName(table, cell.m_nRow, cell.m_nSlot) + L": " +
                std::wstring(what));
}

}  // namespace

void LogRowsCutShort(CShell& shell, std::wstring_view statement, int taken) {
  // The outer guard covers building the text argument, which happens before LogLineOrNoteLost
  // enters its own.
  LogOrNoteLost(shell,
                [&] { LogLineOrNoteLost(shell, statement, std::to_wstring(taken) + L" rows taken; memory ran out"); });
}

void NoteLostLine(CShell& shell) {
  if (CShellEnv* env = shell.GetEnvironment()) env->NoteLostLogLine();
}

void LogShortfall(CShell& shell, std::wstring_view statement, const CTableRowFeeder<CShellTable>& rows) {
  LogOrNoteLost(shell, [&] { LogLineOrNoteLost(shell, statement, rows.Shortfall()); });
}

void LogRowsTaken(CShell& shell, std::wstring_view statement, const SRowsTaken& rows) {
  if (rows.Cut())
    LogOrNoteLost(shell, [&] {
      std::wstring text;
      CTableRowFeeder<CShellTable>::AppendShortfall(text, rows.m_nTaken, rows.m_nTotal);
      LogLineOrNoteLost(shell, statement, text);
    });
}

void LogLineOrNoteLost(CShell& shell, std::wstring_view statement, std::wstring_view text) {
  LogOrNoteLost(shell, [&] { shell.LogLine(std::wstring(statement) + L": " + std::wstring(text)); });
}

void LogRefusedItem(CShell& shell, std::wstring_view statement, const CShellTable& table,
                    const SRefusedItem& refused, int code) {
  if (refused.Any())
    LogOrNoteLost(shell, [&] {
      std::wstring what = L"the field does not take '" + refused.m_strItem + L"'";
      // Code 0 means that the caller has no code to show.
      if (code) what += L" (code " + std::to_wstring(code) + L")";
      LogCell(shell, statement, table, refused, what);
    });
}

void LogAlteredCell(CShell& shell, std::wstring_view statement, const CShellTable& table,
                    const SAlteredCell& altered) {
  // Tested before Any(), which can be true for a refused cell as well.
  if (altered.m_bRefused)
    LogRefusedItem(shell, statement, table, altered.m_cell);
  else if (altered.Any())
    LogOrNoteLost(shell, [&] {
      LogCell(shell, statement, table, altered.m_cell,
              (altered.m_bNoText ? altered.m_cell.m_strItem : L"'" + altered.m_cell.m_strItem + L"'") +
                  L" stored as " + altered.m_strStored);
    });
}
