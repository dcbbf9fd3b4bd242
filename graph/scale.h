#pragma once

#include "graph/labelling_object.h"
#include "graph/tick_values.h"

// The axis line of one plot side with major and minor ticks. Tick lists
// that were never set are filled from the range at the first drawing and
// then kept until the graph resets or replaces them.
class CScale : public CLabellingObject {
 public:
  enum TickDirection { kUp = 0, kDown = 16, kLeftward = 32, kRightward = 64 };

  CScale(double min, double max, double origin, double step, int subdivisions, uint32_t side,
         int penStyle, int penWidth, platform::Color penColor, platform::Color printColor,
         int majorLength, int minorLength);

  // Minor intervals per step; 0 or less draws no minor ticks.
  void SetSubdivisions(int n) { m_subdivisions = n < 0 ? 0 : n; }
  void SetTickLengths(int major, int minor);
  void SetPen(const platform::Pen& pen) { m_pen = pen; }
  void SetPrintColor(platform::Color color) { m_printColor = color; }
  STickValues& MajorTicks() { return m_major; }
  STickValues& MinorTicks() { return m_minor; }
  int GetTickDirection() const { return m_tickDirection; }

  // Screen drawing with the tick lengths in pixels; takes no lock.
  int Paint(platform::DrawingContext& dc, const platform::Rect& rect) override;
  // Tick lengths converted from device pixels to the context's units.
  int Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) override;

 private:
  bool TicksVertical(int anchor) const;
  void DrawScale(platform::DrawingContext& dc, const platform::Rect& rect, int mode, int major, int minor);
  void ClearBackground(platform::DrawingContext& dc, const platform::Rect& r, int anchor, int major, int minor);

  int m_subdivisions;
  int m_minorLength, m_majorLength;
  platform::Pen m_pen;
  platform::Color m_printColor;
  STickValues m_major, m_minor;
  int m_tickDirection;
};
