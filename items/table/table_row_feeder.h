#pragma once

#include <cstdint>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "items/table/refused_item.h"

// Fills a table (CShellTable, or what FILE items see of one) with one row
// per text until the table takes no more rows (memory, or the cells a
// table holds), then only counts the texts: whoever fills it keeps the rows
// taken and tells how many of how many those were.
template <class Table>
class CTableRowFeeder;
class CShellTable;
// "statement: 2 of 5 rows taken; the table took no more" in the log; where
// memory cannot hold the line, the run's status says a line was lost.
void LogShortfall(CShell& shell, std::wstring_view statement, const CTableRowFeeder<CShellTable>& rows);

template <class Table>
class CTableRowFeeder {
 public:
  explicit CTableRowFeeder(Table& table) : m_table(table) {}

  // A row filled from the text as a data text (SetRowFromText): its
  // number, or -1 when the table took no more.
  int Add(const std::wstring& text) {
    return Fill([&](int row) { Refused(m_table.SetRowFromText(row, text)); });
  }
  // As Add, the text copied here: a row whose copy memory refuses is one
  // the table did not take, so that the rows before it stay and the rest,
  // made nothing of, are only counted.
  int AddText(std::wstring_view text) {
    std::wstring copy;
    try {
      if (!m_bFull && m_nTaken == m_nTotal) copy.assign(text);
    } catch (const std::bad_alloc&) {
      m_bFull = true;
    }
    return Add(copy);
  }
  // A row whose cell of that field takes the text: as Add.
  int AddCell(int32_t slot, const std::wstring& text) {
    return Fill([&](int row) {
      if (!m_table.SetCellText(row, slot, text, nullptr)) Refused({row, slot, text});
    });
  }
  // An empty row its caller fills, noting what a field refuses: as Add.
  int AddRow() {
    int row = 0;
    return Append(row) ? row : -1;
  }
  // Keeps the first text a field refused.
  void Refused(SRefusedItem item) {
    if (!m_refused.Any()) m_refused = std::move(item);
  }

  Table& GetTable() const { return m_table; }
  // Runs a copy that feeds this table. Where memory refuses the copy on its
  // way, the rows taken stay, `cut` hears how many (LogRowsCutShort), and
  // the refusal goes on to the statement.
  template <class Copy, class Cut>
  void Run(Copy copy, Cut cut) const {
    try {
      copy();
    } catch (const std::bad_alloc&) {
      cut(m_nTaken);
      throw;
    }
  }
  bool TookAll() const { return !m_bFull && m_nTaken == m_nTotal; }
  int Taken() const { return m_nTaken; }
  int Total() const { return m_nTotal; }
  // The first text a field did not take (its cell kept what it held).
  const SRefusedItem& FirstRefused() const { return m_refused; }
  // "2 of 5 rows taken; the table took no more".
  std::wstring Shortfall() const {
    std::wstring text;
    AppendShortfall(text);
    return text;
  }
  // The same appended to the text, which allocates nothing where the text
  // has room for kShortfallRoom more characters: memory that refused the
  // rows may refuse the words that count them too.
  void AppendShortfall(std::wstring& text) const { AppendShortfall(text, m_nTaken, m_nTotal); }
  static void AppendShortfall(std::wstring& text, int taken, int total) {
    AppendNumber(text, taken);
    text += L" of ";
    AppendNumber(text, total);
    text += L" rows taken; the table took no more";
  }
  static constexpr size_t kShortfallRoom = 64;

 private:
  // A new row that `fill` fills. A row memory lets be appended but not
  // filled whole is taken back, so that the rows kept are the texts' first
  // ones, and memory ends the feed as a table that takes no more rows would.
  template <class FillRow>
  int Fill(FillRow fill) {
    int row = 0;
    if (!Append(row)) return -1;
    try {
      fill(row);
    } catch (const std::bad_alloc&) {
      m_table.DropLastRow();
      --m_nTaken;
      m_bFull = true;
      return -1;
    }
    return row;
  }
  static void AppendNumber(std::wstring& text, int number) {
    wchar_t digits[12];
    wchar_t* first = std::end(digits);
    for (unsigned value = static_cast<unsigned>(number); first == std::end(digits) || value; value /= 10)
      *--first = static_cast<wchar_t>(L'0' + value % 10);
    text.append(first, std::end(digits));
  }
  bool Append(int& row) {
    ++m_nTotal;
    if (m_bFull || m_nTaken + 1 < m_nTotal) return false;  // the table refused a row before
    if (!m_table.AppendRows(row, 1)) return false;
    ++m_nTaken;
    return true;
  }

  Table& m_table;
  int m_nTaken = 0;
  int m_nTotal = 0;
  bool m_bFull = false;  // memory refused a row
  SRefusedItem m_refused;
};
