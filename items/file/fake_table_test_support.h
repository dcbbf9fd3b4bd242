#pragma once

#include <string>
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
    first = static_cast<int>(m_rows.size());
    m_rows.resize(m_rows.size() + static_cast<size_t>(count));
    return true;
  }
  SRefusedItem SetRowFromText(int row, const std::wstring& text) override {
    m_rows.at(static_cast<size_t>(row)) = text;
    return {};
  }

  std::vector<std::wstring> m_rows;
};
