#include "items/dde/dde_table_conversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <limits>
#include <vector>

#include "items/table/refused_item.h"
#include "items/table/shell_table.h"
#include "items/table/table_field.h"
#include "items/table/table_row.h"
#include "shell/core/shell.h"
#include "shell/items/item_lock_guard.h"
#include "shell/language/code_pages.h"
#include "shell/values/decimal_text.h"
#include "shell/values/number_text.h"

namespace {

enum : uint16_t {
  kRecordTable = 0x0010,
  kRecordNumbers = 0x0001,
  kRecordTexts = 0x0002,
  kRecordBooleans = 0x0003,
  kRecordErrors = 0x0004,
  kRecordBlanks = 0x0005,
  kRecordSkip = 0x0007,
};
constexpr size_t kRecordSoftLimit = 0xFF00;
constexpr size_t kRecordHardLimit = 0xFFFF;
constexpr size_t kMaxTextBytes = 255;
constexpr int32_t kMaxSizeRecordCount = 0xFFFF;
constexpr uint16_t kMaxBlankRun = 0xFFFF;  // the cells one empty-cell record counts

int32_t FieldType(const CShellTable& table, int32_t slot) {
  const STableField* field = table.GetField(slot);
  return field && field->IsDefined() ? field->m_nType : kFieldUndefined;
}

// The number at the start of a cell text, as the C library's wcstod reads it
// ("nan" and "inf" included) but without regard to the process's locale; 0
// when there is none. `whole` tells whether the number is all the text
// holds, blanks aside.
double LeadingNumber(const std::wstring& text, bool& whole) {
  size_t at = 0, end = text.size();
  while (at < end && std::iswspace(text[at])) ++at;
  while (end > at && std::iswspace(text[end - 1])) --end;
  double value = 0;
  if (ReadDecimalNumber(text, at, value)) {
    whole = at == end;
    return value;
  }
  whole = ReadNonFiniteNumber(std::wstring_view(text).substr(at, end - at), value);
  return whole ? value : 0;
}

// Whether a numeric field of the type holds the number as it is.
bool FieldHolds(int32_t type, double value) {
  return type != kFieldInt || (value == std::trunc(value) && value >= std::numeric_limits<int32_t>::min() &&
                               value <= std::numeric_limits<int32_t>::max());
}

// Notes the cell as the first one that does not hold what the data wrote
// (`given`), unless one was noted before; `refused` when its field did not
// take the item.
void NoteAltered(const CShellTable& table, int32_t row, int32_t slot, std::wstring given, SAlteredCell& altered,
                 bool refused = false) {
  if (altered.Any()) return;
  std::wstring stored;
  table.GetCellText(row, slot, stored);
  altered = {{row, slot, std::move(given)}, std::move(stored), refused};
}

// Stores a text into a NAME or STRING field; a NAME field refuses a text
// that is no item name.
void StoreText(CShellTable& table, int32_t row, int32_t slot, const std::wstring& text, SAlteredCell& altered) {
  if (!table.SetCellText(row, slot, text, nullptr)) NoteAltered(table, row, slot, text, altered, true);
}

// Stores a cell text into a numeric field as its number.
void StoreTextNumber(CShellTable& table, int32_t row, int32_t slot, int32_t type, const std::wstring& text,
                     SAlteredCell& altered) {
  bool whole = false;
  const double value = LeadingNumber(text, whole);
  table.SetCellNumber(row, slot, value, nullptr);
  if (!whole || !FieldHolds(type, value)) NoteAltered(table, row, slot, text, altered);
}

bool IsTextField(int32_t type) { return type == kFieldName || type == kFieldString; }

void PutU16(std::string& out, size_t at, uint16_t v) {
  out[at] = static_cast<char>(v & 0xFF);
  out[at + 1] = static_cast<char>(v >> 8);
}

uint16_t GetU16(const std::string& in, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(in[at]) | (static_cast<uint8_t>(in[at + 1]) << 8));
}

// One cell as the XlTable writer sees it.
struct XlCell {
  uint16_t kind;  // kRecordNumbers, kRecordTexts or kRecordBlanks
  double number = 0;
  std::string text;
};

