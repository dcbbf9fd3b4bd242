#pragma once

#include <vector>

#include "graph/param_data_set.h"
#include "graph/pen_function.h"

// Draws a parameter track over the whole plot width, oldest value at the
// left: as a line, steps, a filled area or single points, optionally with
// data symbols and with gaps where the track holds the gap value.
class CParamFunction : public CPenFunction {
 public:
  // Flags: bits 0-1 the kind, bit 2 gaps, bits 3-5 the data symbol (8 .. 40).
  static constexpr unsigned kLine = 0, kSteps = 1, kFilled = 2, kPoints = 3;
  static constexpr unsigned kKindMask = 3, kGaps = 4, kSymbolMask = 56;
  static constexpr int kGapPixel = -1000;

  CParamFunction(std::wstring name, CParamDataSet* set, double yMin, double yMax, unsigned flags,
                 const platform::Pen& pen, platform::Color printColor, bool ownRange);
  ~CParamFunction() override;

  void SetFlags(unsigned flags);
  void SetGapValue(double value);

  int Plot(platform::DrawingContext& dc, const platform::Rect& rect, platform::Color color, int width) override;

 private:
  // The update rectangle of the window in the plot's turned, unmirrored frame.
  platform::Rect UpdateColumns(const platform::Rect& screen, const platform::Rect& r);
  void DrawPoints(platform::DrawingContext& dc, const platform::Rect& r, const platform::Rect& u,
                  unsigned m, platform::Color color);
  void DrawRun(platform::DrawingContext& dc, const platform::Rect& r, unsigned first, unsigned k,
               platform::Color color);

  CParamDataSet* m_set;
  std::vector<int> m_xPixels, m_yPixels;
  std::vector<platform::Point> m_points;
  double m_gapValue = 0.0;
  unsigned m_flags;
};
