#pragma once

#include <cstdint>
#include <vector>

namespace dialogs {

// The value scale of a slider: positions 0 to kPositions over minimum to
// maximum; a vertical slider has the maximum at position 0.
class CSliderScale {
 public:
  static constexpr int kPositions = 1000;
  explicit CSliderScale(bool bVertical) : m_bVertical(bVertical) {}

  // False, the scale kept whole, unless maximum > minimum (both finite).
  bool SetRange(double minimum, double maximum, double tickStep);
  double Minimum() const { return m_dMin; }
  double Maximum() const { return m_dMax; }
  double TickStep() const { return m_dTickStep; }

  double ValueOf(int position) const;
  int PositionOf(double value) const;
  // Tick positions, ascending and each once: the multiples of the tick
  // step above the minimum and below the maximum (none without a positive
  // step). Never more than one per position, however small the step.
  std::vector<int> TickPositions() const;

 private:
  bool m_bVertical;
  double m_dMin = 0, m_dMax = 1000, m_dTickStep = 10;
  double m_dResolution = 1;
};

// The scale of a progress bar: 0 to kSteps over the range low .. low + span.
class CProgressScale {
 public:
  static constexpr int kSteps = 10000;
  // Settings lo and hi; a missing lo counts as 0, a missing hi keeps the
  // span. False when the span would not be positive: the scale is kept but
  // takes no values until a later range is good.
  bool SetRange(const double* pLow, const double* pHigh);
  bool IsUsable() const { return m_bUsable; }
  double Low() const { return m_dLow; }
  double Span() const { return m_dSpan; }
  int StepOf(double value) const;
  // The value at a fraction (0 to 1) of the bar.
  double ValueAt(double fraction) const { return m_dLow + m_dSpan * fraction; }

 private:
  double m_dLow = 0, m_dSpan = 100;
  bool m_bUsable = true;
};

// The scale of a spin control: positions 0 to the step count over minimum,
// minimum + step, ... up to the maximum.
class CSpinScale {
 public:
  // Stores the settings; the step count changes only when minimum <
  // maximum and step > 0. The range the arrows may reach afterwards.
  void SetRange(double minimum, double maximum, double step);
  double Minimum() const { return m_dMin; }
  double Maximum() const { return m_dMax; }
  double Step() const { return m_dStep; }
  int32_t StepCount() const { return m_nSteps; }
  // The highest position the arrows reach: at least 2.
  int32_t Top() const { return m_nSteps < 2 ? 2 : m_nSteps; }
  int32_t PositionOf(double value) const;
  double ValueOf(int32_t position) const { return position * m_dStep + m_dMin; }

 private:
  double m_dMin = 0, m_dMax = 100, m_dStep = 10;
  int32_t m_nSteps = 10;
};

}  // namespace dialogs
