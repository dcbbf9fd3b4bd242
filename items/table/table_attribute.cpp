/*
 * Answers a read of a table attribute by filling a text. ReadTableAttribute holds the table's
 * lock, then describes the table, answers a table keyword, or passes the arguments on as a row and
 * field selection. A selection of numbers, made with *, yields the name of a numeric temporary
 * instead of the numbers themselves. An entry that cannot be found leaves the text as the caller
 * passed it.
 */
#include "items/table/table_attribute.h"

#include <string_view>

#include "items/table/shell_table.h"
#include "shell/core/keyword_table.h"
#include "shell/core/shell.h"
#include "shell/items/item_attribute.h"
#include "shell/items/item_lock_guard.h"
#include "shell/values/num_matrix.h"
#include "shell/values/number_parser.h"

namespace {

// Each value is the position of its word in kTableKeywords, so the two lists must change together.
enum {
  kTableIO, kTableListSep, kTableValueSep, kTableNumFormat, kTableIntFormat, kTableExtended, kTableDirectory, kTableParameter, kTableShell, kTableRanged,
  kTableFields, kTableUsers, kTableRows, kTableColumns, kTableStartSize, kTableChunkSize, kTableMemory, kTableSort
};
constexpr const wchar_t* kTableKeywords[] = {L"IO",      L"LSEP",    L"VSEP",    L"NUMFORMAT", L"INTFORMAT", L"EXTENDED",
                                        L"DIRECTORY", L"PARAMETER", L"SHELL", L"RANGED", L"FIELDS", L"USERS",
                                        L"NROW",    L"NCOL",    L"STARTSZ", L"CHUNKSZ",  L"MEMORY",   L"SORT",
                                        nullptr};
// kTagged has to stay first: it belongs to a row, and ReadRowForm takes anything above it as a
// question about a field.
enum { kTagged, kEditable, kUserDefault, kMultiRow };
constexpr const wchar_t* kRowKeywords[] = {L"TAGGED", L"EDITABLE", L"VUSERDEFAULT", L"MULTIROW", nullptr};

int32_t RowKeyword(std::wstring_view argument) {
  static const KeywordTable table(kRowKeywords);
  return table.LookupMarked(argument, false);
}

bool IsStar(const std::wstring& text) { return text == L"*"; }

void ReadKeyword(const CShellTable& table, int nKeyword, int nCount, const std::wstring* pArgs, std::wstring& text) {
  bool bTaggedIO = false;
  std::wstring io[4];
  table.GetIOSettings(bTaggedIO, io[0], io[1], io[2], io[3]);
  switch (nKeyword) {
    case kTableIO:
      text = FlagText(bTaggedIO);
      break;
    case kTableListSep:
    case kTableValueSep:
    case kTableNumFormat:
    case kTableIntFormat:
      // Works while the enum keeps these four in the order GetIOSettings fills them:
      // kTableNumFormat is 3, less 1 for kTableListSep, gives io[2], the number format.
      text = io[nKeyword - kTableListSep];
      break;
    case kTableExtended:
      text = FlagText(table.IsExtended());
      break;
    case kTableDirectory:
      text = FlagText(table.IsDirectory());
      break;
    case kTableParameter:
      text = FlagText(table.IsParameter());
      break;
    case kTableShell:
      text = ShellKeyText(table.GetShell());
      break;
    case kTableRanged:
      text = FlagText(table.IsRanged());
      break;
    case kTableFields: {
      // Alone, FIELDS gives the number of slots; with a field, its format; with a third argument,
      // one attribute, whose leading ! may be left out.
      if (nCount < 2) {
        text = std::to_wstring(table.GetFieldCount(false));
        break;
      }
      int32_t nSlot = table.FindField(pArgs[1]);
      if (nCount < 3) {
        table.GetFieldFormatText(nSlot, text);
      } else {
        std::wstring_view attribute = pArgs[2];
        if (!attribute.empty() && attribute[0] == L'!') attribute.remove_prefix(1);
        table.GetFieldAttribute(nSlot, attribute, text);
      }
      break;
    }
    case kTableUsers:
      text = std::to_wstring(table.GetShareCount());
      break;
    case kTableRows:
      // Counts entries, not stored rows, so a ranged table with 4 rows and 2 of them tagged
      // answers 2.
      text = std::to_wstring(table.GetEntryCount());
      break;
    case kTableColumns:
      text = std::to_wstring(table.GetFieldCount(false));
      break;
    case kTableStartSize:
      text = std::to_wstring(table.GetStartSize());
      break;
    case kTableChunkSize:
      text = std::to_wstring(table.GetChunkSize());
      break;
    case kTableMemory:
      // Reserved size first, then used size: a parameter table with one NUM field, 70 slots and 21
      // rows gives "1680 504".
      text = std::to_wstring(table.GetMemorySize(true)) + L' ' + std::to_wstring(table.GetMemorySize(false));
      break;
    default:  // SORT: the table keeps no record of how it was last sorted
      break;
  }
}

// The row of an entry number, or -1.
int32_t RowOfEntry(const CShellTable& table, const std::wstring& text) {
  // A text that is no integer and an entry outside the view both end as -1, so callers have one
  // case to test.
  int32_t nEntry = 0, nRow = -1;
  if (!ParseInteger(text, nEntry) || !table.EntryToRow(nRow, nEntry)) return -1;
  return nRow;
}

// A table without numbers there reads as an empty text; numbers that memory
// could not hold go to the statement to answer.
void Temporary(CShell& shell, const CShellTable& table, int nEntry, int nField, std::wstring& text) {
  std::wstring name;
  // Read before the attempt, so that failures counted earlier do not raise an exception for a
  // table that just has no numbers.
  const unsigned failures = CNumMatrix::AllocationFailures();
  if (shell.AddNumericTempFromTable(name, &table, nEntry, nField))
    text = name;
  else
    CNumMatrix::ThrowIfAllocationFailedSince(failures);
}

void ReadRowForm(CShell& shell, const CShellTable& table, int nCount, const std::wstring* pArgs, std::wstring& text) {
  const std::wstring& first = pArgs[0];
  // A simple table is read through slot 0, so a second argument can ask for the tag and nothing
  // else; other words leave the text alone.
  if (!table.IsExtended()) {
    int32_t nRow = RowOfEntry(table, first);
    if (nRow < 0) return;
    if (nCount < 2)
      table.GetCellText(nRow, 0, text);
    else if (RowKeyword(pArgs[1]) == kTagged)
      text = FlagText(table.IsRowTagged(nRow));
    return;
  }
  // Without kModeEntries the first argument names a field, not an entry, and no row is read.
  if (!(table.GetMode() & CShellTable::kModeEntries)) {
    table.GetFieldFormatText(table.FindField(first), text);
    return;
  }
  if (int32_t nKeyword = RowKeyword(first); nKeyword > kTagged) {
    if (nCount < 2) return;
    int32_t nSlot = table.FindField(pArgs[1]);
    if (nKeyword == kUserDefault) {
      // The user-default flag itself, not the field's visibility.
      if (nSlot < 0 || !table.GetFieldAttribute(nSlot, L"VUSERDEFAULT", text)) text = L"0";
    } else {
      text = FlagText(nSlot >= 0 && (nKeyword == kEditable ? table.IsFieldEditable(nSlot) : table.IsFieldMultiRow(nSlot)));
    }
    return;
  }
  if (IsStar(first)) {
    if (nCount < 2 || IsStar(pArgs[1])) {
      Temporary(shell, table, -1, -1, text);
    } else if (int32_t nSlot = table.FindField(pArgs[1]); nSlot >= 0) {
      Temporary(shell, table, -1, nSlot, text);
    }
    return;
  }
  // Both numbers are kept because Temporary takes the entry and the cell calls take the row; in a
  // view of rows 1 and 3, entry 1 is row 3.
  int32_t nEntry = 0, nRow = -1;
  if (!ParseInteger(first, nEntry) || !table.EntryToRow(nRow, nEntry)) return;
  if (nCount < 2) {
    if (table.GetMode() & CShellTable::kModeDataText)
      table.GetRowText(nRow, text);
    else
      table.FormatRow(nRow, text);
  } else if (IsStar(pArgs[1])) {
    Temporary(shell, table, nEntry, -1, text);
  } else if (RowKeyword(pArgs[1]) == kTagged) {
    text = FlagText(table.IsRowTagged(nRow));
  } else if (int32_t nSlot = table.FindField(pArgs[1]); nSlot >= 0) {
    table.GetCellText(nRow, nSlot, text);
  }
}

void Describe(const CShellTable& table, std::wstring& text) {
  const wchar_t* visible = table.IsRanged() ? L"tagged" : L"all";
  std::wstring size = std::to_wstring(table.GetEntryCount());
  if (!table.IsExtended()) {
    text = L"type=simple, size=" + size + L", visible=" + visible;
    return;
  }
  // Directory is asked first, so a table that is both is named a directory.
  const wchar_t* kind = table.IsDirectory() ? L"directory" : table.IsParameter() ? L"parameter" : L"extended";
  text = std::wstring(L"type=") + kind + L", fields=" + std::to_wstring(table.GetFieldCount(false)) + L", size=" +
         size + L", visible=" + visible;
}

}  // namespace

void ReadTableAttribute(CShell& shell, std::wstring& text, int nCount, const std::wstring* pArgs, CShellTable& table) {
  static const KeywordTable keywords(kTableKeywords);
  CItemLockGuard lock(&shell, &table);  // released too when memory runs out
  if (nCount == kDescribeItem || !pArgs) {
    Describe(table, text);
  } else if (nCount >= 1) {
    // Table keywords win over the row form; a negative result leaves the first argument to be read
    // there as an entry, a field or a *.
    int32_t nKeyword = SelectAttributeKeyword(keywords, pArgs[0], false);
    if (nKeyword >= 0)
      ReadKeyword(table, nKeyword, nCount, pArgs, text);
    else
      ReadRowForm(shell, table, nCount, pArgs, text);
  }
}
