#include <algorithm>
#include <atomic>
#include <new>

#include "items/table/refused_item.h"
#include "items/table/shell_table.h"
#include "items/table/table_clipboard.h"
#include "items/table/table_shell_links.h"
#include "shell/core/key_compare.h"
#include "shell/core/return_codes.h"
#include "shell/values/num_matrix.h"
#include "shell/values/number_parser.h"
#include "shell/values/shell_data.h"

using Guard = platform::CriticalSectionLock;

namespace {

std::atomic<CTableClipboard*> g_pClipboard{nullptr};

bool ReadListNumber(const std::wstring& text, double* value) { return ParseNumber(text, *value); }

// Row index of an assignment: "*" the next new row, or an integer from 0.
bool ReadRowIndex(const std::wstring& text, int32_t entryCount, bool starAllowed, int32_t& row) {
  if (text == L"*") {
    row = entryCount;
    return starAllowed;
  }
  return ParseInteger(text, row) && row >= 0;
}

const wchar_t* const kAttributeIndexes[] = {L"!EDITABLE", L"!VUSERDEFAULT", L"!VDEFAULT", L"!VONLY",
                                            L"!VTABLE",   L"!VFIELD",       L"!MULTIROW"};
constexpr uint32_t kAttributeFlags[] = {
    STableField::kEditable, STableField::kValueUserDefault, STableField::kValueDefault, STableField::kValueOnly, 0, 0,
    STableField::kMultiRow};
constexpr int kAssignVTable = 4, kAssignVField = 5;

}  // namespace

void SetTableClipboard(CTableClipboard* clipboard) { g_pClipboard = clipboard; }
CTableClipboard* GetTableClipboard() { return g_pClipboard; }

// New rows of a ranged view are tagged: untagged they would be no entries,
// and whatever is written to them would be lost from view.
bool CShellTable::AppendEntryRows(int32_t& firstRow, int32_t count) {
  Guard lock(m_cs);
  if (!AppendRows(firstRow, count)) return false;
  if (m_bRanged) {
    // The new rows come last, so their entries go to the end of the index;
    // a rebuild per appended row would make a long copy quadratic. A row
    // is tagged once its entry has room: one memory refused that room
    // stays untagged, and its taker finds tags and index agreeing.
    for (int32_t r = firstRow; r < m_nRows; ++r) {
      m_tagIndex.push_back(r);
      m_tags[static_cast<size_t>(r)] = true;
      ++m_nTagged;
    }
  }
  return true;
}

bool CShellTable::AppendUpTo(int32_t entry) {
  Guard lock(m_cs);
  const int32_t entries = GetEntryCount();
  if (entry < entries) return true;
  // The last entry of all would make one row more than a count holds.
  const int64_t count = static_cast<int64_t>(entry) - entries + 1;
  int32_t first = 0;
  return count <= INT32_MAX && AppendEntryRows(first, static_cast<int32_t>(count));
}

int CShellTable::AssignValue(std::span<const std::wstring> indexes, const CNumMatrix& values) {
  Guard lock(m_cs);
  const int n = values.GetRows();
  std::vector<double> column(static_cast<size_t>(std::max(n, 0)));
  if (n > 0) values.GetColumn(0, column.data());
  const bool withField = indexes.size() >= 2 && indexes[1] != L"*";
  if (withField) {
    const int32_t slot = FindField(indexes[1]);
    if (slot < 0) return rc::kNoSuchField;
    // A number the field cannot take is refused before any row is added,
    // as a text a numeric cell cannot take is.
    if (!IsNumericFieldType(m_fields[static_cast<size_t>(slot)].m_nType)) return rc::kNumericFieldExpected;
    if (indexes.empty() || indexes[0] == L"*") {
      if (n > GetEntryCount() && !AppendUpTo(n - 1)) return rc::kBadTableIndex;
      SetColumnNumbers(slot, column.data(), n);
    } else {
      int32_t entry = 0;
      if (n != 1 || !ReadRowIndex(indexes[0], 0, false, entry) || !AppendUpTo(entry)) return rc::kBadTableIndex;
      int32_t row = 0;
      if (EntryToRow(row, entry)) SetCellNumber(row, slot, column[0], nullptr);
    }
  } else {
    int32_t entry = 0;
    if (indexes.empty() || !ReadRowIndex(indexes[0], 0, false, entry) || !AppendUpTo(entry)) return rc::kBadTableIndex;
    SetRowNumbers(entry, column.data(), n);
  }
  m_nChange |= kChangedData;
  return 0;
}

int CShellTable::AssignData(std::span<const std::wstring> indexes, const CShellData& value) {
  const CNumMatrix* matrix = value.GetNumMatrix();
  if (!matrix || !matrix->IsValid()) return rc::kTypeMismatch;
  return AssignValue(indexes, *matrix);
}

int CShellTable::AssignTable(std::span<const std::wstring> indexes, CShellTable& source) {
  CNumMatrix matrix;
  if (!matrix.SetFromTable(&source, -1, -1)) return rc::kTypeMismatch;
  return AssignValue(indexes, matrix);
}