XlCell ReadXlCell(const CShellTable& table, int32_t row, int32_t slot, int32_t type, SDdeWriteLoss& loss) {
  if (IsTextField(type)) {
    std::wstring text;
    if (table.GetCellText(row, slot, text)) {
      wchar_t cellLost = 0;
      std::string bytes = EncodeWindows1252(text, '?', &cellLost);
      if (!loss.m_cLost) loss.m_cLost = cellLost;
      if (bytes.size() > kMaxTextBytes) {
        if (loss.m_nCutSlot < 0) {
          loss.m_nCutRow = row;
          loss.m_nCutSlot = slot;
          loss.m_nCutBytes = bytes.size();
        }
        bytes.resize(kMaxTextBytes);
      }
      return {kRecordTexts, 0, std::move(bytes)};
    }
  } else {
    double value = 0;
    if (table.GetCellNumber(row, slot, &value)) return {kRecordNumbers, value, {}};
  }
  return {kRecordBlanks, 0, {}};
}

// Appends cells to the record stream, opening a new record where the kind
// changes or the record's 16-bit byte count, or cell count, would overflow.
class XlRecordWriter {
 public:
  explicit XlRecordWriter(std::string& out) : m_out(out) {}

  void Add(const XlCell& cell) {
    const size_t size = cell.kind == kRecordNumbers ? 8 : cell.kind == kRecordTexts ? 1 + cell.text.size() : 0;
    if (m_nStart == kNone || cell.kind != m_nKind || m_nDataBytes > kRecordSoftLimit ||
        m_nDataBytes + size > kRecordHardLimit || m_nBlankCount == kMaxBlankRun)
      Open(cell.kind);
    if (cell.kind == kRecordNumbers) {
      char bytes[8];
      std::memcpy(bytes, &cell.number, 8);
      m_out.append(bytes, 8);
    } else if (cell.kind == kRecordTexts) {
      m_out.push_back(static_cast<char>(cell.text.size()));
      m_out += cell.text;
    } else {
      ++m_nBlankCount;
      PutU16(m_out, m_nStart + 4, m_nBlankCount);
      return;
    }
    m_nDataBytes += size;
    PutU16(m_out, m_nStart + 2, static_cast<uint16_t>(m_nDataBytes));
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  void Open(uint16_t kind) {
    m_nStart = m_out.size();
    m_nKind = kind;
    m_nDataBytes = 0;
    m_nBlankCount = 0;
    m_out.append(4, '\0');
    PutU16(m_out, m_nStart, kind);
    if (kind == kRecordBlanks) {
      m_out.append(2, '\0');
      PutU16(m_out, m_nStart + 2, 2);
    }
  }

  std::string& m_out;
  size_t m_nStart = kNone;
  uint16_t m_nKind = 0;
  size_t m_nDataBytes = 0;
  uint16_t m_nBlankCount = 0;
};

// Appends the next row of a reader; false, noting the row, when memory
// refuses it.
bool AppendRow(CShellTable& table, int32_t& row, SDdeReadLoss& loss) {
  if (table.AppendRows(row, 1)) return true;
  loss.m_nRefusedRow = table.GetRowCount();
  return false;
}

// Stores the cells of a reader row by row, wrapping at the slot count, until
// memory refuses a row.
class CellStore {
 public:
  CellStore(CShellTable& table, SDdeReadLoss& loss)
      : m_table(table), m_loss(loss), m_nSlots(table.GetFieldCount(false)) {
    AppendRow(m_table, m_nRow, m_loss);
  }

  bool Refused() const { return m_loss.m_nRefusedRow >= 0; }

