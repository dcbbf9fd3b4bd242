#pragma once

#include <string>

#include "items/table/shell_table.h"
#include "items/xml/xml_document.h"

// Puts the document's cursor back where it was when the scope ends.
class CXmlCursorKeeper {
 public:
  explicit CXmlCursorKeeper(CXmlDocument& document) : m_document(document), m_cursor(document.GetCursor()) {}
  ~CXmlCursorKeeper() {
    if (m_bKeep) m_document.SetCursor(m_cursor);
  }
  CXmlCursorKeeper(const CXmlCursorKeeper&) = delete;
  CXmlCursorKeeper& operator=(const CXmlCursorKeeper&) = delete;
  // The cursor stays where the scope left it.
  void Release() { m_bKeep = false; }

 private:
  CXmlDocument& m_document;
  SXmlCursor m_cursor;
  bool m_bKeep = true;
};

// Into the current element, before its first child.
inline bool EnterLevel(CXmlDocument& document) {
  if (!document.IntoElement()) return false;
  document.SetPosition(document.GetPosition().iParent, 0, 0);
  return true;
}

// A new row at the end of the table; -1 when none can be had.
inline int AppendTableRow(CShellTable& table) {
  int32_t row = -1;
  return table.AppendRows(row, 1) ? row : -1;
}

// The cell text of a row, empty when the field is none.
inline std::wstring CellText(const CShellTable& table, int row, int field) {
  std::wstring text;
  if (field >= 0) table.GetCellText(row, field, text);
  return text;
}