int CShellTable::SetFieldFlags(std::span<const std::wstring> indexes, const std::wstring& text, int attribute) {
  if (indexes.size() < 2) return rc::kTooFewArguments;
  if (indexes.size() > 3) return rc::kTooManyArguments;
  const int32_t first = FindField(indexes[1]);
  if (first < 0) return rc::kNoSuchField;
  int32_t count = 1;
  if (indexes.size() == 3 && (!ParseInteger(indexes[2], count) || count < 1)) return rc::kThirdArgumentInvalid;
  int32_t flag = 0;
  if (kAttributeFlags[attribute] && !ParseInteger(text, flag)) return rc::kNumberExpected;
  for (int32_t slot = first + count - 1; slot >= first; --slot) {
    if (!IsDefinedSlot(slot)) return rc::kNoSuchField;
    if (attribute == kAssignVTable) {
      SetFieldValueTableName(slot, text);
    } else if (attribute == kAssignVField) {
      const CShellTable* values = GetFieldValueTable(slot);
      if (!values) return rc::kNoValueTable;
      const int32_t field = values->LookupField(&text);
      if (field < 0) return rc::kNoSuchField;
      SetFieldValueField(slot, field);
    } else {
      SetFieldFlag(slot, kAttributeFlags[attribute], flag != 0);
    }
  }
  return 0;
}

int CShellTable::AssignText(std::span<const std::wstring> indexes, const std::wstring& text) {
  // The attribute forms may look up another table through the shell; they
  // run without this table's section, so that no two sections nest.
  if (!indexes.empty())
    for (int a = 0; a < 7; ++a)
      if (EqualNoCase(indexes[0], kAttributeIndexes[a])) return SetFieldFlags(indexes, text, a);
  Guard lock(m_cs);
  if (IsParameter()) {
    CNumMatrix matrix;
    if (!matrix.ParseList(text, ReadListNumber)) return rc::kInvalidArgument;
    return AssignValue(indexes, matrix);
  }
  int32_t entry = 0;
  if (indexes.empty() || indexes.size() > 2 || !ReadRowIndex(indexes[0], GetEntryCount(), true, entry))
    return rc::kInvalidArgument;
  const bool withField = indexes.size() == 2 && indexes[1] != L"*";
  if (withField && EqualNoCase(indexes[1], L"!tag")) {
    int32_t tag = 0;
    if (!ParseInteger(text, tag)) return rc::kNumberExpected;
    if (!AppendUpTo(entry)) return rc::kOutOfMemory;
    int32_t row = 0;
    if (EntryToRow(row, entry)) SetRowTag(row, tag != 0 ? 1 : 0, nullptr);
    return 0;
  }
  const int32_t slot = withField ? FindField(indexes[1]) : -1;
  if (withField && slot < 0) return rc::kNoSuchField;
  // A text the cell cannot take answers as SET does, before any row is
  // added: the cell keeps its value, and the macro learns that it did.
  SCellNumber cell;
  int code = 0;
  if (withField && !ReadFieldText(slot, text, cell, &code)) return code;
  if (!AppendUpTo(entry)) return withField ? rc::kOutOfMemory : rc::kNotExecuted;
  int32_t row = 0;
  if (!EntryToRow(row, entry)) return 0;
  if (!withField) {
    // Items the fields do not take keep their cells, as LOAD's do: the log
    // names the first.
    if (const SRefusedItem refused = SetRowFromText(row, text); refused.Any() && GetShell())
      LogRefusedItem(*GetShell(), L"assignment to a table row", *this, refused);
    return 0;
  }
  StoreCellText(row, slot, text.empty(), cell);
  return 0;
}

// The clipboard is read and written without the table's section: its owner
// thread may itself be waiting for this table (a list view polling it).
bool CShellTable::PasteFromClipboard(bool replace, bool emptyAfter, int* code, SRowsTaken* cut) {
  if (code) *code = 0;
  if (replace) ModifyAllRows(-1);
  CTableClipboard* clipboard = GetTableClipboard();
  std::wstring text;
  int result = rc::kClipboardFailed;
  if (!clipboard || !clipboard->ReadText(text, emptyAfter, result)) {
    if (code) *code = result;
    return false;
  }
  Guard lock(m_cs);
  // A table that takes no more rows keeps those pasted so far; the lines
  // from `start` on are counted, which allocates nothing.
  int taken = 0;
  const auto cutAt = [&](size_t start) {
    if (!cut) return;
    int left = 0;
    for (size_t at = start; at < text.size(); ++left) {
      const size_t end = text.find(L"\r\n", at);
      at = end == std::wstring::npos ? text.size() : end + 2;
    }
    *cut = {taken, taken + left};
  };
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L"\r\n", start);
    const size_t next = end == std::wstring::npos ? text.size() : end + 2;
    if (end == std::wstring::npos) end = text.size();
    const int32_t rowsBefore = m_nRows;
    try {
      int32_t row = 0;
      if (!AppendEntryRows(row, 1)) {
        cutAt(start);
        if (code) *code = rc::kCannotAddEntry;
        return false;
      }
      if (const SRefusedItem refused = SetRowFromText(row, text.substr(start, end - start));
          refused.Any() && GetShell())
        LogRefusedItem(*GetShell(), L"PASTE into a table", *this, refused);
    } catch (const std::bad_alloc&) {
      // A row memory let be appended but not filled whole goes again.
      if (m_nRows > rowsBefore) DropLastRow();
      cutAt(start);
      throw;
    }
    ++taken;
    start = next;
  }
  return true;
}

bool CShellTable::CopyToClipboard(bool dataText, int* code) {
  if (code) *code = 0;
  std::wstring text, line;
  {
    Guard lock(m_cs);
    for (int32_t r = 0; r < m_nRows; ++r) {
      if (!IsReachable(r)) continue;
      if (dataText)
        GetRowText(r, line);
      else
        FormatRow(r, line);
      text += line;
      text += L"\r\n";
    }
  }
  CTableClipboard* clipboard = GetTableClipboard();
  int result = rc::kClipboardFailed;
  if (clipboard && clipboard->WriteText(text, result)) return true;
  if (code) *code = result;
  return false;
}
