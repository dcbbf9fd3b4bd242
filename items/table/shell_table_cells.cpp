/*
 * Reads, checks and writes the cells of a table as texts or numbers, one at a time, by row, by
 * column, or as a whole row in the data text form. A parameter table keeps numbers in columns of
 * doubles, while other tables keep typed cells that may be empty, so nearly every method branches
 * on IsParameter. Text goes through two stages: a reading step that may refuse it and changes
 * nothing, then a storing step that cannot fail. Methods that take the Guard call others that take
 * it again, so the section must be one its own thread can re-enter. Some calls address a row and
 * others an entry, and in a ranged view the two differ.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "items/table/shell_table.h"
#include "shell/core/key_compare.h"
#include "shell/core/return_codes.h"
#include "shell/language/name_check.h"
#include "shell/language/text_trim.h"
#include "shell/language/wildcard_match.h"
#include "shell/values/number_parser.h"
#include "shell/values/number_text.h"

using Guard = platform::CriticalSectionLock;

namespace {

// Numbers beyond the 32-bit range are held at its ends; NaN becomes 0.
int32_t ToInt32(double value) {
  // NaN has to be caught first: both comparisons below are false for it, and casting NaN or an
  // out-of-range double to an integer is undefined. Values within range lose their fraction toward
  // zero, so 2.9 gives 2 and -2.9 gives -2.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// A numeric field's cell takes the number, as an integer in an INT field.
void StoreNumber(STableCell& cell, int32_t type, double value) {
  // The cell takes the field's type along with the number, so a cell that was empty counts as
  // filled afterwards, even when the number is 0.
  cell.Clear();
  cell.m_nType = type;
  if (type == kFieldInt)
    cell.m_nValue = ToInt32(value);
  else
    cell.m_dValue = value;
}

// Lets a refusal be a single return statement; callers that do not want the reason pass null.
bool Fail(int* code, int value) {
  if (code) *code = value;
  return false;
}

bool IsTabSeparator(const std::wstring& sep) { return sep == L"\t" || EqualNoCase(sep, L"%t"); }

}  // namespace

// Tests the slot before the row, so when both are wrong the code reports the field. It takes no
// lock itself: the caller must hold the section until the value is stored, or the row and slot
// tested here may no longer exist.
bool CShellTable::ReadCellText(int32_t row, int32_t slot, std::wstring_view text, SCellNumber& number,
                               int* code) const {
  if (!IsDefinedSlot(slot)) return Fail(code, rc::kNoSuchField);
  if (!IsReachable(row)) return Fail(code, rc::kTableIndexOutOfRange);
  return ReadFieldText(slot, text, number, code);
}

// Needs no row, which lets AssignText refuse a bad text before it appends one. An empty text
// passes for every field type of an ordinary table, where it later empties the cell.
bool CShellTable::ReadFieldText(int32_t slot, std::wstring_view text, SCellNumber& number, int* code) const {
  if (!IsDefinedSlot(slot)) return Fail(code, rc::kNoSuchField);
  const int32_t type = m_fields[static_cast<size_t>(slot)].m_nType;
  // These zeros are the result for an empty text in a numeric field of a parameter, which has no
  // empty cells.
  number.m_nInteger = 0;
  number.m_dValue = 0.0;
  if (!text.empty() || IsParameter()) {
    if (type == kFieldInt && !text.empty() && !ParseInteger(text, number.m_nInteger))
      return Fail(code, rc::kIntegerExpected);
    if (type == kFieldNum && !text.empty() && !ParseNumber(text, number.m_dValue)) return Fail(code, rc::kNumberExpected);
    if (type == kFieldName && !IsValidItemName(text, false)) return Fail(code, rc::kNameExpected);
  }
  // The text is copied here, before StoreCellText clears the cell, so a view into that very cell
  // stays usable.
  if (!IsParameter() && type != kFieldInt && type != kFieldNum) number.m_strText.assign(text);
  return true;
}

// Tests nothing: row, slot and text must already have been accepted. The caller passes `empty`
// separately because the number struct cannot tell an empty text from a 0. The text is moved out,
// so each struct serves for one store.
void CShellTable::StoreCellText(int32_t row, int32_t slot, bool empty, SCellNumber& number) {
  const int32_t type = m_fields[static_cast<size_t>(slot)].m_nType;
  if (IsParameter()) {
    WritableColumn(slot)[row] = type == kFieldInt ? number.m_nInteger : number.m_dValue;
  } else {
    STableCell& cell = Cells(row)[slot];
    cell.Clear();
    // An empty text leaves the cell cleared, which is an absent item and not the number 0.
    if (!empty) {
      cell.m_nType = type;
      if (type == kFieldInt)
        cell.m_nValue = number.m_nInteger;
      else if (type == kFieldNum)
        cell.m_dValue = number.m_dValue;
      else
        cell.m_strText = std::move(number.m_strText);
    }
  }
  m_nChange |= kChangedData;
}

// One lock spans both stages, so no other thread can remove the row or field between the check and
// the store.
bool CShellTable::SetCellText(int32_t row, int32_t slot, const std::wstring& text, int* code) {
  Guard lock(m_cs);
  SCellNumber number;
  if (!ReadCellText(row, slot, text, number, code)) return false;
  StoreCellText(row, slot, text.empty(), number);
  if (code) *code = 0;
  return true;
}

// A failed SetCellText changes nothing: the cell calls hold the section.
bool CShellTable::SetCellWrittenText(int32_t row, int32_t slot, const std::wstring& text, int* code) {
  // The reason is needed below even when the caller passes no code pointer.
  int failure = 0;
  if (SetCellText(row, slot, text, &failure)) {
    if (code) *code = 0;
    return true;
  }
  // Only a NUMBER field answers that a text is no number.
  double special = 0.0;
  if (failure == rc::kNumberExpected && ReadNonFiniteNumber(text, special))
    return SetCellNumber(row, slot, special, code);
  // The answer is the reason of the first attempt, for instance kIntegerExpected from an INT
  // field.
  return Fail(code, failure);
}

bool CShellTable::SetCellTexts(int32_t row, std::span<const SCellText> cells, int* code) {
  Guard lock(m_cs);
  // This must come before the loops, which index a fixed array of kMaxCellTexts elements.
  if (cells.size() > kMaxCellTexts) return Fail(code, rc::kTooManyArguments);
  std::array<SCellNumber, kMaxCellTexts> numbers;
  // A null text pointer counts as an empty text, so it empties the cell, or sets 0 in a numeric
  // field of a parameter.
  const auto text = [&cells](size_t k) {
    return cells[k].m_pText ? std::wstring_view(*cells[k].m_pText) : std::wstring_view();
  };
  // Every text is read and copied before any cell changes: all or none.
  for (size_t k = 0; k < cells.size(); ++k)
    if (!ReadCellText(row, cells[k].m_nSlot, text(k), numbers[k], code)) return false;
  // Stores run in the order given, so if a slot is listed twice the later text stays. An empty
  // list succeeds without looking at the row.
  for (size_t k = 0; k < cells.size(); ++k) StoreCellText(row, cells[k].m_nSlot, text(k).empty(), numbers[k]);
  if (code) *code = 0;
  return true;
}

// Refuses text and name fields instead of writing the number as text. An INT field takes 2.7 as 2
// and 3000000000 as 2147483647.
bool CShellTable::SetCellNumber(int32_t row, int32_t slot, double value, int* code) {
  Guard lock(m_cs);
  if (!IsDefinedSlot(slot)) return Fail(code, rc::kNoSuchField);
  if (!IsReachable(row)) return Fail(code, rc::kTableIndexOutOfRange);
  const int32_t type = m_fields[static_cast<size_t>(slot)].m_nType;
  if (!IsNumericFieldType(type)) return Fail(code, rc::kNumericFieldExpected);
  if (IsParameter())
    WritableColumn(slot)[row] = type == kFieldInt ? ToInt32(value) : value;
  else
    StoreNumber(Cells(row)[slot], type, value);
  m_nChange |= kChangedData;
  if (code) *code = 0;
  return true;
}

// The type of the cell, not of the field, picks the form, and an empty cell still returns true.
// Numbers come out in the plain form, without the table's number format and decimal character that
// AppendItemText applies.
bool CShellTable::GetCellText(int32_t row, int32_t slot, std::wstring& text) const {
  Guard lock(m_cs);
  text.clear();
  if (!IsReachable(row) || !IsDefinedSlot(slot)) return false;
  if (IsParameter()) {
    text = FormatNumber(Column(slot)[row]);
    return true;
  }
  const STableCell& cell = Cells(row)[slot];
  if (cell.m_nType == kFieldInt)
    text = std::to_wstring(cell.m_nValue);
  else if (cell.m_nType == kFieldNum)
    text = FormatNumber(cell.m_dValue);
  else
    text = cell.m_strText;
  return true;
}

// An empty or text cell returns false and leaves *value as it was, whereas GetRowNumbers and
// GetColumnNumbers report 0 for it.
bool CShellTable::GetCellNumber(int row, int slot, double* value) const {
  Guard lock(m_cs);
  if (!IsReachable(row) || !IsDefinedSlot(slot)) return false;
  if (IsParameter()) {
    *value = Column(slot)[row];
    return true;
  }
  const STableCell& cell = Cells(row)[slot];
  if (cell.m_nType == kFieldInt)
    *value = cell.m_nValue;
  else if (cell.m_nType == kFieldNum)
    *value = cell.m_dValue;
  else
    return false;
  return true;
}

// Takes an entry, which EntryRow turns into a row. Surplus values are ignored, and fields beyond
// `count` keep their content. m_nChange is left to the caller, as AssignValue sets it once after
// the call.
void CShellTable::SetRowNumbers(int32_t entry, const double* values, int count) {
  Guard lock(m_cs);
  const int32_t row = EntryRow(entry);
  if (row < 0 || !values) return;
  const int n = std::min(count, m_nFieldCount);
  for (int f = 0; f < n; ++f) {
    if (IsParameter()) {
      WritableColumn(f)[row] = values[f];
      continue;
    }
    const int32_t type = m_fields[static_cast<size_t>(f)].m_nType;
    // A field that is not numeric is skipped but still uses up its value: 1, 2, 3 given to a
    // number, a text and a number field store 1 and 3.
    if (IsNumericFieldType(type)) StoreNumber(Cells(row)[f], type, values[f]);
  }
}

// Fills at most as many values as there are fields; anything in the caller's array beyond that is
// untouched, so the caller should preset it.
void CShellTable::GetRowNumbers(int entry, double* values, int count) const {
  Guard lock(m_cs);
  const int32_t row = EntryRow(entry);
  if (row < 0 || !values) return;
  const int n = std::min(count, m_nFieldCount);
  for (int f = 0; f < n; ++f) {
    if (IsParameter()) {
      values[f] = Column(f)[row];
      continue;
    }
    const STableCell& cell = Cells(row)[f];
    const int32_t type = m_fields[static_cast<size_t>(f)].m_nType;
    // Both the field and its cell must have the same numeric type; an empty cell therefore gives
    // 0.
    values[f] = (type == kFieldInt && cell.m_nType == kFieldInt)   ? cell.m_nValue
                : (type == kFieldNum && cell.m_nType == kFieldNum) ? cell.m_dValue
                                                                   : 0.0;
  }
}

// Adds no rows: values beyond the last entry are dropped, which is why AssignValue appends rows
// before calling. Like SetRowNumbers, it does not mark the change.
void CShellTable::SetColumnNumbers(int32_t slot, const double* values, int count) {
  Guard lock(m_cs);
  if (!IsDefinedSlot(slot) || !values) return;
  const int32_t type = m_fields[static_cast<size_t>(slot)].m_nType;
  if (!IsNumericFieldType(type)) return;
  const int n = std::min(count, GetEntryCount());
  if (n <= 0) return;
  double* column = IsParameter() ? WritableColumn(slot) : nullptr;
  for (int e = 0; e < n; ++e) {
    // In a ranged view, entry e lies at the e-th tagged row: with an index of 2, 5, 9, entry 1 is
    // row 5. Otherwise entry and row are the same.
    const int32_t row = m_bRanged ? m_tagIndex[static_cast<size_t>(e)] : e;
    if (column)
      column[row] = type == kFieldInt ? ToInt32(values[e]) : values[e];
    else
      StoreNumber(Cells(row)[slot], type, values[e]);
  }
}

void CShellTable::GetColumnNumbers(int slot, double* values, int count) const {
  Guard lock(m_cs);
  if (!IsDefinedSlot(slot) || !values) return;
  if (!IsNumericFieldType(m_fields[static_cast<size_t>(slot)].m_nType)) return;
  const int n = std::min(count, GetEntryCount());
  if (n <= 0) return;
  // Without a range, entries match rows one to one, so the column can be copied as a block.
  if (IsParameter() && !m_bRanged) {
    std::copy_n(Column(slot), n, values);
    return;
  }
  for (int e = 0; e < n; ++e) {
    const int32_t row = m_bRanged ? m_tagIndex[static_cast<size_t>(e)] : e;
    if (IsParameter()) {
      values[e] = Column(slot)[row];
      continue;
    }
    const STableCell& cell = Cells(row)[slot];
    values[e] = cell.m_nType == kFieldInt ? cell.m_nValue : cell.m_nType == kFieldNum ? cell.m_dValue : 0.0;
  }
}

// The next item of a data text; rest is what follows it.
bool CShellTable::NextToken(std::wstring_view& rest, bool& spent, std::wstring_view& item) const {
  if (spent || rest.empty()) return false;
  // A single blank or tab separator swallows runs: "a  b" gives two items. With any other
  // separator each occurrence counts, so "a;;b" cut at ";" gives "a", an empty item and "b". A
  // separator at the very end yields no further empty item.
  const bool single = m_strListSep == L" " || IsTabSeparator(m_strListSep);
  if (single) {
    const wchar_t sep = m_strListSep == L" " ? L' ' : L'\t';
    while (!rest.empty() && rest.front() == sep) rest.remove_prefix(1);
    if (rest.empty()) return false;
    const size_t end = rest.find(sep);
    item = rest.substr(0, end);
    if (end == std::wstring_view::npos) spent = true;
    rest = end == std::wstring_view::npos ? std::wstring_view() : rest.substr(end + 1);
    return true;
  }
  // Without a separator the whole remaining text is one item.
  const size_t end = m_strListSep.empty() ? std::wstring_view::npos : rest.find(m_strListSep);
  item = rest.substr(0, end);
  if (end == std::wstring_view::npos) spent = true;
  rest = end == std::wstring_view::npos ? std::wstring_view() : rest.substr(end + m_strListSep.size());
  return true;
}

// The result is a view into the caller's text and lives no longer than it. With tagged input it
// still includes the field name and value separator.
std::wstring_view CShellTable::FirstItemOfRowText(std::wstring_view text) const {
  bool spent = false;
  std::wstring_view item;
  return NextToken(text, spent, item) ? TrimBlanks(item) : std::wstring_view();
}

// A refused item does not stop the row: the remaining items are still stored, and only the first
// refusal is returned.
SRefusedItem CShellTable::SetRowFromText(int32_t row, const std::wstring& text) {
  Guard lock(m_cs);
  SRefusedItem refused;
  if (!IsReachable(row)) return refused;
  // The items are views, so they run over a private copy that stays the same while cells are being
  // set.
  const std::wstring copy = text;
  std::wstring_view rest = copy, item;
  bool spent = false;
  int32_t position = 0;
  while (NextToken(rest, spent, item)) {
    int32_t slot = -1;
    std::wstring_view given;
    if (m_bTaggedIO) {
      // The cut is at the first value separator, so with "=" the item "a=b=c" gives field a the
      // value "b=c". Items without a separator or with an unknown field are passed over and not
      // reported as refused.
      const size_t cut = m_strValueSep.empty() ? std::wstring_view::npos : item.find(m_strValueSep);
      if (cut == std::wstring_view::npos) continue;
      slot = FindField(TrimBlanks(item.substr(0, cut)));
      given = TrimBlanks(item.substr(cut + m_strValueSep.size()));
      if (slot < 0) continue;
    } else {
      // Untagged items go by position. An undefined slot still consumes its item, so later items
      // keep their fields, and items beyond the last field are dropped.
      if (position >= m_nFieldCount) break;
      slot = position++;
      if (!IsDefinedSlot(slot)) continue;
      given = TrimBlanks(item);
    }
    std::wstring value(given);
    const STableField& field = m_fields[static_cast<size_t>(slot)];
    if (!value.empty() && IsNumericFieldType(field.m_nType)) {
      // The number parser is given a point: with a decimal comma, "1,5" becomes "1.5". Only the
      // first occurrence is changed.
      if (m_cDecimal != L'.')
        if (const size_t dec = value.find(m_cDecimal); dec != std::wstring::npos) value[dec] = L'.';
      // The missing symbol need not be a number, so it is compared before the text would be
      // parsed, and the field's missing value is stored in its place.
      if (!field.m_strMissingSymbol.empty() && value == field.m_strMissingSymbol) {
        SetCellNumber(row, slot, field.m_dMissingValue, nullptr);
        continue;
      }
    }
    if (!SetCellWrittenText(row, slot, value, nullptr) && !refused.Any()) refused = {row, slot, std::wstring(given)};
  }
  return refused;
}

// Adds to `text` without clearing it. The caller holds the section and has checked row and slot.
void CShellTable::AppendItemText(int32_t row, int32_t slot, std::wstring& text) const {
  const STableField& field = m_fields[static_cast<size_t>(slot)];
  if (IsParameter()) {
    AppendNumberText(field, Column(slot)[row], m_strNumFormat, m_cDecimal, text);
    return;
  }
  const STableCell& cell = Cells(row)[slot];
  if (cell.m_nType == kFieldInt)
    FormatIntegerText(field, cell.m_nValue, text);
  else if (cell.m_nType == kFieldNum)
    AppendNumberText(field, cell.m_dValue, m_strNumFormat, m_cDecimal, text);
  else
    text += cell.m_strText;
}

// A parameter has no empty cells, so there each defined field counts as present.
bool CShellTable::IsItemPresent(int32_t row, int32_t slot) const {
  return IsParameter() ? IsDefinedSlot(slot) : !Cells(row)[slot].IsEmpty();
}

void CShellTable::GetRowText(int32_t row, std::wstring& text) const {
  Guard lock(m_cs);
  text.clear();
  if (!IsReachable(row)) return;
  const std::wstring sep = EqualNoCase(m_strListSep, L"%t") ? L"\t" : m_strListSep;
  bool any = false;
  for (int32_t f = 0; f < m_nFieldCount; ++f) {
    if (!IsItemPresent(row, f)) {
      // An absent item still writes its separator, to keep later items in position: a, nothing, c
      // gives "a;;c". Tagged output names each item by its slot and can leave the gap out:
      // "0=a;2=c".
      if (!m_bTaggedIO) {
        text += sep;
        any = true;
      }
      continue;
    }
    if (m_bTaggedIO) text += std::to_wstring(f) + m_strValueSep;
    AppendItemText(row, f, text);
    text += sep;
    any = true;
  }
  // Each item was followed by a separator, so the last one is cut off. `any` keeps the size from
  // going below zero when nothing was written.
  if (any && !sep.empty()) text.resize(text.size() - sep.size());
}

// The data text has no escape: it cannot carry a text with the separator,
// a line break or outer blanks, nor (with a single blank or tab separator,
// whose runs count as one) an empty cell before a later one. A file form
// may drop the line of a row without items, and the row with it: its first
// field is named then.
int32_t CShellTable::FindLostCell(int32_t row, const std::function<bool(std::wstring_view)>& lineCarries) const {
  Guard lock(m_cs);
  if (!IsReachable(row)) return -1;
  const bool single = m_strListSep == L" " || IsTabSeparator(m_strListSep);
  const std::wstring cut = single ? std::wstring(1, m_strListSep == L" " ? L' ' : L'\t') : m_strListSep;
  const std::wstring sep = EqualNoCase(m_strListSep, L"%t") ? L"\t" : m_strListSep;
  std::wstring line, item;
  bool skipped = false, items = false;
  int32_t firstField = -1;
  for (int32_t f = 0; f < m_nFieldCount; ++f) {
    if (firstField < 0 && IsDefinedSlot(f)) firstField = f;
    if (!IsItemPresent(row, f)) {
      if (!m_bTaggedIO) {
        // With a single blank or tab, a, nothing, c is written with two separators in a row, which
        // read back as one, so c would land in the second field. The cell named is the later one
        // that would move, not the empty one.
        skipped = skipped || single;
        line += sep;
      }
      continue;
    }
    if (skipped) return f;
    item.clear();
    AppendItemText(row, f, item);
    const bool text = !IsParameter() && IsTextFieldType(Cells(row)[f].m_nType);
    // Appending the separator also finds one formed across the item's end: with ";;", the item
    // "a;" makes "a;;;", where the first match is at 1 and not at 2. Outer blanks are tested for
    // text only, since the trim on reading takes nothing from a number.
    if (item.find_first_of(L"\r\n") != std::wstring::npos || (item + cut).find(cut) != item.size() ||
        (text && TrimBlanks(std::wstring_view(item)).size() != item.size()))
      return f;
    if (m_bTaggedIO) line += std::to_wstring(f) + m_strValueSep;
    line += item;
    // The line is tested as it grows, so the field returned is the first one with which the line
    // is no longer carried.
    if (lineCarries && !lineCarries(line)) return f;
    line += sep;
    items = true;
  }
  // A row without items is only separators, or nothing when tagged. The last separator comes off
  // first, so the test sees the line as GetRowText would write it.
  if (!items && lineCarries) {
    std::wstring_view whole = line;
    whole.remove_suffix(std::min(whole.size(), sep.size()));
    if (!lineCarries(whole)) return firstField;
  }
  return -1;
}

// A negative taggedIO and null or empty texts leave their settings alone, so one setting can be
// changed by itself, but no separator can be emptied here.
void CShellTable::SetIOSettings(int taggedIO, const std::wstring* listSep, const std::wstring* valueSep,
                                const std::wstring* numFormat, const std::wstring* intFormat) {
  Guard lock(m_cs);
  if (taggedIO >= 0) m_bTaggedIO = taggedIO != 0;
  if (listSep && !listSep->empty()) m_strListSep = *listSep;
  if (valueSep && !valueSep->empty()) m_strValueSep = *valueSep;
  if (numFormat && !numFormat->empty()) m_strNumFormat = *numFormat;
  if (intFormat && !intFormat->empty()) m_strIntFormat = *intFormat;
  m_nChange |= kChangedFields;
}

void CShellTable::GetIOSettings(bool& taggedIO, std::wstring& listSep, std::wstring& valueSep, std::wstring& numFormat,
                                std::wstring& intFormat) const {
  // All settings are copied under one lock, so the caller gets a set that belongs together.
  Guard lock(m_cs);
  taggedIO = m_bTaggedIO;
  listSep = m_strListSep;
  valueSep = m_strValueSep;
  numFormat = m_strNumFormat;
  intFormat = m_strIntFormat;
}

// Column 0 holds a name pattern, column 1 the begin and column 2 a length. The first row that
// matches wins, so row order matters. The end is exclusive: begin 10 with length 5 gives 15. A
// begin or length that is no INT cell counts as 0, and without a match both outputs stay
// unchanged.
bool CShellTable::GetDirectoryRange(const std::wstring& name, int32_t& begin, int32_t& end) const {
  Guard lock(m_cs);
  if (!IsDirectory()) return false;
  for (int32_t r = 0; r < m_nRows; ++r) {
    const STableCell* cells = Cells(r);
    if (cells[0].IsEmpty() || !WildcardMatch(name, cells[0].m_strText, true)) continue;
    begin = cells[1].m_nType == kFieldInt ? cells[1].m_nValue : 0;
    end = begin + (cells[2].m_nType == kFieldInt ? cells[2].m_nValue : 0);
    return true;
  }
  return false;
}

// The name is looked up by pattern, as in GetDirectoryRange. If an existing pattern covers it,
// that row gets the new range, keeps its pattern, and so changes for the other names it matches
// too. With `replace` false, such a match is refused.
bool CShellTable::SetDirectoryRange(const std::wstring& name, int32_t begin, int32_t end, bool replace) {
  Guard lock(m_cs);
  if (!IsDirectory() || !IsValidItemName(name, false)) return false;
  int32_t row = -1;
  for (int32_t r = 0; r < m_nRows && row < 0; ++r) {
    const STableCell& cell = Cells(r)[0];
    if (!cell.IsEmpty() && WildcardMatch(name, cell.m_strText, true)) row = r;
  }
  if (row >= 0 && !replace) return false;
  if (row < 0) {
    if (!AppendRows(row, 1)) return false;
    // A ranged view reaches only tagged rows; the new row is written directly.
    Cells(row)[0] = STableCell{kFieldName, 0, 0.0, name};
  }
  STableCell* cells = Cells(row);
  cells[1] = STableCell{kFieldInt, begin, 0.0, {}};
  // The difference is taken in double because it can exceed 32 bits: from -2000000000 to
  // 2000000000 is 4000000000, which ToInt32 holds at 2147483647.
  cells[2] = STableCell{kFieldInt, ToInt32(static_cast<double>(end) - begin), 0.0, {}};
  m_nChange |= kChangedData;
  return true;
}
