#pragma once

#include <cstdint>
#include <string>

// Descriptor of one field slot: type, name and how its values are shown.
struct STableField {
  // Bits of m_nFlags.
  enum : uint32_t {
    kAlign = 1,
    kSortable = 2,
    kSortDescending = 8,
    kEditable = 16,
    kValueTable = 32,
    kValueOnly = 64,
    kValueDefault = 128,
    kValueUserDefault = 256,
    kMultiRow = 512,
    kValueFlags = kValueTable | kValueOnly | kValueDefault | kValueUserDefault | kMultiRow,
  };

  int32_t m_nType = 0;
  std::wstring m_strName;
  bool m_bVisible = true;
  bool m_bNamePrefix = false;
  double m_dScale = 1.0;
  std::wstring m_strFormat;
  bool m_bMissingMode = false;
  double m_dMissingValue = 0.0;
  std::wstring m_strMissingSymbol;
  std::wstring m_strHeader;
  double m_dWidth = 0.0;
  std::wstring m_strValueTable;
  int32_t m_nValueField = 0;
  uint32_t m_nFlags = 0;

  bool IsDefined() const { return m_nType >= 1 && m_nType <= 4; }
  void Reset() { *this = STableField(); }
  bool HasFlag(uint32_t flag) const { return (m_nFlags & flag) != 0; }
  void SetFlag(uint32_t flag, bool on) { m_nFlags = on ? (m_nFlags | flag) : (m_nFlags & ~flag); }
};

// The display format a field gets when it is defined.
const wchar_t* DefaultFieldFormat(int32_t type);
// "NAME", "STRING", "INT" or "NUM"; empty for an undefined type.
const wchar_t* FieldTypeName(int32_t type);
