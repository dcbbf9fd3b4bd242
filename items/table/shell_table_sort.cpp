/*
 * Sorts the rows of a table, searches them one by one and narrows the tagged rows by conditions.
 * Sort builds a list of row numbers, leaves the moving to ReorderRows and then has the tag index
 * rebuilt. Filter first turns its words into conditions and only then works through the tags, so a
 * malformed word changes nothing. All three hold m_cs throughout, and they read a parameter table
 * differently from the others because it has columns of numbers in place of cells.
 */
#include <algorithm>
#include <cmath>
#include <mutex>

#include "items/table/shell_table.h"
#include "items/table/text_collation.h"
#include "shell/core/key_compare.h"
#include "shell/language/name_check.h"
#include "shell/language/text_trim.h"
#include "shell/language/wildcard_match.h"
#include "shell/language/word_lists.h"
#include "shell/values/number_parser.h"

using Guard = platform::CriticalSectionLock;

namespace {

// Sorts of all tables run one after the other.
std::mutex g_sortMutex;

// NaN sorts after every number: a comparison that called it equal to all
// numbers would not be an order, and the sort could then run off the rows.
int Sign(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) == std::isnan(b) ? 0 : (std::isnan(a) ? 1 : -1);
  return a < b ? -1 : (a > b ? 1 : 0);
}

// The two vectors run in parallel: entry k of both describes the same key, with the most
// significant key first.
struct SSortKeys {
  std::vector<int32_t> m_slots;
  std::vector<bool> m_descending;
  bool m_bCaseSensitive = false;
};

// Rows a and b of a parameter table, given its value columns.
int CompareParameterRows(const SSortKeys& keys, const std::vector<const double*>& columns, int32_t a, int32_t b,
                         size_t firstKey) {
  // Starts at firstKey because the sort has already found the cached keys before it equal.
  for (size_t k = firstKey; k < keys.m_slots.size(); ++k) {
    const double* column = columns[static_cast<size_t>(keys.m_slots[k])];
    const int result = Sign(column[a], column[b]);
    if (result) return keys.m_descending[k] ? -result : result;
  }
  return 0;
}

// In ascending order empty cells come before filled ones; a descending key reverses that too and
// puts them last. Integers are compared as doubles, which hold every 32-bit value exactly.
int CompareCellRows(const SSortKeys& keys, const STableCell* a, const STableCell* b, size_t firstKey) {
  for (size_t k = firstKey; k < keys.m_slots.size(); ++k) {
    const size_t slot = static_cast<size_t>(keys.m_slots[k]);
    const STableCell& x = a[slot];
    const STableCell& y = b[slot];
    int result = 0;
    if (x.IsEmpty() || y.IsEmpty()) {
      result = x.IsEmpty() == y.IsEmpty() ? 0 : (x.IsEmpty() ? -1 : 1);
    } else if (IsTextFieldType(x.m_nType)) {
      result = CollateText(x.m_strText, y.m_strText, keys.m_bCaseSensitive);
    } else if (x.m_nType == kFieldInt) {
      result = Sign(x.m_nValue, y.m_nType == kFieldInt ? y.m_nValue : y.m_dValue);
    } else {
      result = Sign(x.m_dValue, y.m_nType == kFieldInt ? y.m_nValue : y.m_dValue);
    }
    if (result) return keys.m_descending[k] ? -result : result;
  }
  return 0;
}

// One row in the sort, with its leading numeric keys read out beforehand so
// that most comparisons touch only this array.
constexpr size_t kCachedKeys = 2;
struct SSortEntry {
  const STableCell* m_pCells = nullptr;  // tables other than parameter tables
  double m_dKeys[kCachedKeys] = {};
  bool m_bEmpty[kCachedKeys] = {};
  int32_t m_nIndex = 0;
};

// Filter operations.
enum : int {
  kHasValue,
  kIsEmpty,
  kLikeNoCase,
  kUnlikeNoCase,
  kLikeCase,
  kUnlikeCase,
  kEqual,
  kNotEqual,
  kLess,
  kLessEqual,
  kGreater,
  kGreaterEqual
};
constexpr int kJoinAnd = 12, kJoinOr = 13;

struct SCondition {
  int32_t m_nSlot = -1;
  int m_nOperation = kHasValue;
  int m_nJoin = kJoinAnd;
  double m_dValue = 0.0;
  std::wstring m_strValue;
};

