/*
 * Works out where controls, their labels and group boxes go in a dialog template, in whole
 * hundredths of a dialog unit. CalcControlRect combines a control's description with the default
 * size of its type, and its result can then be passed to PlaceLabel or, as part of a union, to
 * GroupBoxAround. The functions keep no state, and a control that cannot be placed gives nullopt
 * instead of a rectangle.
 */
#include "dialogs/controls/control_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dialogs {

SDefaultSize DefaultSizeOf(int type) {
  switch (type) {
    case kStaticControl:
    case kButtonControl:
    case kCheckBoxControl: return {0, 1, false};
    case kEditControl:
    case kComboBoxControl: return {10, 1, false};
    case kListBoxControl:
    case kListViewControl: return {10, 3, false};
    case kSliderControl:
    case kProgressControl: return {10, 1, true};
    case kSpinControl: return {2, 1, true};
    case kGroupBoxControl: return {1, 1, false};
    case kRadioButtonControl: return {2, 1, false};
    case kTreeViewControl: return {10, 10, false};
    default: return {1, 1, false};
  }
}

int TextWidthUnits(std::wstring_view text, bool bCheckBox) {
  int n = static_cast<int>(text.size());
  if (text.find(L'&') != std::wstring_view::npos) --n;
  // The ampersand is already off when the length is compared: "&abcde" counts as 5 and gets 7,
  // while "abcdef" stays at 6.
  if (bCheckBox && n < 6) n += 2;
  return n;
}

namespace {

// Units x 100, truncated toward zero; none outside the 16-bit range the
// template holds.
std::optional<int32_t> Hundredths(double units) {
  const double v = std::trunc(units * 100);
  // Written as a negated range test so that NaN, for which both comparisons are false, is refused
  // as well.
  if (!(v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max())) return std::nullopt;
  return static_cast<int32_t>(v);
}

}  // namespace

std::optional<SUnitRect> CalcControlRect(const SControlInfo& info, SDefaultSize size) {
  const auto left = Hundredths(info.m_dX), top = Hundredths(info.m_dY);
  // The sign is tested after truncation, so -0.005 has become 0 and passes, while -1 is -100 and
  // is refused.
  if (!left || !top || *left < 0 || *top < 0) return std::nullopt;
  int defWidth = size.m_nWidth, defHeight = size.m_nHeight;
  if (defWidth <= 0) defWidth = TextWidthUnits(info.m_strText, info.m_nType == kCheckBoxControl);
  // Swapping before the given sizes are looked at lets one given side go with a swapped default: a
  // vertical slider of width 3 and no height becomes 3 by 10 units.
  if (size.m_bSwap && (info.m_nOptions & option::kVertical)) std::swap(defWidth, defHeight);
  const auto width = Hundredths(info.m_dWidth > 0 ? info.m_dWidth : defWidth);
  const auto height = Hundredths(info.m_dHeight > 0 ? info.m_dHeight : defHeight);
  if (!width || !height || *width < 1 || *height < 1) return std::nullopt;
  return SUnitRect{*left, *top, *left + *width, *top + *height};
}

SLabelPlacement PlaceLabel(const SUnitRect& control, int32_t labelWidth, int labelSide) {
  SLabelPlacement p{{}, control};
  switch (labelSide) {
    case kLabelRight:
      p.m_label = {control.m_nRight, control.m_nTop, control.m_nRight + labelWidth, control.m_nTop + kLabelHeight};
      break;
    case kLabelAbove:
      p.m_label = {control.m_nLeft, control.m_nTop, control.m_nLeft + labelWidth, control.m_nTop + kLabelHeight};
      p.m_control.m_nTop += kLabelHeight;
      p.m_control.m_nBottom += kLabelHeight;
      break;
    default:
      p.m_label = {control.m_nLeft, control.m_nTop, control.m_nLeft + labelWidth, control.m_nTop + kLabelHeight};
      p.m_control.m_nLeft += labelWidth;
      p.m_control.m_nRight += labelWidth;
      break;
  }
  return p;
}

SUnitRect GroupBoxAround(const SUnitRect& u, int32_t marginX, int32_t marginY) {
  // Only the margin is cut at the edge: a left of 20 with a margin of 50 gives 0, and the right
  // side still gets its full 50.
  return {std::max(u.m_nLeft - marginX, 0), std::max(u.m_nTop - marginY, 0), u.m_nRight + marginX,
          u.m_nBottom + marginY};
}

}  // namespace dialogs
