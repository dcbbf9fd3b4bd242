#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "items/file/file_table_access.h"

// A table of text rows standing in for the TABLE item.
class CFakeTable : public CFileTableAccess {
 public:
  CFakeTable() = default;
  explicit CFakeTable(std::vector<std::wstring> rows) : m_rows(std::move(rows)) {}

  int GetEntryCount() override { return static_cast<int>(m_rows.size()); }
  bool NextEntry(int& row) override { return ++row < static_cast<int>(m_rows.size()); }
  void GetRowText(int row, std::wstring& text) override { text = m_rows.at(static_cast<size_t>(row)); }
  bool AppendRows(int& first, int count) override {
    if (m_nAppendsLeft == 0) return false;
    if (m_nAppendsLeft > 0) --m_nAppendsLeft;
    first = static_cast<int>(m_rows.size());
    m_rows.resize(m_rows.size() + static_cast<size_t>(count));
    return true;
  }
  SRefusedItem SetRowFromText(int row, const std::wstring& text) override {
    m_rows.at(static_cast<size_t>(row)) = text;
    return {};
  }
  void DropLastRow() override { m_rows.pop_back(); }

  void TookNoMoreRows(std::wstring_view statement, std::wstring_view shortfall) override {
    m_noMore.push_back(std::wstring(statement) + L": " + std::wstring(shortfall));
  }

  std::vector<std::wstring> m_rows;
  // Appends the table takes before it refuses every further one, as a
  // table whose memory ran out does; negative: no end.
  int m_nAppendsLeft = -1;
  // What TookNoMoreRows heard: "LOAD: 2 of 5 rows taken; ...".
  std::vector<std::wstring> m_noMore;
};
