#pragma once

#include <string>
#include <vector>

#include "graph/marking_object.h"

// One interval mark. Style bits 0-1 place the label (0 at the start, 1
// centred, 2 at the end, 3 none); 4 draws boundary lines over the full
// height instead of short ticks; 8 leaves out the connecting line; 16 the label.
struct SSegmentInfo {
  double start = 0, end = 0, y = 0;
  std::wstring text;
  uint32_t style = 0;
};

// Interval marks of a view, at their y value or, in lane mode, stacked in
// lanes so that overlapping segments do not cover each other.
class CSegments : public CMarkingObject {
 public:
  static constexpr int kLanes = 3;

  CSegments(double xMin, double xMax, double yMin, double yMax, const platform::Font& font,
            platform::Color screenColor, platform::Color printColor, bool laneMode, int tickHeight);

  void Add(const SSegmentInfo& segment) { m_segments.push_back(segment); }
  void RemoveAll() { m_segments.clear(); }
  void SetLaneMode(bool on) { m_laneMode = on; }
  bool GetLaneMode() const { return m_laneMode; }
  // The lane of each segment in list order; -1 for one outside the x view.
  std::vector<int> AssignLanes(int lanes);

  bool SetRotation(int degrees) override;
  int Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) override;

 private:
  void DrawSegment(platform::DrawingContext& dc, const platform::Rect& r, const SSegmentInfo& segment, int y);

  int m_tickHeight;
  bool m_laneMode;
  std::vector<SSegmentInfo> m_segments;
};
