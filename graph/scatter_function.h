#pragma once

#include <cstdint>

#include "graph/xy_data_set.h"
#include "graph/xy_points_function.h"

// Draws the current pair of a scatter data set as a cloud. Style: bits 0-1
// (0 points connected in delivery order, 1 single pixels, 2 and 3 neither),
// bits 2-4 symbol (4 square, 8 triangle, 12 circle, 16 cross, 20 diamond).
class CScatterFunction : public CXYPointsFunction {
 public:
  CScatterFunction(std::wstring name, CScatterDataSet* set, double xMin, double xMax, double yMin,
                   double yMax, uint32_t style, int penStyle, int penWidth,
                   platform::Color penColor, platform::Color printColor, bool ownRange);

  int Plot(platform::DrawingContext& dc, const platform::Rect& rect, platform::Color color, int width) override;

 private:
  platform::Pen DrawingPen(int mode) const override;

  CScatterDataSet* m_set;
};
