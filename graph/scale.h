#pragma once

#include "graph/labelling_object.h"
#include "graph/tick_values.h"

// What a scale is made with: the axis range with its regular ticks, the
// side, and how it draws (minor intervals per step, pen, printer colour,
// tick lengths in pixels). The defaults are those of a new graph's scales.
struct SScaleSettings {
  double min = -1.0, max = 1.0, origin = -1.0, step = 0.2;
  uint32_t side = kSideTop;
  int subdivisions = 2;
  platform::Pen pen{platform::PS_SOLID, 0, platform::Rgb(255, 255, 255)};
  platform::Color printColor = 0;
  int majorLength = 5, minorLength = 2;
};

// The axis line of one plot side with major and minor ticks. Tick lists
// that were never set are filled from the range at the first drawing and
// then kept until the graph resets or replaces them.
class CScale : public CLabellingObject {
 public:
  enum TickDirection { kUp = 0, kDown = 16, kLeftward = 32, kRightward = 64 };

  explicit CScale(const SScaleSettings& settings);

  // Minor intervals per step; 0 or less draws no minor ticks.
  void SetSubdivisions(int n) { m_subdivisions = n < 0 ? 0 : n; }
  int GetSubdivisions() const { return m_subdivisions; }
  void SetTickLengths(int major, int minor);
  int GetMajorLength() const { return m_majorLength; }
  void SetPen(const platform::Pen& pen) { m_pen = pen; }
  const platform::Pen& GetPen() const { return m_pen; }
  void SetPrintColor(platform::Color color) { m_printColor = color; }
  // The range and regular ticks (kept only when valid, as SetRange) and both tick lists.
  void SetRangeAndTicks(double min, double max, double origin, double step, const STickValues& major,
                        const STickValues& minor);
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
