/*
 * Copies data into a shell table either from another table or through a named port, which can also
 * carry table cells outwards. CopyTableCommand looks the name up as a table first and as a port
 * second, then hands the work to CopyFromTable or TransferWithPort. The table path settles which
 * fields pair up before it touches rows, while the port path settles entry and field before it
 * opens the port. Both record what was left out in the shared SRefusedCopy, which LogRefusedCopy
 * turns into log lines.
 */
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "items/table/refused_item.h"
#include "items/table/set_table_command.h"
#include "items/table/shell_table.h"
#include "items/table/table_shell_links.h"
#include "shell/core/return_codes.h"
#include "shell/values/number_parser.h"
#include "shell/values/shell_data.h"

namespace {

// Field indexes of one copied column. When fields are being created, m_nTarget is only provisional
// until CopyFromTable has defined the new field and stored its slot.
struct SFieldPair {
  int32_t m_nSource;
  int32_t m_nTarget;
};

// The destination row for the k-th copied row: a new row, or with replace
// the k-th entry while there is one.
bool TargetRow(CShellTable& table, bool replace, int32_t k, int32_t& row) {
  // With replace and two existing entries, k = 0 and 1 overwrite those and k = 2 falls through to
  // an append.
  if (replace && table.EntryToRow(row, k)) return true;
  return table.AppendEntryRows(row, 1);
}

// Copies the pairs' cells of one source row into the target row: the last
// cell's code goes to result; a refusal before it would pass unseen but for
// the line that names the first.
void CopyRow(CShellTable& source, int32_t from, CShellTable& table, int32_t target,
             const std::vector<SFieldPair>& pairs, bool numbers, int& result, SRefusedCopy& refused) {
  for (const SFieldPair& pair : pairs) {
    bool written = true;
    std::wstring text;
    if (numbers) {
      double value = 0.0;
      // A source cell that yields no number is skipped, so a replaced row keeps what it had in
      // that field.
      if (!source.GetCellNumber(from, pair.m_nSource, &value)) continue;
      written = table.SetCellNumber(target, pair.m_nTarget, value, &result);
      // The text is needed only to report the first refused number, so it is not fetched for cells
      // that were written or for later refusals.
      if (!written && !refused.m_cell.Any()) (void)source.GetCellText(from, pair.m_nSource, text);
    } else {
      // Empty source text is not copied, so it does not clear the target cell of a replaced row.
      if (!source.GetCellText(from, pair.m_nSource, text) || text.empty()) continue;
      written = table.SetCellText(target, pair.m_nTarget, text, &result);
    }
    if (!written && !refused.m_cell.Any()) {
      refused.m_cell = {target, pair.m_nTarget, std::move(text)};
      // The code is saved here because the next cell's write reuses result.
      refused.m_nCode = result;
    }
  }
}

// Returns early only when no field pairs up, a field cannot be defined or a row cannot be had. A
// refused cell does not stop the copy: the remaining cells and rows are still tried.
int CopyFromTable(std::span<const CommandWord> words, std::span<const OptionEntry> options, CShellTable& table,
                  CShellTable& source, SRefusedCopy& refused) {
  const bool soft = HasOption(options, L"Ss");
  const bool create = HasOption(options, L"Cc");
  std::vector<SFieldPair> pairs;
  if (words.size() <= 3) {
    for (int32_t s = 0; s < source.GetFieldCount(false); ++s) {
      const STableField* from = source.GetField(s);
      if (!from) continue;
      const STableField* to = create ? nullptr : table.GetField(s);
      // Without create, fields pair by position and must agree in type, so a differing field is
      // left out rather than converted.
      if (create || (to && to->m_nType == from->m_nType)) pairs.push_back({s, s});
    }
  } else {
    for (size_t w = 3; w < words.size(); ++w) {
      const int32_t s = source.FindField(words[w].m_strText);
      // With create no target field exists yet, so 0 merely passes the test below. Names that are
      // not found are dropped, and the call fails only when no pair remains.
      const int32_t t = create ? 0 : table.FindField(words[w].m_strText);
      if (s >= 0 && t >= 0) pairs.push_back({s, t});
    }
  }
  if (pairs.empty()) return rc::kInvalidArgument;
  if (create) {
    for (SFieldPair& pair : pairs) {
      // Taken by value because source and table may be the same object, and DefineField below
      // changes its fields.
      const STableField from = *source.GetField(pair.m_nSource);
      // Searches for the first undefined slot. With four slots and 0 and 1 in use, the first pair
      // gets 2, the second 3, and a third pair ends in the error return.
      int32_t slot = 0;
      while (slot < table.GetFieldCount(false) && table.GetField(slot)) ++slot;
      int code = 0;
      if (slot >= table.GetFieldCount(false)) return soft ? rc::kBadFieldDefinitionSoft : rc::kBadFieldDefinition;
      if (!table.DefineField(soft, &code, slot, from.m_nType, from.m_strName, 1, 0))
        return code ? code : (soft ? rc::kBadFieldDefinitionSoft : rc::kBadFieldDefinition);
      table.SetFieldFormat(slot, from.m_bVisible, from.m_bNamePrefix, from.m_dScale, &from.m_strFormat,
                           from.m_bMissingMode, &from.m_strMissingSymbol, from.m_dMissingValue);
      pair.m_nTarget = slot;
    }
  }
  // Rows that existed when the copy began, so that a table copied into
  // itself ends.
  std::vector<int32_t> rows;
  for (int32_t row = -1; source.NextEntry(row);) rows.push_back(row);
  // Numbers are passed directly only when both tables are parameter tables; any other combination
  // goes through cell text.
  const bool numbers = source.IsParameter() && table.IsParameter();
  const bool replace = HasOption(options, L"Rr");
  int result = 0;
  for (size_t k = 0; k < rows.size(); ++k) {
    // A table that takes no more rows keeps those copied so far, and the
    // log counts them.
    const SRowsTaken taken{static_cast<int>(k), static_cast<int>(rows.size())};
    // Lets the handler below tell an appended row from a replaced one, which must not be dropped.
    const int32_t rowsBefore = table.GetRowCount();
    try {
      int32_t target = 0;
      if (!TargetRow(table, replace, static_cast<int32_t>(k), target)) {
        refused.m_rows = taken;
        return soft ? rc::kCannotAddEntrySoft : rc::kCannotAddEntry;
      }
      CopyRow(source, rows[k], table, target, pairs, numbers, result, refused);
    } catch (const std::bad_alloc&) {
      // A row memory let be appended but not filled whole goes again.
      if (table.GetRowCount() > rowsBefore) table.DropLastRow();
      // The row in progress is not counted: running out of memory at k = 3 of 5 rows records 3
      // taken of 5.
      refused.m_rows = taken;
      throw;
    }
  }
  return result;
}

// The row of an entry, appended at the end when the entry does not exist.
bool EntryOrNewRow(CShellTable& table, int32_t entry, int32_t& row) {
  return table.EntryToRow(row, entry) || table.AppendEntryRows(row, 1);
}

// Twelve elements in three columns give 4. The lower bound of 1 keeps a matrix without columns
// from dividing by zero.
int32_t ElementsPerColumn(const CShellData& data) {
  const int32_t columns = std::max(data.GetColumns(), 1);
  return data.GetNumMatrix()->GetElementCount() / columns;
}

// Fills the port's data from the table without changing its shape, so the data's own type and size
// decide how many cells are read. A missing cell ends a vector or matrix transfer, and the
// elements before it stay overwritten.
int WriteIntoPort(CShellTable& table, CShellData& data, int32_t entry, int32_t field, bool byRow) {
  auto number = [&](int32_t e, int32_t f, double& value) {
    int32_t row = 0;
    return table.EntryToRow(row, e) && table.GetCellNumber(row, f, &value);
  };
  int32_t row = 0;
  switch (data.GetType()) {
    case CShellData::TypeString: {
      std::wstring text;
      if (!table.EntryToRow(row, entry)) return rc::kNoSuchEntryIndex;
      if (!table.GetCellText(row, field, text)) return rc::kEntryLost;
      data.ReplaceString(&text);
      return 0;
    }
    case CShellData::TypeScalar: {
      double value = 0.0;
      if (!table.EntryToRow(row, entry)) return rc::kNoSuchEntryIndex;
      if (!table.GetCellNumber(row, field, &value)) return rc::kEntryLost;
      data.ReplaceScalar(value);
      return 0;
    }
    case CShellData::TypeVector:
    case CShellData::TypeMatrix: {
      const int32_t columns = data.GetType() == CShellData::TypeVector ? 1 : data.GetColumns();
      const int32_t elements = ElementsPerColumn(data);
      for (int32_t c = 0; c < columns; ++c) {
        double* column = data.GetColumnData(c);
        for (int32_t k = 0; k < elements; ++k) {
          // From entry 2 and field 1, element k = 3 of column c = 1 comes from entry 3, field 4 by
          // row, and otherwise from entry 5, field 2.
          const bool ok = byRow ? number(entry + c, field + k, column[k]) : number(entry + k, field + c, column[k]);
          if (!ok) return rc::kNoSuchEntryIndex;
        }
      }
      return 0;
    }
    default:
      return rc::kTypeMismatch;
  }
}

// A vector or matrix whose rows the table stops taking keeps those written
// and counts them in cut.
int ReadFromPort(CShellTable& table, const CShellData& data, int32_t entry, int32_t field, bool byRow,
                 SRowsTaken& cut) {
  int32_t row = 0;
  int code = 0;
  switch (data.GetType()) {
    case CShellData::TypeString:
      if (!EntryOrNewRow(table, entry, row)) return rc::kCannotAddEntry;
      return table.SetCellText(row, field, *data.GetString(), &code) ? 0 : code;
    case CShellData::TypeScalar:
      if (!EntryOrNewRow(table, entry, row)) return rc::kCannotAddEntry;
      table.SetCellNumber(row, field, data.GetScalar(), &code);
      return code;
    case CShellData::TypeVector:
    case CShellData::TypeMatrix: {
      const bool vector = data.GetType() == CShellData::TypeVector;
      const int32_t columns = vector ? 1 : data.GetColumns();
      const int32_t elements = ElementsPerColumn(data);
      // The same failure to append is reported with a different code for a vector than for a
      // matrix.
      const int failedAppend = vector ? rc::kCannotAddEntry : rc::kOutOfMemory;
      const auto cutAt = [&](int32_t taken, int32_t total) {
        cut = {taken, total};
        return failedAppend;
      };
      for (int32_t c = 0; c < columns; ++c) {
        const double* column = data.GetColumnData(c);
        // By row, a whole data column lands in one table row, so the row is found once here;
        // otherwise each element needs its own row and the lookup moves into the inner loop.
        if (byRow && !EntryOrNewRow(table, entry + c, row)) return cutAt(c, columns);
        for (int32_t k = 0; k < elements; ++k) {
          if (!byRow && !EntryOrNewRow(table, entry + k, row)) return cutAt(k, elements);
          if (!table.SetCellNumber(row, byRow ? field + k : field + c, column[k], &code)) return code;
        }
      }
      return 0;
    }
    default:
      return rc::kTypeMismatch;
  }
}

int TransferWithPort(std::span<const CommandWord> words, std::span<const OptionEntry> options, CShellTable& table,
                     CTablePort& port, SRowsTaken& cut) {
  int32_t entry = 0, field = 0;
  if (words.size() > 3) {
    int code = 0;
    if (words[3].m_strText == L"*")
      entry = table.GetEntryCount();
    else if (!ParseInteger(words[3].m_strText, entry, &code) || entry < 0)
      return code ? code : rc::kFourthArgumentInvalid;
    // An entry past the end becomes the first one not yet there: with 4 entries, 9 becomes 4.
    // Reading from the port then appends directly after the last entry, while writing a string or
    // scalar to the port reports a missing entry.
    entry = std::min(entry, static_cast<int32_t>(table.GetEntryCount()));
  }
  // Without a fifth word the field stays 0. This check comes before BeginWrite, so a bad argument
  // returns without the port having been opened.
  if (words.size() > 4 && (field = table.FindField(words[4].m_strText)) < 0) return rc::kFifthArgumentInvalid;
  CShellData* data = port.BeginWrite();
  if (!data) return 0;
  // Handed on also when memory refuses the transfer on its way.
  struct SHandOn {
    CTablePort& port;
    ~SHandOn() { port.EndWrite(); }
  } handOn{port};
  const bool byRow = HasOption(options, L"Rr");
  // With this option cells go from the table to the port; without it the port's data goes into the
  // table. Only the second direction can add rows, hence only it takes cut.
  const int code = HasOption(options, L"Ww") ? WriteIntoPort(table, *data, entry, field, byRow)
                                             : ReadFromPort(table, *data, entry, field, byRow, cut);
  return code;
}

}  // namespace