const wchar_t* const kNumericOperators[] = {L"==", L"!=", L"<", L"<=", L">", L">=", nullptr};
const wchar_t* const kTextOperators[] = {L"==", L"!=", L"=I", L"=R", L"!I", L"!R", nullptr};
// Parallel to kTextOperators, whose order differs from the enum: "=R" at index 3 stands for
// kLikeCase.
constexpr int kTextOperatorCodes[] = {kEqual, kNotEqual, kLikeNoCase, kLikeCase, kUnlikeNoCase, kUnlikeCase};
// The two spellings of OR must stay in front, as Filter takes an index below 2 for OR.
const wchar_t* const kJoiners[] = {L"OR", L"||", L"AND", L"&&", nullptr};

// Expects the text of a cell that is not empty, which is why kHasValue is true at once. Equality
// ignores case and does not go through the wildcard matching.
bool EvaluateText(const SCondition& c, const std::wstring& text) {
  switch (c.m_nOperation) {
    case kHasValue:
      return true;
    case kLikeNoCase:
      return WildcardMatch(c.m_strValue, text, false);
    case kUnlikeNoCase:
      return !WildcardMatch(c.m_strValue, text, false);
    case kLikeCase:
      return WildcardMatch(c.m_strValue, text, true);
    case kUnlikeCase:
      return !WildcardMatch(c.m_strValue, text, true);
    case kEqual:
      return EqualNoCase(c.m_strValue, text);
    case kNotEqual:
      return !EqualNoCase(c.m_strValue, text);
    default:
      return false;
  }
}

bool EvaluateNumber(const SCondition& c, double value) {
  if (c.m_nOperation == kHasValue) return true;
  // NaN differs from every number, so only the unequal test holds; kHasValue has already been
  // answered above.
  if (std::isnan(value)) return c.m_nOperation == kNotEqual;
  switch (c.m_nOperation) {
    case kEqual:
      return value == c.m_dValue;
    case kNotEqual:
      return value != c.m_dValue;
    case kLess:
      return value < c.m_dValue;
    case kLessEqual:
      return value <= c.m_dValue;
    case kGreater:
      return value > c.m_dValue;
    case kGreaterEqual:
      return value >= c.m_dValue;
    default:
      return false;
  }
}

}  // namespace

