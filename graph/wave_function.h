#pragma once

#include <vector>

#include "graph/function.h"
#include "graph/wave_data_set.h"

// Draws a waveform data set as an envelope: per pixel column the extent
// between minimum and maximum, as two lines (draw mode 0) or a filled band
// (1); other modes draw nothing. For a recording on screen the pixel rows are
// computed in the worker (a zoom rebuilds the set's ring there); live sets and
// direct drawing (printing, pictures) compute at once, the latter after a
// running worker and with the columns of their own pixels: a printout shows
// the detail of its resolution, a picture of the screen's size what the
// screen shows.
class CWaveFunction : public CFunction {
 public:
  enum DrawMode { kLines = 0, kBand = 1 };

  CWaveFunction(std::wstring name, CWaveDataSet* set, double yMin, double yMax,
                platform::Color screenColor, platform::Color printColor, int drawMode, bool ownRange);
  ~CWaveFunction() override;

  void SetScreenColor(platform::Color color);
  void SetPrintColor(platform::Color color);
  void SetDrawMode(int mode);

  int Paint(platform::DrawingContext& dc, const platform::Rect& rect) override;
  int Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) override;
  int Plot(platform::DrawingContext& dc, const platform::Rect& rect, platform::Color color, int penWidth);
  int ComputeBackground() override;

 private:
  void Allocate(uint32_t capacity);
  // The pixel columns the rectangle covers where the drawing ends up.
  uint32_t OutputColumns(const platform::DrawingContext& dc, const platform::Rect& rect);
  // The x pixels of an inactive set's entries, one column each.
  void PlaceColumns(const platform::Rect& r);
  void DrawEnvelope(platform::DrawingContext& dc, const platform::Rect& r, platform::Color color);

  CWaveDataSet* m_set;
  std::vector<int> m_xPixels, m_minPixels, m_maxPixels;
  std::vector<double> m_entryNumbers;
  std::vector<platform::Point> m_points;
  platform::Color m_screenColor, m_printColor;
  int m_drawMode;
  uint32_t m_mappedCapacity = 0;
  uint64_t m_mappedCount = 0;
  uint32_t m_mappedEntries = 0;
  platform::Rect m_mappedRect;
};
