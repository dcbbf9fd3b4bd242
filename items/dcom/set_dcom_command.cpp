// SET on a DCOM item: INVOKEMETHOD, SETDATA and GETDATA.
#include "items/dcom/set_dcom_command.h"

#include <cmath>
#include <cwchar>
#include <cwctype>
#include <memory>

#include "items/dcom/shell_dcom.h"
#include "items/table/refused_item.h"
#include "items/table/shell_table.h"
#include "items/table/table_row.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/items/item_lock_guard.h"
#include "shell/values/number_parser.h"
#include "shell/values/number_text.h"
#include "shell/values/port_access.h"

using platform::AutomationValue;

namespace {

// A field given by name or number; "*" or nothing is field 0.
int32_t FieldWord(const CShellTable& table, std::span<const CommandWord> words, size_t index) {
  // Callers ask for word 4 even when the command is shorter, and GetIntoVariable passes no words
  // at all; both end at field 0.
  if (index >= words.size() || words[index].m_strText == L"*") return 0;
  // A name wins over a number, so a field named "3" is found before 3 is read as an index. A word
  // that is neither gives -1, which callers must test before using it as an index.
  const int32_t field = table.FindField(words[index].m_strText);
  if (field >= 0) return field;
  int32_t number = -1;
  return ParseInteger(words[index].m_strText, number) ? number : -1;
}

AutomationValue Text(const std::wstring& text) {
  AutomationValue v;
  v.kind = AutomationValue::kText;
  v.text = text;
  return v;
}

AutomationValue Number(double number) {
  AutomationValue v;
  v.kind = AutomationValue::kNumber;
  v.number = number;
  return v;
}

// An optional sign, digits with no leading zero before another digit, one
// decimal point, an exponent: a word that reads as it is written.
bool IsPlainDecimal(std::wstring_view text) {
  // The cursor shared by the two lambdas below. Each moves it past what it recognises and leaves
  // it alone otherwise, so optional parts need no extra test.
  size_t at = 0;
  const auto digits = [&] {
    const size_t from = at;
    while (at < text.size() && std::iswdigit(text[at])) ++at;
    return at - from;
  };
  const auto sign = [&] {
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) ++at;
  };
  sign();
  const size_t integer = digits();
  // The cursor stands just past the digits, so going back by their count reaches the first one.
  // "007" is refused, while "0.5" has a single integer digit and passes.
  if (integer > 1 && text[at - integer] == L'0') return false;
  size_t fraction = 0;
  if (at < text.size() && text[at] == L'.') {
    ++at;
    fraction = digits();
  }
  // Digits on one side of the point are enough: "5." and ".5" pass, "." and "+" do not.
  if (integer + fraction == 0) return false;
  if (at < text.size() && (text[at] == L'e' || text[at] == L'E')) {
    ++at;
    sign();
    // An exponent mark needs digits, so "1e" and "1e+" are refused.
    if (digits() == 0) return false;
  }
  // Anything left over, such as the second point in "1.2.3", makes the word not plain.
  return at == text.size();
}

// One line in the log for what went otherwise than the macro wrote it.
void LogSetData(CShell& shell, const std::wstring& item, const std::wstring& what) {
  shell.LogLine(L"DCOM " + item + L" SETDATA: " + what);
}

// A word that reads as a number goes as one; where it is more than a plain
// decimal number (a date, a constant, leading zeros) the log says so, since
// the object may have wanted the text, and so it does where the number is
// beyond a double's range.
AutomationValue NumberOrText(CShell& shell, const std::wstring& item, const std::wstring& text) {
  // Gives one of three results: a word that does not parse goes as text without a log line, a
  // plain decimal goes as a number without one, and any other number goes as a number with one.
  // "007" is sent as 7 and logged.
  double number = 0;
  if (!ParseNumber(text, number)) return Text(text);
  if (!std::isfinite(number))
    LogSetData(shell, item, L"'" + text + L"' went as " + FormatNumber(number));
  else if (!IsPlainDecimal(text))
    LogSetData(shell, item, L"'" + text + L"' went as the number " + FormatNumber(number));
  return Number(number);
}

