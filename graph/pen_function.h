#pragma once

#include "graph/function.h"

// A plot drawn with a pen of its own and a colour for printing, both set
// under the object's lock. The screen paints with the pen as it stands;
// direct drawing (printing, pictures) with the pen the plot makes for the
// mode.
class CPenFunction : public CFunction {
 public:
  void SetPen(const platform::Pen& pen);
  void SetPrintColor(platform::Color color);

  int Paint(platform::DrawingContext& dc, const platform::Rect& rect) override;
  int Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) override;
  // Draws the data in the colour; width is the pen's, in the context's units.
  virtual int Plot(platform::DrawingContext& dc, const platform::Rect& rect, platform::Color color, int width) = 0;

 protected:
  CPenFunction(std::wstring name, const platform::Pen& pen, platform::Color printColor, bool ownRange);
  // The pen of direct drawing in the mode: ten times as wide as the screen's,
  // round at ends and joins, in the print colour for the printer.
  virtual platform::Pen DrawingPen(int mode) const;

  platform::Pen m_pen;
  platform::Color m_printColor;
};
