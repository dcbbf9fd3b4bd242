/*
 * Starts x/y plots with a view equal to the full range on both axes, and lets the style word be
 * replaced later under the object's lock.
 */
#include "graph/xy_points_function.h"

CXYPointsFunction::CXYPointsFunction(std::wstring name, double xMin, double xMax, double yMin, double yMax,
                                     uint32_t style, const platform::Pen& pen, platform::Color printColor,
                                     bool ownRange)
    : CPenFunction(std::move(name), pen, printColor, ownRange), m_style(style) {
  SetRangeAndView(AxisBit(kAxisX), xMin, xMax, xMin, xMax);
  SetRangeAndView(AxisBit(kAxisY), yMin, yMax, yMin, yMax);
}

void CXYPointsFunction::SetStyle(uint32_t style) {
  platform::CriticalSectionLock lock(m_lock);
  m_style = style;
}