// One column is a vector, more a matrix; values arrive column by column.
AutomationValue Numbers(int32_t rows, int32_t columns, const std::vector<double>& byColumn) {
  AutomationValue v;
  // A single column has the same order in both layouts, so it is copied as it stands.
  if (columns == 1) {
    v.kind = AutomationValue::kVector;
    v.values = byColumn;
    return v;
  }
  v.kind = AutomationValue::kMatrix;
  v.rows = rows;
  v.columns = columns;
  v.values.resize(byColumn.size());
  // Turns column order into the row order that ValueAt reads. With 2 rows and 3 columns, row 1 of
  // column 0 moves from index 1 to index 3.
  for (int32_t c = 0; c < columns; ++c)
    for (int32_t r = 0; r < rows; ++r) v.values[static_cast<size_t>(r) * columns + c] = byColumn[static_cast<size_t>(c) * rows + r];
  return v;
}

// These three helpers let callers read a vector as a matrix of one column. They are meant for
// vectors and matrices, so the kind must be checked first.
int32_t ValueRows(const AutomationValue& v) { return v.kind == AutomationValue::kVector ? static_cast<int32_t>(v.values.size()) : v.rows; }
int32_t ValueColumns(const AutomationValue& v) { return v.kind == AutomationValue::kVector ? 1 : v.columns; }
double ValueAt(const AutomationValue& v, int32_t row, int32_t column) {
  return v.values[static_cast<size_t>(row) * ValueColumns(v) + column];
}

// The code of a call that failed, with EMSG saying why.
int32_t Failed(CShell& shell, const CShellDCOM& dcom, int32_t code) {
  return shell.SetReturnReason(code, dcom.GetFailure());
}

// Needs at least four words: words[2] is the symbol and words[3] the source. Unless it is literal,
// the source is tried as a table, then as an output port, then as a variable, and the first match
// wins, so a table hides a variable of the same name. The value is complete before SetSymbol runs,
// so a refused argument leaves the object untouched.
int32_t SetData(CShell& shell, CShellDCOM& dcom, std::span<const CommandWord> words, bool literal) {
  const std::wstring& symbol = words[2].m_strText;
  const std::wstring& source = words[3].m_strText;
  AutomationValue value;
  if (literal) {
    value = NumberOrText(shell, words[0].m_strText, source);
  } else if (auto* table = shell.FindItemOf<CShellTable>(source)) {
    const int32_t entries = table->GetEntryCount();
    // Without entries there would be no value to send.
    if (entries == 0) return rc::kFourthArgumentInvalid;
    const int32_t first = FieldWord(*table, words, 4);
    const STableField* field = first >= 0 ? table->GetField(first) : nullptr;
    if (!field || !field->IsDefined()) return rc::kFifthArgumentInvalid;
    // A missing or "*" count means one column; anything else must be an integer of at least 1.
    int32_t count = 1;
    if (words.size() > 5 && words[5].m_strText != L"*" && (!ParseInteger(words[5].m_strText, count) || count < 1))
      return rc::kSixthArgumentInvalid;
    // Covers all requested columns before a cell is read.
    if (!table->AreFieldsNumeric(first, count)) return rc::kWrongFieldType;
    std::vector<double> byColumn;
    // The cast comes first so that the product is computed in size_t and not in 32 bits.
    byColumn.reserve(static_cast<size_t>(count) * entries);
    std::wstring empty;  // the first cell that went as 0 without holding it
    // Walks one column at a time, starting from row -1 so that the first NextEntry finds the first
    // entry. Numbers then indexes by the entry count, so each column must yield exactly that many
    // rows.
    for (int32_t c = 0; c < count; ++c)
      for (int32_t row = -1; table->NextEntry(row);) {
        double number = 0;
        // The number is reset for each cell, so one that cannot be read goes as 0. Only the first
        // such cell is remembered, which keeps the log to one line however many there are.
        if (!table->GetCellNumber(row, first + c, &number) && empty.empty())
          empty = TableCellName(*table, row, first + c);
        byColumn.push_back(number);
      }
    // A missing measurement must not pass for a measured 0 unseen.
    if (!empty.empty()) LogSetData(shell, words[0].m_strText, empty + L" holds text or nothing and went as 0");
    value = Numbers(entries, count, byColumn);
  } else if (CSPOut* port = shell.FindOutPortByName(source, nullptr)) {
    // The access object stays in scope until the port's value has been copied.
    PortAccess access(*port);
    const CShellData* data = access.Value();
    if (!data || data->GetType() == CShellData::TypeEmpty) return rc::kNoOutputData;
    switch (data->GetType()) {
      case CShellData::TypeString:
        value = Text(*data->GetString());
        break;
      case CShellData::TypeScalar:
        value = Number(data->GetScalar());
        break;
      case CShellData::TypeVector:
      case CShellData::TypeMatrix: {
        const int32_t rows = data->GetRows(), columns = data->GetColumns();
        std::vector<double> byColumn;
        for (int32_t c = 0; c < columns; ++c)
          for (int32_t r = 0; r < rows; ++r) byColumn.push_back(data->GetElement(r, c));
        // A vector is flattened whichever way it lies: 1 x 5 and 5 x 1 both become five values. A
        // matrix keeps its shape.
        value = data->GetType() == CShellData::TypeVector ? Numbers(static_cast<int32_t>(byColumn.size()), 1, byColumn)
                                                          : Numbers(rows, columns, byColumn);
        break;
      }
      default:
        return rc::kNoSuchOutput;
    }
  } else {
    // The last resort is a variable. An unset one and one holding empty text are refused alike.
    const std::wstring text = shell.GetVariable(source);
    if (text.empty()) return rc::kFourthArgumentInvalid;
    value = NumberOrText(shell, words[0].m_strText, text);
  }
  return dcom.SetSymbol(symbol, value) ? 0 : Failed(shell, dcom, rc::kDcomFailedNoReason);
}

