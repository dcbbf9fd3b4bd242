#pragma once

#include <cstdint>

#include "graph/function.h"
#include "graph/point_mapper.h"
#include "graph/xy_data_set.h"

// Draws the current pair of a scatter data set as a cloud. Style: bits 0-1
// (0 points connected in delivery order, 1 single pixels, 2 and 3 neither),
// bits 2-4 symbol (4 square, 8 triangle, 12 circle, 16 cross, 20 diamond).
class CScatterFunction : public CFunction {
 public:
  CScatterFunction(std::wstring name, CScatterDataSet* set, double xMin, double xMax, double yMin,
                   double yMax, uint32_t style, int penStyle, int penWidth,
                   platform::Color penColor, platform::Color printColor, bool ownRange);

  void SetStyle(uint32_t style);
  void SetPen(const platform::Pen& pen);
  void SetPrintColor(platform::Color color);

  int Paint(platform::DrawingContext& dc, const platform::Rect& rect) override;
  int Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) override;
  int Plot(platform::DrawingContext& dc, const platform::Rect& rect, platform::Color color);

 private:
  uint32_t m_style;
  platform::Pen m_pen;
  platform::Color m_printColor;
  CScatterDataSet* m_set;
  CPointMapper m_mapper;
};
