// Element data of an XML FILE item from and to tables, the sorting of
// children by attribute keys, and extraction into other items.

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <memory>

#include "items/file/shell_file.h"
#include "items/file/shell_file_xml_support.h"
#include "items/xml/xml_file.h"
#include "shell/values/number_parser.h"
#include "shell/values/number_text.h"

// One key of a "sort" attribute.
struct SXmlSortKey {
  std::wstring m_strName;
  // True for a type word that begins with 1, 2, I, i, N or n; with other words the values compare
  // as text without regard to case.
  bool m_bNumeric = false;
  bool m_bDescending = false;
};

namespace {

using Guard = platform::CriticalSectionLock;
// ParseSortKeys stops at this number and ignores further triples without an error.
constexpr int kMaxSortKeys = 10;
// Holds two numbers for table data: how many lines the text has and how many values stand in each
// line.
constexpr wchar_t kDim[] = L"dim";
constexpr wchar_t kVector[] = L"vector";
constexpr wchar_t kSort[] = L"sort";
// The value 1 marks an element whose children still wait for sorting. The document's unsorted
// count has to follow these marks, so change both together.
constexpr wchar_t kUnsorted[] = L"#unsorted";

// Runs of separators count as one, so no part is ever empty. ParseSortKeys depends on this when it
// reads the first character of a word.
std::vector<std::wstring> Split(std::wstring_view text, std::wstring_view separators) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(separators, start);
    if (end == std::wstring_view::npos) end = text.size();
    if (end > start) parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Triples of name, type and order; a triple cut short ends the list.
std::vector<SXmlSortKey> ParseSortKeys(std::wstring_view text) {
  std::vector<std::wstring> words = Split(text, L" \r\n");
  std::vector<SXmlSortKey> keys;
  // For "id N D name" there are four words: n = 0 gives one key, then n = 3 fails because 5 is not
  // below 4, and "name" is ignored.
  for (size_t n = 0; n + 2 < words.size() && keys.size() < kMaxSortKeys; n += 3) {
    // The first character of each word decides, so "D" and "desc" both mean descending, and an
    // unknown order word means ascending.
    wchar_t type = words[n + 1][0], order = words[n + 2][0];
    keys.push_back({words[n], type == L'1' || type == L'I' || type == L'i' || type == L'2' || type == L'N' ||
                                  type == L'n',
                    order == L'1' || order == L'D' || order == L'd'});
  }
  return keys;
}

// Returns -1, 0 or 1. If one text begins with the other, the shorter comes first: "ab" sorts
// before "ABC".
int CompareTextNoCase(const std::wstring& a, const std::wstring& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    wint_t x = std::towlower(a[i]), y = std::towlower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Text that is no number counts as 0, so in a numeric sort it stands among the zeros, after -1 and
// before 1.
double NumberOf(const std::wstring& text) {
  double value = 0.0;
  return ParseNumber(text, value) ? value : 0.0;
}

// A value of element data: what TableToElement writes for a number, finite
// or not, reads back as that number; any other text as 0.
double ElementNumber(const std::wstring& text) {
  double value = 0.0;
  return ParseNumber(text, value) || ReadNonFiniteNumber(text, value) ? value : 0.0;
}

// Entries of a table in view order.
std::vector<int32_t> Entries(const CShellTable& table) {
  // The row numbers are collected first because callers need their count for the dimensions and,
  // by columns, walk them once per field.
  std::vector<int32_t> rows;
  for (int32_t row = -1; table.NextEntry(row);) rows.push_back(row);
  return rows;
}

// The table's whole rows are its entries for the time of an operation.
class CRangedOff {
 public:
  // A table that was not ranged is left alone, both here and in the destructor. The destructor
  // also covers early returns, such as a failed AppendRows in ElementToTable.
  explicit CRangedOff(CShellTable& table) : m_table(table), m_bRanged(table.IsRanged()) {
    if (m_bRanged) m_table.SetRanged(0);
  }
  ~CRangedOff() {
    if (!m_bRanged) return;
    // Comes before ranging is switched on again, while the whole rows still are the entries.
    m_table.ModifyAllRows(1);
    m_table.SetRanged(1);
  }
  CRangedOff(const CRangedOff&) = delete;
  CRangedOff& operator=(const CRangedOff&) = delete;

 private:
  CShellTable& m_table;
  bool m_bRanged;
};

}  // namespace

// ---- Element data ----

bool CShellFile::SetElementText(std::wstring_view text, bool asCData) {
  Guard guard(m_guard);
  if (!IsXml()) return false;
  int element = m_pDocument->GetPosition().iElement;
  // Both attributes describe table data. Left in place, they would make ElementToTable read the
  // new text with the old dimensions.
  m_pDocument->RemoveAttribute(element, kDim);
  m_pDocument->RemoveAttribute(element, kVector);
  return m_pDocument->SetData(element, text, asCData);
}

// Writes numeric cells as text, values parted by a blank and lines by a line break. A count of 0
// takes the table's field count. An empty table just drops the dimensions and returns true, after
// which ElementToTable refuses the element.
bool CShellFile::TableToElement(CShellTable& table, bool asCData, bool byColumns, int first, int count) {
  Guard guard(m_guard);
  if (!IsXml()) return false;
  CXmlDocument& document = *m_pDocument;
  int element = document.GetPosition().iElement;
  std::vector<int32_t> rows = Entries(table);
  if (rows.empty()) {
    document.RemoveAttribute(element, kDim);
    return true;
  }
  if (count == 0) count = table.GetFieldCount(false);
  // Tested before the element is touched, so a text field in the range leaves it as it was.
  if (!table.AreFieldsNumeric(first, count)) return false;
  auto cell = [&table](int32_t row, int field, std::wstring& text) {
    double value = 0.0;
    table.GetCellNumber(row, field, &value);
    AppendNumber(value, text);
  };
  std::wstring text;
  // By columns the table is turned: three rows with two fields give two lines of three values and
  // the dimensions "2 3"; by rows they give "3 2".
  int lines = byColumns ? count : static_cast<int>(rows.size());
  int width = byColumns ? static_cast<int>(rows.size()) : count;
  for (int line = 0; line < lines; ++line) {
    if (line) text += L"\r\n";
    for (int n = 0; n < width; ++n) {
      if (n) text += L' ';
      if (byColumns)
        cell(rows[size_t(n)], first + line, text);
      else
        cell(rows[size_t(line)], first + n, text);
    }
  }
  document.SetAttribute(element, kDim, std::to_wstring(lines) + L' ' + std::to_wstring(width));
  if (byColumns) document.SetAttributeInt(element, kVector, 1);
  else document.RemoveAttribute(element, kVector);
  return document.SetData(element, text, asCData);
}

// Writes each entry as one line of text, whatever its field types. Three rows give the dimensions
// "3 1"; an empty table clears both the dimensions and the data.
bool CShellFile::TableLinesToElement(CShellTable& table, bool asCData) {
  Guard guard(m_guard);
  if (!IsXml()) return false;
  CXmlDocument& document = *m_pDocument;
  int element = document.GetPosition().iElement;
  std::vector<int32_t> rows = Entries(table);
  std::wstring text;
  for (size_t n = 0; n < rows.size(); ++n) {
    std::wstring line;
    table.GetRowText(rows[n], line);
    if (n) text += L"\r\n";
    text += line;
  }
  if (rows.empty()) document.RemoveAttribute(element, kDim);
  else document.SetAttribute(element, kDim, std::to_wstring(rows.size()) + L" 1");
  document.RemoveAttribute(element, kVector);
  return document.SetData(element, text, asCData);
}

// Reads back what TableToElement wrote. The item needs dimensions and data, and the target fields
// must be numeric.
bool CShellFile::ElementToTable(CShellTable& table, bool byColumns, int first, int count) {
  Guard guard(m_guard);
  if (!IsXml() || !table.IsExtended()) return false;
  CXmlDocument& document = *m_pDocument;
  std::wstring dim = document.GetAttribute(kDim);
  std::wstring data = document.GetData();
  if (dim.empty() || data.empty()) return false;
  if (count == 0) count = table.GetFieldCount(false);
  if (!table.AreFieldsNumeric(first, count)) return false;
  std::vector<std::wstring> sizes = Split(dim, L" \t");
  int32_t lines = 0, values = 0;
  if (sizes.size() < 2 || !ParseInteger(sizes[0], lines) || !ParseInteger(sizes[1], values) || lines < 0 ||
      values < 0)
    return false;
  // The checks above come first, so missing or malformed dimensions return false before the table
  // is changed.
  CRangedOff ranged(table);
  table.ModifyAllRows(-1);
  // Data stored by columns is read by columns even when the caller did not ask for it.
  byColumns = byColumns || document.GetAttribute(kVector) == L"1";
  int32_t firstRow = 0;
  if (byColumns) {
    // Here each line fills one field, so lines beyond the requested fields are ignored. With "2 3"
    // and a count of 1, three rows get one field each.
    lines = std::min(lines, count);
    if (values > 0 && !table.AppendRows(firstRow, values)) return false;
    std::vector<std::wstring> texts = Split(data, L"\r\n");
    // The text may hold less than the dimensions promise; the cells without a value are then not
    // written.
    for (int32_t line = 0; line < lines && size_t(line) < texts.size(); ++line) {
      std::vector<std::wstring> cells = Split(texts[size_t(line)], L" \t");
      for (int32_t n = 0; n < values && size_t(n) < cells.size(); ++n)
        table.SetCellNumber(firstRow + n, first + line, ElementNumber(cells[size_t(n)]), nullptr);
    }
    return true;
  }
  values = std::min(values, count);
  if (lines > 0 && !table.AppendRows(firstRow, lines)) return false;
  std::vector<std::wstring> cells = Split(data, L" \t\r\n");
  // The test for values above 0 must stay in front, since the row and field are found by dividing
  // by it.
  for (size_t n = 0; values > 0 && n < cells.size() && n / size_t(values) < size_t(lines); ++n)
    table.SetCellNumber(firstRow + int32_t(n / size_t(values)), first + int32_t(n % size_t(values)),
                        ElementNumber(cells[n]), nullptr);
  return true;
}

// Takes the data line by line without looking at the dimensions. Rows go in through loss, and the
// result is true even if some were refused, so callers must look at loss for that.
bool CShellFile::ElementLinesToTable(CShellTable& table, STableLoss& loss) {
  Guard guard(m_guard);
  if (!IsXml()) return false;
  table.ModifyAllRows(-1);
  for (std::wstring line : Split(m_pDocument->GetData(), L"\r\n")) {
    size_t begin = line.find_first_not_of(L" \t");
    // A line of blanks and tabs gives no row; other lines lose them at both ends.
    if (begin == std::wstring::npos) continue;
    line = line.substr(begin, line.find_last_not_of(L" \t") - begin + 1);
    // Once the table refuses a row, the lines after it are only counted.
    loss.m_rows.Add(line);
  }
  return true;
}

std::wstring CShellFile::GetElementData() {
  Guard guard(m_guard);
  return IsXml() ? m_pDocument->GetData() : std::wstring();
}

// ---- Sorting ----

void CShellFile::SetSortKeys(const std::wstring* keys) {
  Guard guard(m_guard);
  if (!IsXml()) return;
  CXmlFile& document = *m_pDocument;
  int element = document.GetPosition().iElement;
  // New keys mark the element at once, with a null name because all its children may be out of
  // order. Null keys end the sorting and leave the children as they stand.
  if (keys) {
    document.SetAttribute(element, kSort, *keys);
    MarkUnsorted(nullptr);
    return;
  }
  document.RemoveAttribute(element, kSort);
  // The count goes down only if a mark was really removed, which keeps it in step with the marks.
  if (document.GetAttribute(kUnsorted) == L"1" && document.RemoveAttribute(element, kUnsorted))
    document.SetUnsortedCount(std::max(0, document.GetUnsortedCount() - 1));
}

// Works on the current element, which must be the parent that carries the sort keys. Callers have
// checked IsXml. A null name marks it whatever the keys are.
void CShellFile::MarkUnsorted(const std::wstring* name) {
  CXmlFile& document = *m_pDocument;
  std::wstring sort = document.GetAttribute(kSort);
  if (sort.empty() || document.GetAttribute(kUnsorted) == L"1") return;
  if (name) {
    std::vector<SXmlSortKey> keys = ParseSortKeys(sort);
    // A changed attribute that is no sort key cannot alter the order: with "id N A", a new "title"
    // leaves the parent unmarked. Names must match in case.
    if (std::none_of(keys.begin(), keys.end(), [name](const SXmlSortKey& key) { return key.m_strName == *name; }))
      return;
  }
  if (document.SetAttribute(kUnsorted, L"1")) document.SetUnsortedCount(document.GetUnsortedCount() + 1);
}

// Expects the cursor at the start of the children's level. Each child is taken out as text
// together with its key values, and all are added again in sorted order.
void CShellFile::SortLevel(const std::vector<SXmlSortKey>& keys) {
  CXmlDocument& document = *m_pDocument;
  struct SEntry {
    std::wstring m_strText;
    std::vector<std::wstring> m_values;
  };
  std::vector<SEntry> entries;
  while (document.FindElement()) {
    SEntry entry{document.GetSubDocument(), {}};
    // Read while the child is still current, because the next step removes it. A value is stored
    // for each key, so the indexes match in the comparison.
    for (const SXmlSortKey& key : keys) entry.m_values.push_back(document.GetAttribute(key.m_strName));
    entries.push_back(std::move(entry));
    document.RemoveElement();
  }
  // A stable sort keeps children with equal keys in their present order.
  std::stable_sort(entries.begin(), entries.end(), [&keys](const SEntry& a, const SEntry& b) {
    for (size_t k = 0; k < keys.size(); ++k) {
      int order;
      if (keys[k].m_bNumeric) {
        double x = NumberOf(a.m_values[k]), y = NumberOf(b.m_values[k]);
        order = x < y ? -1 : x > y ? 1 : 0;
      } else {
        order = CompareTextNoCase(a.m_values[k], b.m_values[k]);
      }
      // The first key that differs decides; equal values pass on to the next key.
      if (order != 0) return keys[k].m_bDescending ? order > 0 : order < 0;
    }
    return false;
  });
  for (const SEntry& entry : entries) document.AddSubDocument(entry.m_strText, false, false);
}

// Sorts the children of marked elements. ExtractTable and ExtractFile call it before they read, so
// changes merely set marks and the work is done once.
void CShellFile::SortPending() {
  Guard guard(m_guard);
  if (!IsXml()) return;
  CXmlFile& document = *m_pDocument;
  if (document.GetUnsortedCount() <= 0) {
    document.SetUnsortedCount(0);
    return;
  }
  SXmlCursor cursor = document.GetCursor();
  // Sorting moves text, so a plain cursor may no longer fit afterwards. Saved as a named position
  // before positions become attributes, the place travels with its element.
  document.SavePosition(L"XMLSort");
  document.PositionsToAttributes();
  document.SetPosition(0, 0, 0);
  int pending = document.GetUnsortedCount();
  while (pending > 0 && NextElementInTree()) {
    if (document.GetAttribute(kUnsorted) != L"1") continue;
    int element = document.GetPosition().iElement;
    // The mark goes before the keys are looked at, so an element without usable keys is settled
    // too.
    document.RemoveAttribute(element, kUnsorted);
    std::vector<SXmlSortKey> keys = ParseSortKeys(document.GetAttribute(kSort));
    if (EnterLevel(document) && !keys.empty()) {
      SortLevel(keys);
      // The walk must go on from the first sorted child, as children can carry marks of their own.
      GoToLevelStart();
    }
    --pending;
  }
  document.PositionsFromAttributes();
  // The old cursor serves only if the named position was lost. It can be restored only after the
  // attributes have become positions again.
  if (!document.RestorePosition(L"XMLSort")) document.SetCursor(cursor);
  document.RemovePosition(L"XMLSort", false);
  document.SetUnsortedCount(0);
}

// Counts the marks by walking the whole tree, without using the stored count. It takes no guard
// and does not test IsXml, so the caller must do both.
int CShellFile::CountUnsortedMarks() {
  CXmlCursorKeeper keeper(*m_pDocument);
  m_pDocument->SetPosition(0, 0, 0);
  int count = 0;
  while (NextElementInTree())
    if (m_pDocument->GetAttribute(kUnsorted) == L"1") ++count;
  return count;
}