// Appends the value's rows to the table, its first column going into the chosen field and the
// others into the fields after it. Existing rows keep their cells. With no words the first field
// is 0.
int32_t GetIntoTable(CShell& shell, CShellTable& table, const AutomationValue& value,
                     std::span<const CommandWord> words) {
  if (value.kind != AutomationValue::kVector && value.kind != AutomationValue::kMatrix)
    return rc::kFourthArgumentInvalid;
  const int32_t first = FieldWord(table, words, 4);
  const STableField* field = first >= 0 ? table.GetField(first) : nullptr;
  if (!field || !field->IsDefined()) return rc::kFifthArgumentInvalid;
  const int32_t rows = ValueRows(value), columns = ValueColumns(value);
  if (!table.AreFieldsNumeric(first, columns)) return rc::kWrongFieldType;
  // All checks on the value and the fields come before the lock, so a refusal leaves the table as
  // it was.
  CItemLockGuard lock(&shell, &table);
  table.SetRanged(0);
  table.ModifyAllRows(-1);
  int32_t row0 = 0;
  // A value without rows has nothing to append and counts as success. Otherwise row0 is the first
  // of the new rows.
  const bool grown = rows == 0 || table.AppendRows(row0, rows);
  if (grown)
    for (int32_t r = 0; r < rows; ++r)
      for (int32_t c = 0; c < columns; ++c) table.SetCellNumber(row0 + r, first + c, ValueAt(value, r, c), nullptr);
  return grown ? 0 : rc::kCannotGrowTable;
}

// Writes the value over the upper-left part of a rows x columns matrix
// whose current elements come from `data` (none: zeros).
void WriteMatrix(CShellData& target, const CShellData* current, int32_t rows, int32_t columns,
                 const AutomationValue& value) {
  // One vector for each column, because SetMatrixFrom takes a pointer to each column's data.
  std::vector<std::vector<double>> byColumn(static_cast<size_t>(columns), std::vector<double>(static_cast<size_t>(rows)));
  for (int32_t c = 0; c < columns; ++c)
    for (int32_t r = 0; r < rows; ++r) {
      double& cell = byColumn[static_cast<size_t>(c)][static_cast<size_t>(r)];
      cell = current ? current->GetElement(r, c) : 0;
      // The old element stays wherever the value does not reach: a 2 x 2 value over a 3 x 3 matrix
      // replaces four elements and keeps five.
      if (r < ValueRows(value) && c < ValueColumns(value)) cell = ValueAt(value, r, c);
    }
  std::vector<const double*> pointers;
  // The pointers refer into byColumn, which must not be resized before the call below has used
  // them.
  for (const auto& column : byColumn) pointers.push_back(column.data());
  target.SetMatrixFrom(columns, rows, pointers.data());
}

