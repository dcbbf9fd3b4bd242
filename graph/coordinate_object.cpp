/*
 * Keeps a full range and a visible range per axis, flags their changes, and converts between
 * values and pixels. Setters of the object go through ForAxes to the chosen axes, and each axis
 * fits its visible range into the full one. A full range must therefore be in place before the
 * view meant for it. The conversions at the end are free functions that know nothing of the axes
 * and take their limits as arguments.
 */
#include "graph/coordinate_object.h"

#include <algorithm>
#include <cmath>

void CSPRange::SetRange(double min, double max) {
  if (min == m_min && max == m_max) return;
  m_min = min;
  m_max = max;
  m_changed = true;
}

bool CSPRange::TestAndClearChanged(bool clear) {
  const bool changed = m_changed;
  if (clear) m_changed = false;
  return changed;
}

void CSPView::SetRange(double min, double max) {
  CSPRange::SetRange(min, max);
  // GetMin and GetMax are the overrides here, so the current view is fitted again into the new
  // range. View 0..100 becomes 0..10 when the range shrinks to 0..10; growing the range back
  // leaves it at 0..10.
  SetView(GetMin(), GetMax());
}

bool CSPView::IsViewChanged(bool clear) {
  const bool changed = m_viewChanged;
  if (clear) m_viewChanged = false;
  return changed;
}

void CSPView::SetRangeAndView(double viewMin, double viewMax, double min, double max) {
  SetRange(min, max);
  SetView(viewMin, viewMax);
}

void CSPView::SetView(double viewMin, double viewMax) {
  const double lo = RangeMin(), hi = RangeMax();
  // An unchanged view returns early only if it still fits, because SetRange passes the current
  // view after the range has moved.
  if (viewMin == m_viewMin && viewMax == m_viewMax && lo <= m_viewMin && m_viewMax <= hi) return;
  // The ends are checked separately and not against each other, so 60..40 stays crossed. A view of
  // 20..60 in a new range 70..90 loses both ends and becomes 70..90.
  m_viewMin = lo <= viewMin && viewMin <= hi ? viewMin : lo;
  m_viewMax = lo <= viewMax && viewMax <= hi ? viewMax : hi;
  m_viewChanged = true;
}

template <typename F>
void CCoordinateObject::ForAxes(AxisSet axes, F&& f) {
  if (axes & AxisBit(kAxisX)) f(m_x);
  if (axes & AxisBit(kAxisY)) f(m_y);
  if (axes & AxisBit(kAxisZ)) f(m_z);
}

RangeMode CCoordinateObject::SetRangeMode(RangeMode mode) {
  // Compared before the assignment below; the return value is the new mode, not the previous one.
  if (mode != m_rangeMode) m_changed = true;
  return m_rangeMode = mode;
}

void CCoordinateObject::SetRange(AxisSet axes, double min, double max) {
  ForAxes(axes, [&](CSPView& axis) { axis.SetRange(min, max); });
}

void CCoordinateObject::SetRangeAndView(AxisSet axes, double viewMin, double viewMax, double min,
                                        double max) {
  // A follower takes the full range and drops the view asked for; its old view is merely clamped.
  if (!m_ownRange) return SetRange(axes, min, max);
  ForAxes(axes, [&](CSPView& axis) { axis.SetRangeAndView(viewMin, viewMax, min, max); });
}

void CCoordinateObject::SetView(AxisSet axes, double viewMin, double viewMax) {
  if (m_ownRange) ForAxes(axes, [&](CSPView& axis) { axis.SetView(viewMin, viewMax); });
}

bool CCoordinateObject::IsRangeChanged(AxisSet axes, bool clear) {
  // The short circuit leaves the flags of later axes set, so a caller that clears must ask until
  // the answer is false.
  return ((axes & AxisBit(kAxisX)) && m_x.TestAndClearChanged(clear)) ||
         ((axes & AxisBit(kAxisY)) && m_y.TestAndClearChanged(clear)) ||
         ((axes & AxisBit(kAxisZ)) && m_z.TestAndClearChanged(clear));
}

bool CCoordinateObject::IsViewChanged(AxisSet axes, bool clear) {
  return ((axes & AxisBit(kAxisX)) && m_x.IsViewChanged(clear)) ||
         ((axes & AxisBit(kAxisY)) && m_y.IsViewChanged(clear)) ||
         ((axes & AxisBit(kAxisZ)) && m_z.IsViewChanged(clear));
}

bool CCoordinateObject::TestAndClearChanged(bool clear) {
  const bool changed = m_changed;
  if (clear) m_changed = false;
  return changed;
}

int ScaledPosition(double value, double min, double max, int extent) {
  const double p = std::floor((value - min) / (max - min) * (extent - 1) + 0.5);
  // Written as a negation so that a NaN, as from 0/0 when value, min and max are equal, also ends
  // here. The limits keep the cast within int, where it would otherwise be undefined, and leave
  // room for adding a rectangle's edge.
  if (!(p > -1e9)) return -1000000000;
  return p < 1e9 ? static_cast<int>(p) : 1000000000;
}

int ValueToPixelX(double value, double min, double max, const platform::Rect& rect) {
  return rect.left + ScaledPosition(value, min, max, rect.Width());
}

int ValueToPixelY(double value, double min, double max, const platform::Rect& rect) {
  // Rows grow downwards and bottom is exclusive, hence the subtraction and the -1: with bottom 70
  // and height 50, the middle value has offset 25 and lands on row 44.
  return rect.bottom - ScaledPosition(value, min, max, rect.Height()) - 1;
}

namespace {
// The smaller of v and max, then min when at or below min: v clamped for an
// ordinary range.
double Clamp(double v, double min, double max) {
  // With min above max this is at most max, so the result is min for every ordinary v. A NaN fails
  // both tests and comes out as max.
  const double t = std::min(v, max);
  if (t <= min) return min;
  return v < max ? v : max;
}
}  // namespace

double PixelToValueX(int pixel, double min, double max, const platform::Rect& rect) {
  // The divisor is width - 1, so the last column gives max exactly: in columns 10 to 109, pixel 69
  // gives 59/99 of the range.
  return Clamp((pixel - rect.left) * (max - min) / (rect.Width() - 1) + min, min, max);
}

double PixelToValueY(int pixel, double min, double max, const platform::Rect& rect) {
  return Clamp((rect.bottom - pixel - 1) * (max - min) / (rect.Height() - 1) + min, min, max);
}
