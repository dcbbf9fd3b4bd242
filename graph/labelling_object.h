#pragma once

#include <cstdint>

#include "graph/graph_object.h"
#include "graph/graph_sides.h"

// The base of the axis decorations (labels, scales, grids): the axis range,
// the regular tick origin and step, the plot side (a GraphSide; the z sides
// are the slanted axis decorated like a left or a right axis) and the
// direction code. Direction codes say where values grow: 1 right, 2 left,
// 4 down, 8 up; 5, 6, 9, 10 combine them for the slanted axis.
class CLabellingObject : public CGraphObject {
 public:
  enum Anchor : int { kRightward = 1, kLeftward = 2, kDownward = 4, kUpward = 8 };

  CLabellingObject(double min, double max, double origin, double step);

  // Stored only when min < max and origin >= min.
  void SetRange(double min, double max, double origin, double step);
  // Stored only for codes 1..10.
  void SetAnchor(int code);
  int GetAnchor() const { return m_anchor; }
  // The direction on screen after rotation and mirroring.
  int GetScreenAnchor();
  uint32_t GetSide() const { return m_side; }
  double GetMinimum() const { return m_min; }
  double GetMaximum() const { return m_max; }
  double GetOrigin() const { return m_origin; }

 protected:
  void SetSide(uint32_t side) { m_side = side; }

  double m_min = 0.0, m_max = 1.0, m_origin = 0.0, m_step = 1.0;

 private:
  uint32_t m_side = 0;
  int m_anchor = kRightward;
};
