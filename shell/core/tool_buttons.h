#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The program's tool-button strings: set 1 (toolbar buttons, ids from 4001)
// and set 2 (pictures for dialogs, ids from 4201). Each has a name, which
// macros use in place of the id, and a tooltip.
inline constexpr uint32_t kToolButtonBase = 4001;
inline constexpr uint32_t kPictureButtonBase = 4201;

struct ToolButtonRecord {
  uint32_t m_nId = 0;
  std::wstring m_strName;
  std::wstring m_strTooltip;
  bool m_bLoaded = false;
};

// Fills name and tooltip of the record's id; true when that id has a button.
bool LoadResourceFields(ToolButtonRecord& record);
// The button at position n of a set (bSet1: set 1, else set 2).
bool GetToolButtonByIndex(int32_t n, bool bSet1, uint32_t* pId, std::wstring* pName, std::wstring* pTooltip);
// A position number, or the first button of the set whose name begins with
// the text (case-insensitive).
bool FindToolButton(std::wstring_view text, bool bSet1, uint32_t* pId, std::wstring* pName, std::wstring* pTooltip);
// Appends the name of button id (ids below 4001 are refused); true when found.
bool AppendToolButtonName(uint32_t nId, std::wstring& out);