// The size check must come first, since words[2] names the other side. A table that is found but
// not extended does not end the search: the name is still tried as a port.
int CopyTableCommand(CShell* shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
                     CShellTable& table, SRefusedCopy& refused) {
  if (words.size() < 3) return rc::kTooFewArguments;
  const std::wstring& name = words[2].m_strText;
  CShellTable* source = FindShellTable(shell, name);
  if (source && source->IsExtended()) return CopyFromTable(words, options, table, *source, refused);
  // The port is owned here for the whole transfer, so it outlives the guard in TransferWithPort
  // that calls EndWrite on it.
  if (const std::unique_ptr<CTablePort> port = FindShellOutPort(shell, name))
    return TransferWithPort(words, options, table, *port, refused.m_rows);
  return rc::kTypeMismatch;
}

void LogRefusedCopy(CShell& shell, const std::wstring& tableName, std::wstring_view subCommand,
                    const CShellTable& table, const SRefusedCopy& refused) {
  // A copy that lost nothing logs nothing. Past this point both log calls are made, even if only
  // one of the two records is filled.
  if (!refused.m_cell.Any() && !refused.m_rows.Cut()) return;
  LogOrNoteLost(shell, [&] {
    const std::wstring statement = L"SET of table " + tableName + L" " + std::wstring(subCommand);
    LogRefusedItem(shell, statement, table, refused.m_cell, refused.m_nCode);
    LogRowsTaken(shell, statement, refused.m_rows);
  });
}