  void Number(double value) {
    Next([&](int32_t type) {
      if (IsTextField(type)) {
        StoreText(m_table, m_nRow, m_nColumn, FormatNumber(value), m_loss.m_altered);
        return;
      }
      m_table.SetCellNumber(m_nRow, m_nColumn, value, nullptr);
      if (!FieldHolds(type, value)) NoteAltered(m_table, m_nRow, m_nColumn, FormatNumber(value), m_loss.m_altered);
    });
  }
  void Text(const std::wstring& text) {
    Next([&](int32_t type) {
      if (IsTextField(type))
        StoreText(m_table, m_nRow, m_nColumn, text, m_loss.m_altered);
      else
        StoreTextNumber(m_table, m_nRow, m_nColumn, type, text, m_loss.m_altered);
    });
  }
  // A number its record or the data end inside: 0, and the cell noted.
  void CutNumber(size_t bytes) {
    Number(0);
    if (Refused() || m_loss.m_nCutNumberSlot >= 0 || FieldType(m_table, m_nColumn - 1) == kFieldUndefined) return;
    m_loss.m_nCutNumberRow = m_nRow;
    m_loss.m_nCutNumberSlot = m_nColumn - 1;
    m_loss.m_nCutNumberBytes = bytes;
  }
  // An empty cell or an error value, `what` in the log: a text field holds
  // it as its empty text, a numeric field as 0, which is noted.
  void Empty(const wchar_t* what) {
    Next([&](int32_t type) {
      if (IsTextField(type)) {
        (void)m_table.SetCellText(m_nRow, m_nColumn, std::wstring(), nullptr);  // a text field takes the empty text
        return;
      }
      m_table.SetCellNumber(m_nRow, m_nColumn, 0, nullptr);
      if (m_loss.m_altered.Any()) return;
      NoteAltered(m_table, m_nRow, m_nColumn, what, m_loss.m_altered);
      m_loss.m_altered.m_bNoText = true;
    });
  }
  void Skip() {
    Next([](int32_t) {});
  }

 private:
  template <typename Store>
  void Next(Store store) {
    if (Refused()) return;
    if (m_nColumn >= m_nSlots) {
      if (!AppendRow(m_table, m_nRow, m_loss)) return;
      m_nColumn = 0;
    }
    const int32_t type = FieldType(m_table, m_nColumn);
    if (type != kFieldUndefined) store(type);
    ++m_nColumn;
  }

  CShellTable& m_table;
  SDdeReadLoss& m_loss;
  int32_t m_nSlots;
  int32_t m_nRow = 0;
  int32_t m_nColumn = 0;
};

void ClearRows(CShellTable& table) {
  table.SetRanged(0);
  table.ModifyAllRows(-1);
}

// Reads CSV text field by field. A field in double quotes runs to the
// closing quote (two stand for one) and keeps separators and line breaks;
// one separator after it is passed over. Any other field runs to the next
// separator, which is passed over, or to the end of its line. A line ends
// at CR LF or at a bare LF.
class CsvCursor {
 public:
  explicit CsvCursor(std::string_view text) : m_text(text) {}

  bool AtEnd() const { return m_nAt >= m_text.size(); }

  // The next field of the row; `last` tells whether the row ends with it.
  std::wstring Field(bool& last) {
    std::wstring field;
    if (m_text[m_nAt] == '"') {
      std::string bytes;
      for (++m_nAt; m_nAt < m_text.size(); ++m_nAt) {
        if (m_text[m_nAt] != '"') {
          bytes += m_text[m_nAt];
        } else if (m_nAt + 1 < m_text.size() && m_text[m_nAt + 1] == '"') {
          bytes += '"';
          ++m_nAt;
        } else {
          ++m_nAt;
          break;
        }
      }
      field = DecodeWindows1252(bytes);
    } else {
      size_t end = std::min(m_text.find_first_of(kStops, m_nAt), m_text.size());
      if (end < m_text.size() && m_text[end] == '\n' && end > m_nAt && m_text[end - 1] == '\r') --end;
      field = DecodeWindows1252(m_text.substr(m_nAt, end - m_nAt));
      m_nAt = end;
    }
    if (!AtEnd() && m_text[m_nAt] == kCsvSeparator) ++m_nAt;
    last = AtEnd() || SkipLineEnd();
    return field;
  }

 private:
  static constexpr char kStops[] = {kCsvSeparator, '\n', '\0'};  // where a field without quotes may end

  bool SkipLineEnd() {
    const size_t length = m_text.compare(m_nAt, 2, "\r\n") == 0 ? 2 : m_text[m_nAt] == '\n' ? 1 : 0;
    m_nAt += length;
    return length > 0;
  }

  std::string_view m_text;
  size_t m_nAt = 0;
};

// Stores a CSV field into the slot by its field type; an empty field leaves
// the cell empty.
void StoreCsvField(CShellTable& table, int32_t row, int32_t slot, const std::wstring& field, SAlteredCell& altered) {
  const int32_t type = FieldType(table, slot);
  if (field.empty() || type == kFieldUndefined) return;
  if (IsTextField(type))
    StoreText(table, row, slot, field, altered);
  else
    StoreTextNumber(table, row, slot, type, field, altered);
}

}  // namespace