// An empty port takes on the type and size of the value. A port that already holds something keeps
// its type and shape, so the value must be of the same kind and no larger; a smaller vector or
// matrix replaces only the leading part.
int32_t GetIntoPort(CSPOut& port, const AutomationValue& value) {
  PortAccess access(port);
  CShellData* data = access.Value();
  if (!data) return rc::kNoOutputData;
  const int type = data->GetType();
  if (type == CShellData::TypeEmpty) {
    switch (value.kind) {
      case AutomationValue::kText: data->SetString(value.text); break;
      case AutomationValue::kNumber: data->SetScalar(value.number); break;
      case AutomationValue::kVector: data->SetVectorFrom(static_cast<int>(value.values.size()), value.values.data()); break;
      case AutomationValue::kMatrix: WriteMatrix(*data, nullptr, value.rows, value.columns, value); break;
      default: return rc::kNoSuchOutput;
    }
  } else if (type == CShellData::TypeString && value.kind == AutomationValue::kText) {
    data->SetString(value.text);
  } else if (type == CShellData::TypeScalar && value.kind == AutomationValue::kNumber) {
    data->ReplaceScalar(value.number);
  } else if (type == CShellData::TypeVector && value.kind == AutomationValue::kVector &&
             static_cast<int32_t>(value.values.size()) <= data->GetRows() * data->GetColumns()) {
    // The result is gathered in full before it is set, because the tail is read from the data
    // about to be replaced. Three values into a port of five replace the first three and keep the
    // last two.
    std::vector<double> values(static_cast<size_t>(data->GetRows() * data->GetColumns()));
    for (size_t k = 0; k < values.size(); ++k)
      values[k] = k < value.values.size() ? value.values[k] : data->GetElement(0, static_cast<int>(k));
    data->SetVectorFrom(static_cast<int>(values.size()), values.data());
  } else if (type == CShellData::TypeMatrix && value.kind == AutomationValue::kMatrix &&
             value.rows <= data->GetRows() && value.columns <= data->GetColumns()) {
    const CShellData current = *data;
    WriteMatrix(*data, &current, data->GetRows(), data->GetColumns(), value);
  } else {
    return rc::kNoSuchOutput;
  }
  // Reached only after a write; the refusals above return before it, so an unchanged port is not
  // reported as changed.
  access.Changed();
  return 0;
}

// Text and numbers are stored in the variable itself. A vector or matrix goes into a new table,
// and the variable receives that table's name.
int32_t GetIntoVariable(CShell& shell, const std::wstring& variable, const AutomationValue& value) {
  switch (value.kind) {
    case AutomationValue::kText:
      shell.SetVariable(variable, value.text);
      return 0;
    case AutomationValue::kNumber:
      shell.SetVariable(variable, FormatNumber(value.number));
      return 0;
    case AutomationValue::kVector:
    case AutomationValue::kMatrix: {
      const int32_t rows = ValueRows(value), columns = ValueColumns(value);
      // The column count is checked before a table of that width is built.
      if (!CShellTable::HoldsFields(columns)) return rc::kOutOfMemory;
      auto table = std::make_unique<CShellTable>(&shell, columns, CShellTable::kExtended | CShellTable::kParameter,
                                                 rows + 2, 0);
      // Only a stop between the fields refuses them.
      int stopped = 0;
      // The code that stopped the definition is passed on as the command's result; the unfinished
      // table is freed on return.
      if (!table->DefineNumberedRun(false, &stopped, 0, columns, kFieldNum, L"id", true, 0)) return stopped;
      // Filled before it is named: a value it cannot hold leaves the variable as it was.
      if (const int32_t code = GetIntoTable(shell, *table, value, {})) return code;
      std::wstring name;
      if (!shell.MakeUniqueItemName(nullptr, name, CShellTable::kTypeCode)) return rc::kNoUniqueName;
      // release() empties the owning pointer before AddItem reports back, so this copy is what
      // allows the table to be deleted when the shell does not take it. On success the shell keeps
      // the table and it must not be deleted here.
      CShellTable* raw = table.get();
      if (!shell.AddItem(name, table.release(), 0)) {
        delete raw;
        return rc::kNoUniqueName;
      }
      // Set last, so the variable never names a table that was not added.
      shell.SetVariable(variable, name);
      return 0;
    }
    default:
      return rc::kFourthArgumentInvalid;
  }
}

