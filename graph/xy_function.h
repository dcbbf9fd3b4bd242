#pragma once

#include <cstdint>

#include "graph/function.h"
#include "graph/point_mapper.h"
#include "graph/xy_data_set.h"

// Draws an x/y data set as a curve, dots or a filled area, optionally broken
// at a gap value, with optional symbols. Style: bits 0-1 line mode (0 line,
// 1 dots, 2 filled area, 3 none), bit 2 gap mode, bits 3-5 symbol (8
// square, 16 triangle, 24 circle, 32 cross, 40 diamond).
class CXYFunction : public CFunction {
 public:
  enum : uint32_t { kLine = 0, kDots = 1, kArea = 2, kNoLine = 3, kLineMask = 3, kGaps = 4 };

  CXYFunction(std::wstring name, CXYDataSet* set, double xMin, double xMax, double yMin, double yMax,
              uint32_t style, int penStyle, int penWidth, platform::Color penColor,
              platform::Color printColor, bool ownRange);

  void SetStyle(uint32_t style);
  void SetGapValue(double gap);
  void SetPen(const platform::Pen& pen);
  void SetPrintColor(platform::Color color);

  int Paint(platform::DrawingContext& dc, const platform::Rect& rect) override;
  int Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) override;
  int Plot(platform::DrawingContext& dc, const platform::Rect& rect, platform::Color color, int width);

 private:
  uint32_t m_style;
  double m_gap = 0.0;
  platform::Pen m_pen;
  platform::Color m_printColor;
  CXYDataSet* m_set;
  CPointMapper m_mapper;
};