bool TableToXlTable(CShellTable& table, CShell* shell, std::string& data, SDdeWriteLoss& loss) {
  data.clear();
  loss = {};
  CItemLockGuard lock(shell, &table);
  const int32_t slots = table.GetFieldCount(false);
  int32_t entries = 0;
  for (int32_t row = -1; table.NextEntry(row);) ++entries;
  if (entries == 0) return false;

  data.append(8, '\0');
  PutU16(data, 0, kRecordTable);
  PutU16(data, 2, 4);
  if (entries > kMaxSizeRecordCount) loss.m_nUncountedRows = entries;
  if (slots > kMaxSizeRecordCount) loss.m_nUncountedColumns = slots;
  PutU16(data, 4, static_cast<uint16_t>(std::min(entries, kMaxSizeRecordCount)));
  PutU16(data, 6, static_cast<uint16_t>(std::min(slots, kMaxSizeRecordCount)));
  XlRecordWriter writer(data);
  for (int32_t row = -1; table.NextEntry(row);)
    for (int32_t slot = 0; slot < slots; ++slot) {
      const int32_t type = FieldType(table, slot);
      if (type != kFieldUndefined) writer.Add(ReadXlCell(table, row, slot, type, loss));
    }
  return true;
}

bool TableToCsv(CShellTable& table, CShell* shell, std::string& data, SDdeWriteLoss& loss) {
  data.clear();
  loss = {};
  CItemLockGuard lock(shell, &table);
  const int32_t slots = table.GetFieldCount(false);
  std::vector<int32_t> defined;
  for (int32_t slot = 0; slot < slots; ++slot)
    if (FieldType(table, slot) != kFieldUndefined) defined.push_back(slot);

  std::wstring text;
  bool any = false;
  for (int32_t row = -1; table.NextEntry(row);) {
    if (any) text += L"\r\n";
    any = true;
    for (size_t i = 0; i < defined.size(); ++i) {
      std::wstring cell;
      table.GetCellText(row, defined[i], cell);
      text += L'"';
      if (IsTextField(FieldType(table, defined[i])))
        for (wchar_t c : cell) text.append(c == L'"' ? 2 : 1, c);
      else
        text += cell;
      text += L'"';
      if (i + 1 < defined.size()) text += static_cast<wchar_t>(kCsvSeparator);
    }
  }
  if (!any) return false;
  data = EncodeWindows1252(text, '?', &loss.m_cLost);
  data.push_back('\0');
  return true;
}

bool IsXlTable(const std::string& data) { return data.size() >= 4 && GetU16(data, 0) == kRecordTable; }

bool XlTableToTable(CShellTable& table, CShell* shell, const std::string& data, SDdeReadLoss& loss) {
  loss = {};
  if (!IsXlTable(data)) return false;
  CItemLockGuard lock(shell, &table);
  ClearRows(table);
  if (GetU16(data, 2) >= 4 && data.size() >= 8 && GetU16(data, 6) != table.GetFieldCount(false))
    loss.m_nDataColumns = GetU16(data, 6);

  CellStore store(table, loss);
  size_t at = 4 + GetU16(data, 2);
  while (at + 4 <= data.size() && !store.Refused()) {
    const uint16_t type = GetU16(data, at);
    const size_t end = std::min(data.size(), at + 4 + GetU16(data, at + 2));
    size_t p = at + 4;
    switch (type) {
      case kRecordNumbers:
        for (; p + 8 <= end; p += 8) {
          double value = 0;
          std::memcpy(&value, data.data() + p, 8);
          store.Number(value);
        }
        if (p < end) store.CutNumber(end - p);
        break;
      case kRecordTexts:
        while (p < end) {
          const size_t n = std::min<size_t>(static_cast<uint8_t>(data[p]), end - p - 1);
          store.Text(DecodeWindows1252(std::string_view(data).substr(p + 1, n)));
          p += 1 + n;
        }
        break;
      case kRecordBooleans:
        for (; p + 2 <= end; p += 2) store.Number(GetU16(data, p) != 0 ? 1 : 0);
        break;
      case kRecordErrors:
        for (; p + 2 <= end; p += 2) store.Empty(L"an error value");
        break;
      case kRecordBlanks:
      case kRecordSkip:
        if (p + 2 <= end)
          for (uint16_t n = GetU16(data, p); n > 0; --n)
            type == kRecordBlanks ? store.Empty(L"an empty cell") : store.Skip();
        break;
      default:
        break;
    }
    at = end;
  }
  return !store.Refused();
}