// The target is tried as a table, then as a variable holding a table's name, then as an output
// port, and otherwise it is a variable to set. A second GETDATA of an array into the same variable
// therefore appends to the table the first one made, as long as that table exists.
int32_t GetData(CShell& shell, CShellDCOM& dcom, std::span<const CommandWord> words) {
  const AutomationValue value = dcom.GetSymbol(words[2].m_strText);
  // No value at all means the read failed, so the target is not even looked up.
  if (value.kind == AutomationValue::kNone) return Failed(shell, dcom, rc::kCannotGetDcomVariable);
  const std::wstring& target = words[3].m_strText;
  CShellTable* table = shell.FindItemOf<CShellTable>(target);
  if (!table) table = shell.FindItemOf<CShellTable>(shell.GetVariable(target));
  if (table) return GetIntoTable(shell, *table, value, words);
  if (CSPOut* port = shell.FindOutPortByName(target, nullptr)) return GetIntoPort(*port, value);
  return GetIntoVariable(shell, target, value);
}

int32_t InvokeCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry>,
                      CShellDCOM& item) {
  std::vector<std::wstring> arguments;
  // Everything after the method name is passed on as text in the order written; with three words
  // the list is empty.
  for (size_t i = 3; i < words.size(); ++i) arguments.push_back(words[i].m_strText);
  return item.InvokeWithStrings(words[2].m_strText, arguments) ? 0 : Failed(shell, item, rc::kDcomInvokeFailed);
}

int32_t SetDataCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
                       CShellDCOM& item) {
  // With option C the source word is itself the value and no table, port or variable is looked up.
  return SetData(shell, item, words, HasOption(options, L"Cc"));
}

int32_t GetDataCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry>,
                       CShellDCOM& item) {
  return GetData(shell, item, words);
}

using DcomSubCommands =
    CSubCommandTable<int32_t (*)(CShell&, std::span<const CommandWord>, std::span<const OptionEntry>, CShellDCOM&)>;

// Built on the first call and shared from then on. The handlers have one signature so that
// RunCommand can call whichever is selected. The number beside each equals the words it reads
// without checking: words[2] for INVOKEMETHOD, words[2] and words[3] for the other two.
const DcomSubCommands& DcomSubCommandTable() {
  static const DcomSubCommands table(
      {{L"INVOKEMETHOD", InvokeCommand, 1}, {L"SETDATA", SetDataCommand, 2}, {L"GETDATA", GetDataCommand, 2}},
      kHardSubCommandCodes);
  return table;
}

}  // namespace

// Hands out the same table that RunCommand selects from, so the listed keywords and the accepted
// ones cannot drift apart.
const CSubCommandKeywords& DcomCommands() { return DcomSubCommandTable(); }

std::span<const wchar_t* const> DcomCommandWords() { return DcomSubCommandTable().Words(); }

CShellDCOM::CShellDCOM(CShell* shell) : CShellItem(shell) {}

int32_t CShellDCOM::RunCommand(CShell& shell, std::span<const CommandWord> words,
                               std::span<const OptionEntry> options) {
  int32_t index = -1;
  // A nonzero code ends the command here; index is used only after a successful selection.
  if (const int code = DcomSubCommandTable().Select(words, false, index)) return code;
  return DcomSubCommandTable().Handler(index)(shell, words, options, *this);
}

void CShellDCOM::Describe(std::wstring& text) {
  wchar_t address[32];
  // The address tells apart items whose usage counts are equal.
  std::swprintf(address, 32, L"%p", static_cast<void*>(this));
  text = L"CShellDCOM " + std::wstring(address) + L", usage count " + std::to_wstring(GetShareCount());
}
