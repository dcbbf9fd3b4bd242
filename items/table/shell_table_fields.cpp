/*
 * Defines, renames, describes and reads the fields of a shell table, and turns its cells into
 * text. Methods that work on a slot take m_cs and check the slot before they index m_fields;
 * helpers such as SetFieldSlot and NumbersInUse leave both to their caller. The setters,
 * SetColumnInfo aside, record what they changed as bits in m_nChange. A failed definition hands
 * its code back through an optional pointer, with a separate set of codes for soft callers. Text
 * is built from FormatRow through FormatCell, which takes a number from Column for a parameter
 * table and a stored cell from Cells for other tables.
 */
#include <algorithm>
#include <charconv>
#include <iterator>

#include "items/table/shell_table.h"
#include "items/table/table_shell_links.h"
#include "platform/process/end_signal.h"
#include "shell/core/key_compare.h"
#include "shell/core/keyword_table.h"
#include "shell/core/return_codes.h"
#include "shell/language/format_arguments.h"
#include "shell/language/name_check.h"
#include "shell/values/number_parser.h"
#include "shell/values/number_text.h"

using Guard = platform::CriticalSectionLock;

namespace {

// The order must match Attribute: GetFieldAttribute uses the index of the word found as the enum
// value, so SCALE at index 3 has to be kAttrScale. A new word goes into both lists at the same
// place.
const wchar_t* const kAttributeWords[] = {L"NAME",  L"TYPE",     L"VISIBLE",      L"SCALE",    L"FORMAT",
                                          L"MMODE", L"MVALUE",   L"MSYMBOL",      L"HEADER",   L"WIDTH",
                                          L"ALIGN", L"SORTABLE", L"EDITABLE",     L"VTABLE",   L"VFIELD",
                                          L"VONLY", L"VDEFAULT", L"VUSERDEFAULT", L"MULTIROW", nullptr};
enum Attribute {
  kAttrName,
  kAttrType,
  kAttrVisible,
  kAttrScale,
  kAttrFormat,
  kAttrMMode,
  kAttrMValue,
  kAttrMSymbol,
  kAttrHeader,
  kAttrWidth,
  kAttrAlign,
  kAttrSortable,
  kAttrEditable,
  kAttrVTable,
  kAttrVField,
  kAttrVOnly,
  kAttrVDefault,
  kAttrVUserDefault,
  kAttrMultiRow
};

const KeywordTable& AttributeTable() {
  // Built on the first call and kept; the language makes this initialisation happen once even when
  // several threads arrive together.
  static const KeywordTable table(kAttributeWords);
  return table;
}

int Code(bool soft, int hard, int twin) { return soft ? twin : hard; }

// Returns false so that a caller can store the code and leave in one statement. A null code
// pointer means that the caller wants only the result.
bool FailField(int* code, int value) {
  if (code) *code = value;
  return false;
}

std::wstring Flag(bool on) { return on ? L"1" : L"0"; }

}  // namespace

// Scans m_fields without taking m_cs, so the caller must hold it. Case is ignored, and slots that
// are not defined do not block a name.
bool CShellTable::IsFieldNameUsed(std::wstring_view name) const {
  return std::any_of(m_fields.begin(), m_fields.end(),
                     [&](const STableField& f) { return f.IsDefined() && EqualNoCase(f.m_strName, name); });
}

bool CShellTable::IsFieldName(std::wstring_view name) { return !name.empty() && IsValidItemName(name, false); }

// Returns 0 when the slot can be defined, otherwise the first fault in a fixed order, which
// decides the code a caller sees when several things are wrong. The range tests must stay ahead of
// the access to m_fields. The caller holds m_cs.
int CShellTable::DefinitionFault(bool soft, int32_t slot, int32_t type, bool fieldName) const {
  if (slot < 0) return Code(soft, rc::kNegativeFieldIndex, rc::kNegativeFieldIndexSoft);
  if (slot >= m_nFieldCount) return Code(soft, rc::kTooManyFields, rc::kTooManyFieldsSoft);
  if (m_fields[static_cast<size_t>(slot)].IsDefined()) return Code(soft, rc::kFieldRedefined, rc::kFieldRedefinedSoft);
  if (type < 1 || type > 4 || !fieldName) return Code(soft, rc::kBadFieldType, rc::kBadFieldTypeSoft);
  if (IsParameter() && !IsNumericFieldType(type))
    return Code(soft, rc::kNonNumericParameterField, rc::kNonNumericParameterFieldSoft);
  return 0;
}

