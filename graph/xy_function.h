#pragma once

#include <cstdint>

#include "graph/xy_data_set.h"
#include "graph/xy_points_function.h"

// Draws an x/y data set as a curve, dots or a filled area, optionally broken
// at a gap value, with optional symbols. Style: bits 0-1 line mode (0 line,
// 1 dots, 2 filled area, 3 none), bit 2 gap mode, bits 3-5 symbol (8
// square, 16 triangle, 24 circle, 32 cross, 40 diamond).
class CXYFunction : public CXYPointsFunction {
 public:
  enum : uint32_t { kLine = 0, kDots = 1, kArea = 2, kNoLine = 3, kLineMask = 3, kGaps = 4 };

  CXYFunction(std::wstring name, CXYDataSet* set, double xMin, double xMax, double yMin, double yMax,
              uint32_t style, int penStyle, int penWidth, platform::Color penColor,
              platform::Color printColor, bool ownRange);

  void SetGapValue(double gap);

  int Plot(platform::DrawingContext& dc, const platform::Rect& rect, platform::Color color, int width) override;

 private:
  double m_gap = 0.0;
  CXYDataSet* m_set;
};
