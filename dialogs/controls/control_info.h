#pragma once

#include <cstdint>
#include <string>

#include "platform/draw/drawing_context.h"

namespace dialogs {

// Control types of a script-built dialog.
enum ControlType : int {
  kStaticControl = 0,
  kButtonControl = 1,
  kCheckBoxControl = 2,
  kEditControl = 3,
  kComboBoxControl = 4,
  kListBoxControl = 5,
  kSliderControl = 6,
  kProgressControl = 7,
  kSpinControl = 8,
  kGroupBoxControl = 9,
  kRadioButtonControl = 10,
  kListViewControl = 11,
  kTreeViewControl = 12,
};
inline constexpr int kLastControlType = kTreeViewControl;

// Sides of a control's label; kLabelCentre centres a static's text.
enum LabelSide : int { kLabelLeft = 1, kLabelRight = 2, kLabelAbove = 4, kLabelBelow = 8, kLabelCentre = 16 };

// Option bits of the MENU command's control forms, by type.
namespace option {
inline constexpr uint32_t kStretchBitmap = 0x1;        // STATIC S
inline constexpr uint32_t kTicksMask = 0xF;            // SLIDER S<position>: 0 none, 1, 2, 3 both
inline constexpr uint32_t kEditIntegers = 0x10;        // EDIT, COMBOBOX I
inline constexpr uint32_t kEditNumbers = 0x20;         // EDIT, COMBOBOX N
inline constexpr uint32_t kHorizontal = 0x40;          // SLIDER, PROGRESS (no V); SPIN H; LISTVIEW H
inline constexpr uint32_t kVertical = 0x80;            // SLIDER, PROGRESS V; SPIN (no H); LISTVIEW S
inline constexpr uint32_t kThreeState = 0x100;         // CHECKBOX 3; LISTVIEW G
inline constexpr uint32_t kSelectionRange = 0x200;     // SLIDER 2; LISTVIEW J
inline constexpr uint32_t kDefaultButton = 0x400;      // BUTTON D; LISTVIEW C
inline constexpr uint32_t kEditable = 0x800;           // COMBOBOX, LISTVIEW E
inline constexpr uint32_t kPassword = 0x1000;          // EDIT P
inline constexpr uint32_t kMultiLine = 0x2000;         // EDIT M
inline constexpr uint32_t kSmooth = 0x4000;            // PROGRESS S; TREEVIEW V
inline constexpr uint32_t kTable = 0x8000;             // COMBOBOX, LISTBOX T or X; TREEVIEW E
inline constexpr uint32_t kMultipleSelection = 0x10000;  // LISTBOX, LISTVIEW, TREEVIEW X; EDIT K
}  // namespace option

// The description of one dialog control, as the MENU command fills it.
struct SControlInfo {
  int m_nType = -1;
  int m_nIndex = -1;                  // 0 to 999
  double m_dX = 0, m_dY = 0;          // dialog units
  double m_dWidth = 0, m_dHeight = 0;  // 0: the type's default
  std::wstring m_strText;             // label or window text
  std::wstring m_strVariable;         // bound shell variable; empty: none
  std::wstring m_strSecondName;       // list, TABLE item or range variable
  platform::Color m_textColour = 0;
  platform::Color m_backColour = 0;
  int m_nColourFlags = 0;  // bit 0 text colour given, bit 1 background colour given
  uint32_t m_nOptions = 0;
  int m_nLabelSide = kLabelLeft;
  uint8_t m_nResizeFlags = 0;
  int m_nGroupFirst = -1, m_nGroupLast = -1;  // GROUPBOX: indexes to surround
  wchar_t m_cDelimiter = L' ';                // COMBOBOX: list separator
  int m_nRowsPerRow = 1;                      // LISTVIEW
};

}  // namespace dialogs
