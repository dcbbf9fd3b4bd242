#pragma once

#include <deque>
#include <vector>

#include "graph/spectrum_function.h"

// The lines of a spectrum data set as a waterfall: each line a curve of
// level across the bins inside a small block, each newer line one step
// nearer (sideways and down). They are painted oldest first as filled
// silhouettes, so nearer lines hide what lies behind them. The plot keeps
// copies of the newest lines and repaints the whole stack each time;
// screen, pictures and printer show the same stack, the newest line nearest.
class C3DSpectrogram : public CSpecFunction {
 public:
  struct Colors {
    platform::Color line = 0, printLine = 0;
    platform::Color fill = platform::Rgb(128, 128, 128), printFill = platform::Rgb(128, 128, 128);
    platform::Color background = platform::Rgb(255, 255, 255), printBackground = platform::Rgb(255, 255, 255);
  };
  // The graph's default height fraction: 0.4 held as a float, a hair above 0.4.
  static constexpr double kDefaultHeightFraction = double(0.4f);

  C3DSpectrogram(std::wstring name, CSpecDataSet* set, double widthFraction, double heightFraction,
                 const platform::Pen& pen, const Colors& colors, bool ownRange);

  void SetPen(const platform::Pen& pen);
  // The depth shifts of the stack: sideways (-1 .. 1, below 0 to the right) and down (0 .. 1).
  void SetDepth(double widthFraction, double heightFraction);
  void SetColors(const Colors& colors);
  void ResetImage() override;
  int Paint(platform::DrawingContext& dc, const platform::Rect& rect) override;
  int Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) override;

  // Geometry of a plot rectangle: block size, lines in the stack and steps.
  struct Geometry {
    int dx, dy, lines;
    double xStep, yStep;
    platform::Rect back;
  };
  Geometry Measure(const platform::Rect& r) const;
  size_t CachedLines() const { return m_cache.size(); }

 private:
  // The screen's pass sizes the history to the plot; any other pass (a
  // picture, a printout) draws the lines the screen holds, in mode's colours.
  int DrawPass(platform::DrawingContext& dc, const platform::Rect& rect, int mode, bool screen);
  void TakeNewLines(int history);
  void DrawStack(platform::DrawingContext& dc, const platform::Rect& r, const Geometry& g, int mode);
  int LineToPoints(std::span<const double> line, const platform::Rect& block);

  double m_widthFraction, m_heightFraction;
  platform::Pen m_pen;
  Colors m_colors;
  int64_t m_linesTaken = 0;
  std::deque<std::vector<double>> m_cache;
  std::vector<platform::Point> m_points;
  std::vector<int> m_xs, m_ys;
};
