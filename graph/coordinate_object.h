#pragma once

#include <cstdint>

#include "graph/graph_sides.h"
#include "platform/draw/drawing_context.h"

// A value range with a change flag. The flag is set by a real change and
// cleared only by a test with clear.
class CSPRange {
 public:
  virtual ~CSPRange() = default;
  virtual void SetRange(double min, double max);
  virtual double GetMin() const { return m_min; }
  virtual double GetMax() const { return m_max; }
  virtual bool TestAndClearChanged(bool clear);

 private:
  double m_min = 0.0;
  double m_max = 100.0;
  bool m_changed = true;
};

// A full range with a visible range (the zoom window) kept inside it. GetMin
// and GetMax give the visible range; RangeMin and RangeMax the full one.
class CSPView : public CSPRange {
 public:
  // Also clamps the visible range into the new range.
  void SetRange(double min, double max) override;
  double GetMin() const override { return m_viewMin; }
  double GetMax() const override { return m_viewMax; }
  virtual bool IsViewChanged(bool clear);
  // Note the order: the visible range comes first.
  virtual void SetRangeAndView(double viewMin, double viewMax, double min, double max);
  // Each end outside the full range is replaced by that end of the range.
  virtual void SetView(double viewMin, double viewMax);
  double RangeMin() const { return CSPRange::GetMin(); }
  double RangeMax() const { return CSPRange::GetMax(); }

 private:
  double m_viewMin = 0.0;
  double m_viewMax = 100.0;
  bool m_viewChanged = true;
};

// Which ranges an object maps pixels over: the visible ones (the zoom
// window), or the full ones (the overview).
enum class RangeMode : uint8_t { kNormal = 0, kOverview = 1 };

// An object placed in data coordinates: axes x, y, z, each a CSPView, which
// the setters pick by a set of axes. Only an object with its own range
// accepts zooming. No lock of its own: the containing object guards it.
class CCoordinateObject {
 public:
  explicit CCoordinateObject(bool ownRange) : m_ownRange(ownRange) {}
  virtual ~CCoordinateObject() = default;

  virtual bool HasOwnRange() const { return m_ownRange; }
  virtual RangeMode SetRangeMode(RangeMode mode);
  virtual void SetRange(AxisSet axes, double min, double max);
  virtual void SetRangeAndView(AxisSet axes, double viewMin, double viewMax, double min, double max);
  virtual void SetView(AxisSet axes, double viewMin, double viewMax);
  // Asks x, then y, then z and stops at the first that answers true.
  virtual bool IsRangeChanged(AxisSet axes, bool clear);
  virtual bool IsViewChanged(AxisSet axes, bool clear);
  // Whether the range mode changed.
  virtual bool TestAndClearChanged(bool clear);

  RangeMode GetRangeMode() const { return m_rangeMode; }
  // The limits pixel mapping uses: visible in the normal mode, else full.
  double GetXMin() const { return m_rangeMode == RangeMode::kNormal ? m_x.GetMin() : m_x.RangeMin(); }
  double GetXMax() const { return m_rangeMode == RangeMode::kNormal ? m_x.GetMax() : m_x.RangeMax(); }
  double GetYMin() const { return m_rangeMode == RangeMode::kNormal ? m_y.GetMin() : m_y.RangeMin(); }
  double GetYMax() const { return m_rangeMode == RangeMode::kNormal ? m_y.GetMax() : m_y.RangeMax(); }
  const CSPView& X() const { return m_x; }
  const CSPView& Y() const { return m_y; }
  const CSPView& Z() const { return m_z; }

 private:
  template <typename F>
  void ForAxes(AxisSet axes, F&& f);

  CSPView m_x, m_y, m_z;
  RangeMode m_rangeMode = RangeMode::kNormal;
  bool m_changed = false;
  bool m_ownRange;
};

// floor((value - min) / (max - min) * (extent - 1) + 0.5): the offset of a
// value along an extent of pixels; far-away values stay far away in int range.
int ScaledPosition(double value, double min, double max, int extent);

// Value/pixel conversions in a plot rectangle (already turned by the caller).
// min lands on the first column and on the last row; results are not clamped.
int ValueToPixelX(double value, double min, double max, const platform::Rect& rect);
int ValueToPixelY(double value, double min, double max, const platform::Rect& rect);
// The inverse conversions, clamped into [min, max].
double PixelToValueX(int pixel, double min, double max, const platform::Rect& rect);
double PixelToValueY(int pixel, double min, double max, const platform::Rect& rect);
