#pragma once

#include <string>
#include <vector>

#include "graph/marking_object.h"

// One point mark. Style bits 0-2 place the label (0 left of the point, 1
// right of it, 2 above the symbol, 4 below it); bits 3-5 choose the symbol
// (0 cross, 8 arrow with its stem below, 16 arrow with its stem above, 32
// stem above without a head; others none).
struct SMarkerInfo {
  double x = 0, y = 0;
  std::wstring text;
  uint32_t style = 0;
};

// Point marks of a view; marks outside the ranges are skipped, never clamped.
class CMarkers : public CMarkingObject {
 public:
  CMarkers(double xMin, double xMax, double yMin, double yMax, const platform::Font& font,
           platform::Color screenColor, platform::Color printColor, int markerSize);

  void Add(const SMarkerInfo& marker) { m_markers.push_back(marker); }
  void RemoveAll() { m_markers.clear(); }
  int Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) override;

 private:
  void DrawMarker(platform::DrawingContext& dc, const platform::Rect& r, const SMarkerInfo& marker);

  std::vector<SMarkerInfo> m_markers;
  int m_size;
};
