#pragma once

#include <cstdint>
#include <string>

// Field types of a table; a cell's type is one of them or 0 (empty).
enum : int32_t { kFieldUndefined = 0, kFieldName = 1, kFieldString = 2, kFieldInt = 3, kFieldNum = 4 };

inline bool IsTextFieldType(int32_t type) { return type == kFieldName || type == kFieldString; }
inline bool IsNumericFieldType(int32_t type) { return type == kFieldInt || type == kFieldNum; }

// One cell: empty, a text (NAME, STRING), an integer (INT) or a double (NUM).
struct STableCell {
  int32_t m_nType = kFieldUndefined;
  int32_t m_nValue = 0;
  double m_dValue = 0.0;
  std::wstring m_strText;

  bool IsEmpty() const { return m_nType == kFieldUndefined; }
  void Clear() {
    m_nType = kFieldUndefined;
    std::wstring().swap(m_strText);
  }
};
