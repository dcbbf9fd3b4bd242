/*
 * Turns values into whole control positions and back for a slider, a progress bar and a spin
 * control. A range fixes the offset and the step or span that later conversions work with; until
 * one is set, the defaults of the class apply. Conversions to a position limit the number before
 * the cast to an integer, because a cast out of range is undefined.
 */
#include "dialogs/controls/control_scales.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dialogs {

bool CSliderScale::SetRange(double minimum, double maximum, double tickStep) {
  const double resolution = (maximum - minimum) / kPositions;
  // A span that overflows, or one too small for a step between positions.
  if (!(maximum > minimum) || !std::isfinite(resolution) || !(resolution > 0)) return false;
  // Nothing is stored until the checks pass, so the four fields always belong together. The tick
  // step is taken unchecked; TickPositions copes with a bad one.
  m_dMin = minimum;
  m_dMax = maximum;
  m_dTickStep = tickStep;
  m_dResolution = resolution;
  return true;
}

double CSliderScale::ValueOf(int position) const {
  const int p = std::clamp(position, 0, kPositions);
  return m_bVertical ? m_dMax - p * m_dResolution : m_dMin + p * m_dResolution;
}

int CSliderScale::PositionOf(double value) const {
  if (std::isnan(value)) value = m_dMin;
  const double v = std::clamp(value, m_dMin, m_dMax);
  // Adding 0.5 makes the cast round to the nearest position: over 0 to 10 the resolution is 0.01,
  // so 5 gives 500.5 and then 500. The maximum gives 1000.5, which the clamp below brings back to
  // 1000.
  const double p = m_bVertical ? (m_dMax - v) / m_dResolution + 0.5 : (v - m_dMin) / m_dResolution + 0.5;
  return static_cast<int>(std::clamp(p, 0.0, static_cast<double>(kPositions)));
}

std::vector<int> CSliderScale::TickPositions() const {
  std::vector<int> ticks;
  const double step = m_dTickStep;
  if (!(step > 0) || !std::isfinite(step)) return ticks;
  // The whole number of tick steps in the minimum, then one index per tick.
  const double first = std::trunc(m_dMin / step);
  const double count = std::ceil((m_dMax - first * step) / step);
  if (!std::isfinite(count)) return ticks;
  if (count > 2.0 * kPositions) {
    // Ticks closer than a position apart: every position between the first
    // tick above the minimum and the last below the maximum has one.
    const int a = PositionOf(m_dMin + step), b = PositionOf(m_dMax - step);
    for (int p = std::min(a, b); p <= std::max(a, b); ++p) ticks.push_back(p);
    return ticks;
  }
  // Ticks come from an index, not from repeated addition, so the loop ends even when a step is too
  // small to change the value. For -5 to 5 by 2.5, first is -2 and count 4: -5 is skipped, -2.5, 0
  // and 2.5 give 250, 500 and 750, and 5 ends the loop.
  for (int64_t i = 0; i <= static_cast<int64_t>(count); ++i) {
    const double v = (first + static_cast<double>(i)) * step;
    if (!(v < m_dMax)) break;
    if (v > m_dMin) ticks.push_back(PositionOf(v));
  }
  // On a vertical slider rising values give falling positions, and unique drops only equal
  // neighbours, so the sort must come first.
  std::sort(ticks.begin(), ticks.end());
  ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
  return ticks;
}

bool CProgressScale::SetRange(const double* pLow, const double* pHigh) {
  const double low = pLow ? *pLow : 0;
  const double span = pHigh ? *pHigh - low : m_dSpan;
  m_bUsable = span > 0 && std::isfinite(span) && std::isfinite(low);
  if (!m_bUsable) return false;
  m_dLow = low;
  m_dSpan = span;
  return true;
}

int CProgressScale::StepOf(double value) const {
  const double v = value - m_dLow;
  // Written as a negation so that a NaN ends at 0 too.
  if (!(v >= 0)) return 0;
  if (v > m_dSpan) return kSteps;
  return static_cast<int>(v / m_dSpan * kSteps);
}

void CSpinScale::SetRange(double minimum, double maximum, double step) {
  m_dMin = minimum;
  m_dMax = maximum;
  m_dStep = step;
  if (!(minimum < maximum) || !(step > 0)) return;
  const double count = std::trunc((maximum - minimum) / step);
  constexpr double kMax = std::numeric_limits<int32_t>::max() - 1;
  int32_t n = count >= kMax ? static_cast<int32_t>(kMax) : static_cast<int32_t>(count);
  // A remainder gets a position of its own: 0 to 1 by 0.3 truncates to 3 steps, and since 0.9 is
  // below 1 the count becomes 4.
  if (n * step + minimum < maximum && n < kMax) ++n;
  m_nSteps = n;
}

int32_t CSpinScale::PositionOf(double value) const {
  if (m_dStep == 0) return 0;
  const double p = std::trunc((value - m_dMin) / m_dStep + 0.5);
  // The negation also catches a NaN.
  if (!(p > 0)) return 0;
  if (p >= m_nSteps) return m_nSteps;
  return static_cast<int32_t>(p);
}

}  // namespace dialogs