// With no keys the rows are simply reversed: four rows give the order 3, 2, 1, 0. Otherwise
// order[r] names the present row that moves to position r. std::sort is not stable, so rows equal
// in all keys may change places.
void CShellTable::Sort(int keyCount, const int32_t* keys, const int* descending, bool caseSensitive) {
  Guard lock(m_cs);
  if (m_nRows <= 1) return;
  std::vector<int32_t> order(static_cast<size_t>(m_nRows));
  if (keyCount < 1) {
    for (int32_t r = 0; r < m_nRows; ++r) order[static_cast<size_t>(r)] = m_nRows - 1 - r;
  } else {
    SSortKeys sortKeys;
    for (int k = 0; k < keyCount; ++k) {
      // A key on an undefined slot of a parameter table still reads its
      // column; in other tables such a slot holds only empty cells.
      if (keys[k] < 0 || keys[k] >= m_nFieldCount) continue;
      sortKeys.m_slots.push_back(keys[k]);
      sortKeys.m_descending.push_back(descending && descending[k] != 0);
    }
    sortKeys.m_bCaseSensitive = caseSensitive;
    const bool parameter = IsParameter();
    std::vector<const double*> columns;
    if (parameter)
      for (int32_t f = 0; f < m_nFieldCount; ++f) columns.push_back(Column(f));
    size_t cached = 0;
    // Only an unbroken run of numeric keys from the front may be cached, since a later key must
    // not decide before an earlier one. Number, text, number caches one key; text first caches
    // none.
    while (cached < std::min(kCachedKeys, sortKeys.m_slots.size()) &&
           (parameter || IsNumericFieldType(m_fields[static_cast<size_t>(sortKeys.m_slots[cached])].m_nType)))
      ++cached;
    std::vector<SSortEntry> entries(static_cast<size_t>(m_nRows));
    for (int32_t r = 0; r < m_nRows; ++r) {
      SSortEntry& entry = entries[static_cast<size_t>(r)];
      entry.m_nIndex = r;
      if (!parameter) entry.m_pCells = Cells(r);
      for (size_t k = 0; k < cached; ++k) {
        const int32_t slot = sortKeys.m_slots[k];
        if (parameter) {
          entry.m_dKeys[k] = columns[static_cast<size_t>(slot)][r];
          continue;
        }
        const STableCell& cell = entry.m_pCells[slot];
        // Emptiness is kept beside the number, because an empty cell must not compare like a real
        // value. A parameter table has no empty cells and leaves this false.
        entry.m_bEmpty[k] = cell.IsEmpty();
        entry.m_dKeys[k] = cell.m_nType == kFieldInt ? cell.m_nValue : cell.m_dValue;
      }
    }
    // Taken after the entries are filled and while m_cs is held, so the order is the table's lock
    // first and this one second.
    std::lock_guard sortLock(g_sortMutex);
    std::sort(entries.begin(), entries.end(), [&](const SSortEntry& a, const SSortEntry& b) {
      for (size_t k = 0; k < cached; ++k) {
        const int result = a.m_bEmpty[k] || b.m_bEmpty[k]
                               ? (a.m_bEmpty[k] == b.m_bEmpty[k] ? 0 : (a.m_bEmpty[k] ? -1 : 1))
                               : Sign(a.m_dKeys[k], b.m_dKeys[k]);
        // The first differing key decides; the remaining cached keys and the full comparison
        // matter only on a tie.
        if (result) return (sortKeys.m_descending[k] ? -result : result) < 0;
      }
      return (parameter ? CompareParameterRows(sortKeys, columns, a.m_nIndex, b.m_nIndex, cached)
                        : CompareCellRows(sortKeys, a.m_pCells, b.m_pCells, cached)) < 0;
    });
    for (size_t r = 0; r < entries.size(); ++r) order[r] = entries[r].m_nIndex;
  }
  ReorderRows(order);
  RebuildTagIndex();
  m_nChange |= kChangedRows | kChangedData;
}

// Searches after the given row, or from the top if row is negative, and changes row only on
// success, so a caller can pass it back in to go on. An undefined slot accepts any reachable row;
// a defined slot without a value accepts any cell that is not empty.
bool CShellTable::FindNextRow(int32_t& row, bool taggedOnly, int32_t slot, const std::wstring* value,
                              bool caseSensitive) const {
  Guard lock(m_cs);
  const bool anyRow = !IsDefinedSlot(slot);
  if (!anyRow && IsParameter()) return false;
  const bool withValue = !anyRow && value && !value->empty();
  const int32_t type = anyRow ? 0 : m_fields[static_cast<size_t>(slot)].m_nType;
  double number = 0.0;
  if (withValue) {
    if (type == kFieldName && !IsValidItemName(*value, true)) return false;
    // Parsed once ahead of the loop; text that is no number cannot match a numeric field, so the
    // search ends here.
    if (IsNumericFieldType(type) && !ParseNumber(*value, number)) return false;
  }
  for (int32_t r = row < 0 ? 0 : row + 1; r < m_nRows; ++r) {
    if (!IsReachable(r) || (taggedOnly && !m_tags[static_cast<size_t>(r)])) continue;
    bool match = true;
    if (!anyRow) {
      const STableCell& cell = Cells(r)[slot];
      if (cell.IsEmpty())
        match = false;
      else if (!withValue)
        match = true;
      else if (cell.m_nType == kFieldInt)
        match = cell.m_nValue == std::trunc(number);
      else if (cell.m_nType == kFieldNum)
        match = cell.m_dValue == number;
      else
        match = WildcardMatch(*value, cell.m_strText, caseSensitive);
    }
    if (match) {
      row = r;
      return true;
    }
  }
  return false;
}

