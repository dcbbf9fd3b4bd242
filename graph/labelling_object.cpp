/*
 * Holds an axis range and a direction code and works out the direction seen on screen. Side,
 * rotation and mirroring decide it, and the stored code matters just for the slanted sides and
 * unknown ones.
 */
#include "graph/labelling_object.h"

CLabellingObject::CLabellingObject(double min, double max, double origin, double step) {
  SetRange(min, max, origin, step);
}

void CLabellingObject::SetRange(double min, double max, double origin, double step) {
  // The negated tests also reject NaN; a refused range leaves the former one.
  if (!(min < max) || !(origin >= min)) return;
  m_min = min;
  m_max = max;
  m_origin = origin;
  m_step = step;
}

void CLabellingObject::SetAnchor(int code) {
  if (code >= 1 && code <= 10) m_anchor = code;
}

int CLabellingObject::GetScreenAnchor() {
  const int r = GetRotation();
  const bool mx = MirrorsX(), my = MirrorsY();
  switch (m_side) {
    case kSideTop:
    case kSideBottom:
      switch (r) {
        case 90: return my ? 1 : 2;
        case 180: return mx ? 1 : 2;
        case 270: return my ? 2 : 1;
        default: return mx ? 2 : 1;
      }
    case kSideLeft:
    case kSideRight:
      switch (r) {
        case 90: return mx ? 4 : 8;
        case 180: return my ? 8 : 4;
        case 270: return mx ? 8 : 4;
        default: return my ? 4 : 8;
      }
    case kSideZLeft:
    case kSideZRight: {
      int code = m_anchor;
      // Flipping all four bits reverses both directions: 5 (right, down) becomes 10 (left, up). A
      // second flip restores 5.
      if (mx) code ^= 15;
      if (r >= 180) code ^= 15;
      return code;
    }
    default: return m_anchor;
  }
}