// The numbering argument decides what a name already in use leads to: 0 refuses it, 1 asks
// UniqueFieldName for another one counting from 1, and other values call UniqueFieldName with the
// given start even when the plain name is free. Nothing is changed in the table until the checks
// have passed.
bool CShellTable::DefineField(bool soft, int* code, int32_t slot, int32_t type, const std::wstring& name, int numbering,
                              int32_t start) {
  Guard lock(m_cs);
  if (const int fault = DefinitionFault(soft, slot, type, IsFieldName(name))) return FailField(code, fault);
  std::wstring unique = name;
  if (numbering == 0) {
    if (IsFieldNameUsed(name)) return FailField(code, Code(soft, rc::kFieldRedefined, rc::kFieldRedefinedSoft));
  } else if (numbering == 1) {
    if (IsFieldNameUsed(name)) unique = UniqueFieldName(name, 1);
  } else {
    unique = UniqueFieldName(name, start);
  }
  SetFieldSlot(slot, type, unique);
  if (code) *code = 0;
  return true;
}

// Collects the numbers that follow the prefix in the names of defined fields, so that a run can
// test each candidate without scanning the fields again. With the prefix "col", the names "col7"
// and "COL12" give 7 and 12, while "col", "col07" and "col7a" give nothing.
std::unordered_set<int64_t> CShellTable::NumbersInUse(std::wstring_view prefix) const {
  // A number written as std::to_wstring writes it: no sign, no leading
  // zero, and few enough digits for the count.
  constexpr size_t kMostDigits = 18;
  std::unordered_set<int64_t> numbers;
  for (const STableField& field : m_fields) {
    const std::wstring_view name = field.m_strName;
    // The length tests come first: they ensure that the comparison has a whole prefix to read and
    // that at least one character is left after it. At most 18 digits stay below the limit of
    // int64_t, so the sum below cannot overflow.
    if (!field.IsDefined() || name.size() <= prefix.size() || name.size() - prefix.size() > kMostDigits ||
        CompareNoCase(name.data(), prefix.data(), prefix.size()) != 0)
      continue;
    const std::wstring_view digits = name.substr(prefix.size());
    // A number with a leading zero is skipped because std::to_wstring would never produce it, so
    // it cannot clash with a generated name. A single "0" does count.
    if ((digits.size() > 1 && digits[0] == L'0') ||
        !std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
      continue;
    int64_t number = 0;
    for (const wchar_t c : digits) number = number * 10 + (c - L'0');
    numbers.insert(number);
  }
  return numbers;
}

// Defines count fields in consecutive slots, each named by the prefix and a number. With start 1,
// count 3 and a field ending in 2 already there, renumbering gives the numbers 1, 3 and 4; without
// it the run fails at 2. Fields defined before a failure stay defined. A count of zero or less
// succeeds without any check.
bool CShellTable::DefineNumberedRun(bool soft, int* code, int32_t slot, int32_t count, int32_t type,
                                    const std::wstring& name, bool renumber, int32_t start) {
  Guard lock(m_cs);
  // The run's own names differ by their numbers: only the fields defined
  // before it can hold one, and those are read once.
  const std::unordered_set<int64_t> used = NumbersInUse(name);
  // Digits after a name change nothing of whether it is one: the name of
  // every field is checked at once (the name itself when renumbered, as
  // DefineField checks it).
  const bool fieldName = IsFieldName(renumber ? name : name + L"0");
  // Held in 64 bits because skipping used numbers or a start near the int32_t limit may carry it
  // past that range.
  int64_t number = start;
  for (int32_t k = 0; k < count; ++k, ++number) {
    // A stop comes between fields: the statement ends without the rest.
    if (k % 4096 == 0 && platform::GetEndSignal()) return FailField(code, rc::kNotExecuted);
    // This ends because the set is finite. The loop header then steps past the number just taken,
    // so a run does not give the same number twice.
    if (renumber)
      while (used.contains(number)) ++number;
    const std::wstring numbered = name + std::to_wstring(number);
    // Checked for each slot, because a later one may already be defined or lie past m_nFieldCount
    // even though the first was fine.
    if (const int fault = DefinitionFault(soft, slot + k, type, fieldName)) return FailField(code, fault);
    if (!renumber && used.contains(number))
      return FailField(code, Code(soft, rc::kFieldRedefined, rc::kFieldRedefinedSoft));
    SetFieldSlot(slot + k, type, numbered);
  }
  if (code) *code = 0;
  return true;
}

// Overwrites a slot without checking it; callers hold m_cs and have already had the slot, type and
// name accepted.
void CShellTable::SetFieldSlot(int32_t slot, int32_t type, const std::wstring& name) {
  STableField& field = m_fields[static_cast<size_t>(slot)];
  // Comes before the assignments, so that no setting left from an earlier use of the slot carries
  // over into the new field.
  field.Reset();
  field.m_nType = type;
  field.m_strName = name;
  field.m_strFormat = DefaultFieldFormat(type);
  m_nChange |= kChangedFields;
}

bool CShellTable::RenameField(bool soft, int* code, int32_t slot, const std::wstring& name) {
  Guard lock(m_cs);
  if (slot < 0) return FailField(code, Code(soft, rc::kNegativeFieldIndex, rc::kNegativeFieldIndexSoft));
  if (slot >= m_nFieldCount) return FailField(code, Code(soft, rc::kTooManyFields, rc::kTooManyFieldsSoft));
  if (!IsDefinedSlot(slot)) return FailField(code, Code(soft, rc::kNoSuchField, rc::kNoSuchFieldSoft));
  if (name.empty() || !IsValidItemName(name, false))
    return FailField(code, Code(soft, rc::kBadFieldName, rc::kBadFieldNameSoft));
  // Names stay unique: a second field of the same name could never be found
  // by its name again.
  STableField& field = m_fields[static_cast<size_t>(slot)];
  // A field's own name is let through when only its case differs, so "abc" can become "ABC"; the
  // scan alone would find the field itself and refuse.
  if (!EqualNoCase(field.m_strName, name) && IsFieldNameUsed(name))
    return FailField(code, Code(soft, rc::kFieldRedefined, rc::kFieldRedefinedSoft));
  field.m_strName = name;
  m_nChange |= kChangedFields;
  if (code) *code = 0;
  return true;
}

bool CShellTable::UndefineField(int32_t slot) {
  Guard lock(m_cs);
  if (!IsDefinedSlot(slot)) return false;
  // The cells are cleared in all rows, reachable or not, so that a field defined here later does
  // not start with old values. Sort also counts on such a slot holding only empty cells. A
  // parameter table keeps the numbers in its column.
  if (!IsParameter())
    for (int32_t r = 0; r < m_nRows; ++r) Cells(r)[slot].Clear();
  m_fields[static_cast<size_t>(slot)].Reset();
  m_nChange |= kChangedFields;
  return true;
}

// Accepts a slot number or a name and returns the slot, or -1. Text that parses as an integer is
// taken as a slot and never compared with names, so "3" means slot 3 and gives -1 if that slot is
// not defined.
int32_t CShellTable::FindField(std::wstring_view name) const {
  if (name.empty()) return -1;
  Guard lock(m_cs);
  int32_t slot = 0;
  if (ParseInteger(name, slot)) return IsDefinedSlot(slot) ? slot : -1;
  for (int32_t k = 0; k < m_nFieldCount; ++k)
    if (m_fields[static_cast<size_t>(k)].IsDefined() && EqualNoCase(m_fields[static_cast<size_t>(k)].m_strName, name))
      return k;
  return -1;
}

int32_t CShellTable::LookupField(const std::wstring* name) const { return name ? FindField(*name) : -1; }

// Negative integers, a zero scale, a null or empty format and a null symbol leave the present
// setting alone. The missing value has no such mark and is stored on each call, so a caller has to
// pass the present one to keep it.
bool CShellTable::SetFieldFormat(int32_t slot, int visible, int prefix, double scale, const std::wstring* format,
                                 int missingMode, const std::wstring* missingSymbol, double missingValue) {
  Guard lock(m_cs);
  if (!IsDefinedSlot(slot)) return false;
  STableField& field = m_fields[static_cast<size_t>(slot)];
  if (visible >= 0) field.m_bVisible = visible != 0;
  if (prefix >= 0) field.m_bNamePrefix = prefix != 0;
  if (missingMode >= 0) field.m_bMissingMode = missingMode != 0;
  if (scale != 0.0) field.m_dScale = scale;
  if (format && !format->empty()) {
    if (!EqualNoCase(*format, L"AUTO")) {
      field.m_strFormat = *format;
    } else if (IsNumericFieldType(field.m_nType)) {
      field.m_strFormat = field.m_nType == kFieldInt ? L"%.0f" : L"%.20lg";
    } else {
      // AUTO for a text field measures the reachable rows as they are now and is not recomputed
      // here when cells change. A longest text of 7 characters gives "%-8.8s": left-aligned, with
      // one blank to spare. With no rows or only empty texts the width is 1.
      size_t longest = 0;
      for (int32_t r = 0; r < m_nRows; ++r)
        if (IsReachable(r)) longest = std::max(longest, Cells(r)[slot].m_strText.size());
      const std::wstring width = std::to_wstring(longest + 1);
      field.m_strFormat = L"%-" + width + L"." + width + L"s";
    }
  }
  if (missingSymbol) field.m_strMissingSymbol = *missingSymbol;
  field.m_dMissingValue = missingValue;
  m_nChange |= kChangedFields | kChangedData;
  return true;
}

// As in SetFieldFormat, a negative number or a null header means no change. A width of 0 is
// stored, whereas SetColumnInfo ignores it.
bool CShellTable::SetColumnFormat(int32_t slot, const std::wstring* header, double width, int align, int sortable,
                                  int editable, int multiRow) {
  Guard lock(m_cs);
  if (!IsDefinedSlot(slot)) return false;
  STableField& field = m_fields[static_cast<size_t>(slot)];
  if (header) field.m_strHeader = *header;
  if (width >= 0) field.m_dWidth = width;
  if (align >= 0) field.SetFlag(STableField::kAlign, align != 0);
  if (sortable >= 0) field.SetFlag(STableField::kSortable, sortable != 0);
  if (editable >= 0) field.SetFlag(STableField::kEditable, editable != 0);
  if (multiRow >= 0) field.SetFlag(STableField::kMultiRow, multiRow != 0);
  m_nChange |= kChangedFields | kChangedData;
  return true;
}

// Replaces the whole value table setting rather than merging into it, so flags of an earlier call
// do not survive. A null or empty table name removes the link.
bool CShellTable::SetValueTable(int32_t slot, const std::wstring* tableName, int32_t valueField, bool only,
                                bool byDefault, bool userDefault, bool multiRow) {
  Guard lock(m_cs);
  if (!IsDefinedSlot(slot)) return false;
  STableField& field = m_fields[static_cast<size_t>(slot)];
  field.m_strValueTable = tableName ? *tableName : std::wstring();
  field.m_nValueField = valueField;
  // Must precede the SetFlag calls below, or it could wipe what they set.
  field.m_nFlags &= ~STableField::kValueFlags;
  field.SetFlag(STableField::kMultiRow, multiRow);
  field.SetFlag(STableField::kValueUserDefault, userDefault);
  // The default and only flags are set just when a table is named; the user default and multi-row
  // flags do not depend on one.
  if (!field.m_strValueTable.empty()) {
    field.SetFlag(STableField::kValueTable, true);
    field.SetFlag(STableField::kValueDefault, byDefault);
    field.SetFlag(STableField::kValueOnly, only);
  }
  m_nChange |= kChangedFields | kChangedData;
  return true;
}

bool CShellTable::SetFieldFlag(int32_t slot, uint32_t flag, bool on) {
  Guard lock(m_cs);
  if (!IsDefinedSlot(slot)) return false;
  m_fields[static_cast<size_t>(slot)].SetFlag(flag, on);
  m_nChange |= kChangedFields;
  return true;
}

bool CShellTable::SetFieldValueTableName(int32_t slot, const std::wstring& name) {
  Guard lock(m_cs);
  if (!IsDefinedSlot(slot)) return false;
  m_fields[static_cast<size_t>(slot)].m_strValueTable = name;
  m_nChange |= kChangedFields;
  return true;
}

bool CShellTable::SetFieldValueField(int32_t slot, int32_t valueField) {
  Guard lock(m_cs);
  if (!IsDefinedSlot(slot)) return false;
  m_fields[static_cast<size_t>(slot)].m_nValueField = valueField;
  m_nChange |= kChangedFields;
  return true;
}

// Joins type, name, visibility, prefix flag and scale with blanks. The format follows only if it
// is not empty, and the missing value with its symbol only while missing mode is on, so the number
// of parts varies.
bool CShellTable::GetFieldFormatText(int32_t slot, std::wstring& text) const {
  Guard lock(m_cs);
  text.clear();
  if (!IsDefinedSlot(slot)) return false;
  const STableField& f = m_fields[static_cast<size_t>(slot)];
  text = std::to_wstring(f.m_nType) + L" " + f.m_strName + L" " + Flag(f.m_bVisible) + L" " + Flag(f.m_bNamePrefix) +
         L" " + FormatNumber(f.m_dScale);
  if (!f.m_strFormat.empty()) text += L" " + f.m_strFormat;
  if (f.m_bMissingMode) text += L" " + FormatNumber(f.m_dMissingValue) + L" " + f.m_strMissingSymbol;
  return true;
}

// The text is cleared before the checks, so an unknown attribute or undefined slot leaves it empty
// and returns false rather than keeping the caller's old content.
bool CShellTable::GetFieldAttribute(int32_t slot, std::wstring_view attribute, std::wstring& text) const {
  Guard lock(m_cs);
  text.clear();
  const int32_t which = AttributeTable().Lookup(attribute, false);
  if (!IsDefinedSlot(slot) || which < 0) return false;
  const STableField& f = m_fields[static_cast<size_t>(slot)];
  switch (which) {
    case kAttrName:
      text = f.m_strName;
      break;
    case kAttrType:
      text = FieldTypeName(f.m_nType);
      break;
    case kAttrVisible:
      text = Flag(f.m_bVisible);
      break;
    case kAttrScale:
      // A text field reports a scale of 1 whatever m_dScale holds.
      text = FormatNumber(IsTextFieldType(f.m_nType) ? 1.0 : f.m_dScale);
      break;
    case kAttrFormat:
      text = f.m_strFormat;
      break;
    case kAttrMMode:
      text = Flag(f.m_bMissingMode);
      break;
    case kAttrMValue:
      text = FormatNumber(f.m_dMissingValue);
      break;
    case kAttrMSymbol:
      text = f.m_strMissingSymbol;
      break;
    case kAttrHeader:
      text = f.m_strHeader;
      break;
    case kAttrWidth:
      text = FormatNumber(f.m_dWidth);
      break;
    case kAttrAlign:
      text = Flag(f.HasFlag(STableField::kAlign));
      break;
    case kAttrSortable:
      text = Flag(f.HasFlag(STableField::kSortable));
      break;
    case kAttrEditable:
      text = Flag(f.HasFlag(STableField::kEditable));
      break;
    case kAttrVTable:
      text = f.m_strValueTable;
      break;
    case kAttrVField:
      text = std::to_wstring(f.m_nValueField);
      break;
    case kAttrVOnly:
      text = Flag(f.HasFlag(STableField::kValueOnly));
      break;
    case kAttrVDefault:
      text = Flag(f.HasFlag(STableField::kValueDefault));
      break;
    case kAttrVUserDefault:
      text = Flag(f.HasFlag(STableField::kValueUserDefault));
      break;
    // Reached for kAttrMultiRow, the last word in the table. A word added after it would also land
    // here unless it gets a case of its own.
    default:
      text = Flag(f.HasFlag(STableField::kMultiRow));
      break;
  }
  return true;
}

bool CShellTable::IsFieldVisible(int32_t slot) const {
  Guard lock(m_cs);
  return IsDefinedSlot(slot) && m_fields[static_cast<size_t>(slot)].m_bVisible;
}

bool CShellTable::IsFieldMultiRow(int32_t slot) const {
  Guard lock(m_cs);
  return IsDefinedSlot(slot) && m_fields[static_cast<size_t>(slot)].HasFlag(STableField::kMultiRow);
}

bool CShellTable::IsFieldEditable(int32_t slot) const {
  Guard lock(m_cs);
  return IsDefinedSlot(slot) && m_fields[static_cast<size_t>(slot)].HasFlag(STableField::kEditable);
}

// Returns null if the slot is undefined or no table is named. The name is copied under m_cs and
// looked up after the lock is released, so this table is not held while the other one is searched
// for.
CShellTable* CShellTable::GetFieldValueTable(int32_t slot) const {
  std::wstring name;
  {
    Guard lock(m_cs);
    if (!IsDefinedSlot(slot)) return nullptr;
    name = m_fields[static_cast<size_t>(slot)].m_strValueTable;
  }
  return name.empty() ? nullptr : FindShellTable(GetShell(), name);
}

// Gives false for an undefined or hidden field and then leaves the output arguments as they were.
bool CShellTable::GetColumnInfo(int32_t slot, std::wstring& header, double& width, bool& align, bool& sortable,
                                bool& sortMark, bool& editable, bool& multiRow) const {
  Guard lock(m_cs);
  if (!IsDefinedSlot(slot) || !m_fields[static_cast<size_t>(slot)].m_bVisible) return false;
  const STableField& f = m_fields[static_cast<size_t>(slot)];
  // A column without a header of its own shows the field name.
  header = f.m_strHeader.empty() ? f.m_strName : f.m_strHeader;
  width = f.m_dWidth;
  align = f.HasFlag(STableField::kAlign);
  sortable = f.HasFlag(STableField::kSortable);
  sortMark = f.HasFlag(STableField::kSortDescending);
  editable = f.HasFlag(STableField::kEditable);
  multiRow = f.HasFlag(STableField::kMultiRow);
  return true;
}

// Takes over column settings for a visible field. A width that is not above 0 and a negative sort
// mark are ignored, but editable is set each time. No bits are added to m_nChange.
void CShellTable::SetColumnInfo(int32_t slot, double width, int sortMark, bool editable) {
  Guard lock(m_cs);
  if (!IsDefinedSlot(slot) || !m_fields[static_cast<size_t>(slot)].m_bVisible) return;
  STableField& f = m_fields[static_cast<size_t>(slot)];
  if (width > 0 && width != f.m_dWidth) f.m_dWidth = width;
  if (sortMark >= 0) f.SetFlag(STableField::kSortDescending, sortMark != 0);
  f.SetFlag(STableField::kEditable, editable);
}

namespace {

// Integer formats may use %i; our formatter knows it as %d.
std::wstring IntegerFormat(const std::wstring& format) {
  std::wstring result = format;
  for (size_t k = 0; k < result.size(); ++k) {
    if (result[k] != L'%') continue;
    size_t end = k + 1;
    // Skips flags, width, precision and length letters to reach the conversion letter, so "%-5li"
    // becomes "%-5ld".
    while (end < result.size() && std::wstring_view(L"-0123456789.lL").find(result[end]) != std::wstring_view::npos)
      ++end;
    if (end < result.size() && result[end] == L'i') result[end] = L'd';
    // Continues after the conversion letter. For "%%i" this steps over the second percent sign, so
    // the pair is not mistaken for the start of a conversion and the "i" stays.
    k = end;
  }
  return result;
}

}  // namespace

// Appends to out rather than replacing it, so the caller can build a longer line in one string.
void CShellTable::FormatIntegerText(const STableField& field, int32_t value, std::wstring& out) const {
  if (AppendMissingSymbol(field, value, out)) return;
  // The default format, by far the most common, without the formatter's
  // round trip: a large table's text (SAVE) is mostly its integers.
  if (m_strIntFormat == L"%i") {
    // The longest int32_t text, "-2147483648", has 11 characters. std::to_chars writes no
    // terminator, so the end comes from the pointer it returns.
    char digits[12];
    out.append(digits, std::to_chars(std::begin(digits), std::end(digits), value).ptr);
    return;
  }
  std::wstring text;
  int code = 0;
  // The result goes to a separate string first, so a format that fails adds nothing to out and the
  // plain decimal number is used instead.
  if (FormatArguments({}, IntegerFormat(m_strIntFormat).c_str(), text, code, true, value, L'.'))
    out += text;
  else
    out += std::to_wstring(value);
}

// Fails with empty text for a row that is not reachable and for a field that is undefined or
// hidden.
bool CShellTable::FormatCell(int32_t row, int32_t slot, std::wstring& text) const {
  Guard lock(m_cs);
  text.clear();
  if (!IsReachable(row) || !IsDefinedSlot(slot) || !m_fields[static_cast<size_t>(slot)].m_bVisible) return false;
  const STableField& field = m_fields[static_cast<size_t>(slot)];
  if (IsParameter()) {
    // A parameter table keeps bare numbers, not cells, so a temporary numeric cell carries the
    // value to the shared formatting routine.
    STableCell cell;
    cell.m_nType = kFieldNum;
    cell.m_dValue = Column(slot)[row];
    FormatCellText(field, m_strValueSep, m_cDecimal, cell, text);
  } else {
    FormatCellText(field, m_strValueSep, m_cDecimal, Cells(row)[slot], text);
  }
  return true;
}

// Copies what cell formatting needs, so that the caller can format many cells later without
// holding m_cs. For an undefined slot the field part stays at its defaults.
SCellFormat CShellTable::GetCellFormat(int32_t slot) const {
  Guard lock(m_cs);
  SCellFormat format;
  if (IsDefinedSlot(slot)) format.m_field = m_fields[static_cast<size_t>(slot)];
  format.m_strValueSep = m_strValueSep;
  format.m_cDecimal = m_cDecimal;
  return format;
}

// Calls take once per slot for each entry, in the order of slots, so a caller can tell the columns
// apart by counting: two slots and three entries make six calls. This happens with m_cs held.
void CShellTable::ReadEntryCells(std::span<const int32_t> slots,
                                 const std::function<void(const STableCell&)>& take) const {
  Guard lock(m_cs);
  const STableCell empty;
  // One cell serves all numbers of a parameter table, so take must use or copy it during the call;
  // the next number overwrites it.
  STableCell number;
  number.m_nType = kFieldNum;
  for (int32_t row = -1; NextEntry(row);)
    for (const int32_t slot : slots) {
      if (!IsDefinedSlot(slot)) {
        // An undefined slot still gets a call, with an empty cell, to keep the count of calls per
        // entry constant.
        take(empty);
      } else if (IsParameter()) {
        number.m_dValue = Column(slot)[row];
        take(number);
      } else {
        take(Cells(row)[slot]);
      }
    }
}

// Joins the visible cells of a row in slot order and puts nothing between them itself. FormatCell
// takes m_cs again while it is held here, so the lock has to allow re-entry by the same thread.
void CShellTable::FormatRow(int32_t row, std::wstring& text) const {
  Guard lock(m_cs);
  text.clear();
  if (!IsReachable(row)) return;
  std::wstring cell;
  for (int32_t f = 0; f < m_nFieldCount; ++f) {
    if (!IsDefinedSlot(f) || !m_fields[static_cast<size_t>(f)].m_bVisible) continue;
    // Empty cells are left out before FormatCell can write anything for them. A parameter table
    // has no cells to test, so its visible fields are all formatted.
    if (!IsParameter() && Cells(row)[f].IsEmpty()) continue;
    FormatCell(row, f, cell);
    text += cell;
  }
}