int CShellTable::Filter(std::span<const CommandWord> words, std::span<const OptionEntry> options) {
  Guard lock(m_cs);
  // Conditions stand at even positions with joiners between them, so a valid list has an odd
  // length. This also turns away an empty list.
  if (words.size() % 2 == 0) return 0;
  std::vector<SCondition> conditions;
  for (size_t w = 0; w < words.size(); w += 2) {
    SCondition c;
    if (w > 0) {
      const int join = FindKeywordIndex(words[w - 1].m_strText, kJoiners, kMatchNoCase);
      if (join < 0) return 0;
      c.m_nJoin = join < 2 ? kJoinOr : kJoinAnd;
    }
    const std::wstring& word = words[w].m_strText;
    const size_t first = word.find(L':');
    // A condition reads field:operator:value, and only the first two colons split it, so the value
    // may contain more. In "price:>=:10" they are at 5 and 8, which leaves ">=" and "10". A field
    // name alone asks for a cell that has a value.
    const size_t second = first == std::wstring::npos ? first : word.find(L':', first + 1);
    c.m_nSlot = FindField(TrimBlanks(std::wstring_view(word).substr(0, first)));
    if (c.m_nSlot < 0) return 0;
    const int32_t type = m_fields[static_cast<size_t>(c.m_nSlot)].m_nType;
    if (first != std::wstring::npos) {
      const std::wstring_view rest = std::wstring_view(word).substr(first + 1);
      const std::wstring op(TrimBlanks(rest.substr(0, second == std::wstring::npos ? rest.npos : second - first - 1)));
      if (second == std::wstring::npos) {
        if (op == L"=" || op == L"0")
          c.m_nOperation = kHasValue;
        else if (op == L"!" || op == L"1")
          c.m_nOperation = kIsEmpty;
        else
          return 0;
      } else {
        c.m_strValue = std::wstring(TrimBlanks(std::wstring_view(word).substr(second + 1)));
        if (IsNumericFieldType(type)) {
          const int index = FindStringExact(op, kNumericOperators, kMatchCase);
          int32_t position = -1;
          // A numeric operator may be given as its symbol or as its position from 0 to 5: "3"
          // means "<=" and gives kEqual + 3, which is kLessEqual.
          const int chosen =
              index >= 0 ? index : (ParseInteger(op, position) && position >= 0 && position < 6 ? position : -1);
          if (chosen < 0 || !ParseNumber(c.m_strValue, c.m_dValue)) return 0;
          c.m_nOperation = kEqual + chosen;
        } else {
          const int index = FindKeywordIndex(op, kTextOperators, kMatchNoCase);
          if (index < 0 || c.m_strValue.empty()) return 0;
          if (type == kFieldName && !IsValidItemName(c.m_strValue, true)) return 0;
          c.m_nOperation = kTextOperatorCodes[index];
        }
      }
    }
    conditions.push_back(std::move(c));
  }

  // Comes before the loop, which looks only at rows whose tag is set by then; the call for the
  // other option follows the loop and works on its outcome.
  if (HasOption(options, L"Ss")) ModifyAllRows(1);
  const bool parameter = IsParameter();
  for (int32_t r = 0; r < m_nRows; ++r) {
    if (!m_tags[static_cast<size_t>(r)]) continue;
    bool result = false;
    for (size_t k = 0; k < conditions.size(); ++k) {
      const SCondition& c = conditions[k];
      bool value = false;
      if (parameter) {
        value = EvaluateNumber(c, Column(c.m_nSlot)[r]);
      } else {
        const STableCell& cell = Cells(r)[c.m_nSlot];
        if (cell.IsEmpty())
          value = c.m_nOperation == kIsEmpty;
        else if (IsTextFieldType(cell.m_nType))
          value = EvaluateText(c, cell.m_strText);
        else if (c.m_nOperation == kIsEmpty || (c.m_nOperation >= kLikeNoCase && c.m_nOperation <= kUnlikeCase))
          value = false;
        else
          value = EvaluateNumber(c, cell.m_nType == kFieldInt ? cell.m_nValue : cell.m_dValue);
      }
      // Conditions combine strictly from left to right without precedence: A OR B AND C is (A OR
      // B) AND C. The joiner of the first condition is not used.
      result = k == 0 ? value : (c.m_nJoin == kJoinOr ? (result || value) : (result && value));
    }
    if (!result) {
      // Tags are only ever removed in this loop, and m_nTagged goes down with each one so that the
      // count keeps matching m_tags.
      m_tags[static_cast<size_t>(r)] = false;
      --m_nTagged;
    }
  }
  if (HasOption(options, L"Ii")) ModifyAllRows(2);
  if (HasOption(options, L"Tt")) m_bRanged = true;
  RebuildTagIndex();
  m_nChange |= kChangedRows;
  return 0;
}
