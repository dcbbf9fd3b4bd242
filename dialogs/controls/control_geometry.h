#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "dialogs/controls/control_info.h"

namespace dialogs {

// A rectangle of a dialog template, in dialog units x 100.
struct SUnitRect {
  int32_t m_nLeft = 0, m_nTop = 0, m_nRight = 0, m_nBottom = 0;
  int32_t Width() const { return m_nRight - m_nLeft; }
  int32_t Height() const { return m_nBottom - m_nTop; }
  bool operator==(const SUnitRect&) const = default;
};

// The default size of a type in units; a width of 0 stands for one made
// from the text. bSwap tells that the vertical option exchanges the two.
struct SDefaultSize {
  int m_nWidth = 0, m_nHeight = 0;
  bool m_bSwap = false;
};
SDefaultSize DefaultSizeOf(int type);

// Characters of a text as a default width counts them: one "&" less, and a
// check box gets two more while it has fewer than six.
int TextWidthUnits(std::wstring_view text, bool bCheckBox);

// The control's rectangle (positions and sizes truncated toward zero);
// none for a negative position or an empty size.
std::optional<SUnitRect> CalcControlRect(const SControlInfo& info, SDefaultSize size);

// Where a label of width labelWidth goes for a side, and where its control
// moves: right of the control, above it (the control 80 lower), or left of
// it (the control moves right by the label's width).
struct SLabelPlacement {
  SUnitRect m_label;
  SUnitRect m_control;
};
inline constexpr int32_t kLabelHeight = 80;
SLabelPlacement PlaceLabel(const SUnitRect& control, int32_t labelWidth, int labelSide);

// The group box around a union of rectangles, with the box's own position
// as margins; left and top never below 0.
SUnitRect GroupBoxAround(const SUnitRect& unionRect, int32_t marginX, int32_t marginY);

}  // namespace dialogs