bool CsvToTable(CShellTable& table, CShell* shell, const std::string& data, SDdeReadLoss& loss) {
  loss = {};
  if (data.empty() || table.GetFieldCount(false) == 0) return false;
  CItemLockGuard lock(shell, &table);
  ClearRows(table);
  const int32_t slots = table.GetFieldCount(false);
  CsvCursor csv(std::string_view(data.data(), strnlen(data.data(), data.size())));
  while (!csv.AtEnd()) {
    int32_t row = 0;
    if (!AppendRow(table, row, loss)) return false;
    int32_t dropped = 0;
    bool last = false;
    for (int32_t column = 0; !last; ++column) {
      const std::wstring field = csv.Field(last);
      if (column < slots)
        StoreCsvField(table, row, column, field, loss.m_altered);
      else if (!field.empty())
        ++dropped;
    }
    if (dropped > 0 && loss.m_nWideRow < 0) {
      loss.m_nWideRow = row;
      loss.m_nDroppedFields = dropped;
    }
  }
  return true;
}

void LogDdeWriteLoss(CShell& shell, std::wstring_view statement, const CShellTable* table, std::wstring_view tableName,
                     const SDdeWriteLoss& loss) {
  const std::wstring head = std::wstring(statement) + L": ";
  if (loss.m_cLost) shell.LogLine(head + LostWindows1252Note(loss.m_cLost));
  if (table && loss.m_nCutSlot >= 0)
    shell.LogLine(head + TableCellName(*table, loss.m_nCutRow, loss.m_nCutSlot) + L": a text of " +
                  std::to_wstring(loss.m_nCutBytes) + L" bytes went as its first " + std::to_wstring(kMaxTextBytes));
  const auto uncounted = [&](int32_t count, const wchar_t* what) {
    if (count >= 0)
      shell.LogLine(head + L"table " + std::wstring(tableName) + L" has " + std::to_wstring(count) + L" " + what +
                    L", all sent; the XlTable size record holds at most 65,535 " + what + L" and says 65,535");
  };
  uncounted(loss.m_nUncountedRows, L"rows");
  uncounted(loss.m_nUncountedColumns, L"columns");
}

std::wstring DdeRefusedRowNote(const SDdeReadLoss& loss) {
  return L"no memory for row " + std::to_wstring(loss.m_nRefusedRow) + L"; the data from it on are dropped";
}

void LogDdeReadLoss(CShell& shell, std::wstring_view statement, const CShellTable& table, const SDdeReadLoss& loss) {
  const std::wstring head = std::wstring(statement) + L": ";
  LogAlteredCell(shell, statement, table, loss.m_altered);
  if (loss.m_nWideRow >= 0)
    shell.LogLine(head + L"row " + std::to_wstring(loss.m_nWideRow) + L": " + std::to_wstring(loss.m_nDroppedFields) +
                  (loss.m_nDroppedFields == 1 ? L" field" : L" fields") + L" past the table's " +
                  std::to_wstring(table.GetFieldCount(false)) + L" dropped");
  if (loss.m_nRefusedRow >= 0) shell.LogLine(head + DdeRefusedRowNote(loss));
  if (loss.m_nCutNumberSlot >= 0)
    shell.LogLine(head + TableCellName(table, loss.m_nCutNumberRow, loss.m_nCutNumberSlot) + L": a number cut after " +
                  std::to_wstring(loss.m_nCutNumberBytes) + L" of its 8 bytes, stored as 0");
  if (loss.m_nDataColumns >= 0)
    shell.LogLine(head + L"the XlTable data have " + std::to_wstring(loss.m_nDataColumns) + L" columns, the table " +
                  std::to_wstring(table.GetFieldCount(false)) + L" fields: rows wrap at the table's width");
}
