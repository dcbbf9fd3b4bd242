#pragma once

#include "graph/labelling_object.h"
#include "graph/tick_values.h"

// Grid lines across the plot area (switch 16) and a line at the value zero
// (switch 32). Solid lines are drawn first, then dotted ones; an unset dotted
// list is filled from the range at the first drawing.
class CGrid : public CLabellingObject {
 public:
  enum Switch { kLines = 16, kZeroLine = 32 };

  CGrid(double min, double max, double origin, double step, uint32_t side, const platform::Pen& pen,
        platform::Color printColor);

  void SetSwitches(int switches) { m_switches = switches; }
  int GetSwitches() const { return m_switches; }
  void SetPen(const platform::Pen& pen) { m_pen = pen; }
  const platform::Pen& GetPen() const { return m_pen; }
  void SetPrintColor(platform::Color color) { m_printColor = color; }
  // The range and regular ticks (kept only when valid, as SetRange) and both line lists.
  void SetRangeAndTicks(double min, double max, double origin, double step, const STickValues& solid,
                        const STickValues& dotted);
  void SetWidths(int solid, int dotted);
  STickValues& SolidLines() { return m_solid; }
  STickValues& DottedLines() { return m_dotted; }

  int Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) override;

 private:
  int m_switches = kLines | kZeroLine;
  platform::Pen m_pen;
  platform::Color m_printColor;
  STickValues m_solid, m_dotted;
  int m_solidWidth = 1, m_dottedWidth = 1;
};
