#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "shell/items/argument_parsers.h"

// One dialog control as a MENU statement describes it, before the dialog
// makes it. Positions and sizes are in dialog units (1.7 average character
// widths or heights of the dialog font).
struct SControlInfo {
  enum Type : int32_t {
    kStatic, kButton, kCheckBox, kEdit, kComboBox, kListBox, kSlider,
    kProgress, kSpin, kGroupBox, kRadioButton, kListView, kTreeView, kTypeCount
  };
  // Label sides; kLabelCentre centres a static's text.
  enum : int32_t { kLabelLeft = 1, kLabelRight = 2, kLabelAbove = 4, kLabelBelow = 8, kLabelCentre = 16 };

  int32_t m_nType = -1;
  int32_t m_nIndex = -1;  // 0 to 999
  double m_dX = 0.0, m_dY = 0.0;
  double m_dWidth = 0.0, m_dHeight = 0.0;  // 0: the type's default
  std::optional<std::wstring> m_text;      // label or window text
  std::optional<std::wstring> m_variable;  // the bound shell variable
  // A list source, TABLE item, XML file item or range variable, by type.
  std::optional<std::wstring> m_secondName;
  std::optional<ColorRef> m_textColor;
  std::optional<ColorRef> m_backColor;
  uint32_t m_nOptions = 0;  // the type's option bits
  int32_t m_nLabelSide = kLabelLeft;
  // Bits 0-1 vertical move, 2-3 horizontal move, 4-5 height growth, 6-7
  // width growth; each 0 none, 1 half, 2 full, 3 proportional.
  uint8_t m_nResizeFlags = 0;
  int32_t m_nGroupFirst = -1, m_nGroupLast = -1;  // a group box's controls
  wchar_t m_cDelimiter = L' ';                    // a combo box's list given as one text
  int32_t m_nRowsPerRow = 1;                      // a list view's text lines per row
};
