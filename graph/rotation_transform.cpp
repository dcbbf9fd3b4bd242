/*
 * Builds the transforms for drawing turned or mirrored, and converts value rectangles to match a
 * turned or mirrored axis frame. The transform functions also change the caller's rectangle, so
 * layout has to use it after the call. The range functions work in place on two pairs of ends
 * within the full axis range.
 */
#include "graph/rotation_transform.h"

platform::Transform RotationTransform(int angle, platform::Rect& rect) {
  platform::Transform t;
  switch (angle) {
    case 90: t = {0, -1, 1, 0, 0, double(rect.top + rect.bottom)}; break;
    case 180: t = {-1, 0, 0, -1, double(rect.left + rect.right), double(rect.top + rect.bottom)}; break;
    case 270: t = {0, 1, -1, 0, double(rect.left + rect.right), 0}; break;
    default: break;
  }
  // Comes after the switch, which needs the edges before the exchange. At 90 degrees (10, 20, 110,
  // 70) becomes (20, 10, 70, 110), and its corner (20, 10) is drawn at (10, 70).
  if (angle % 180 == 90 || angle % 180 == -90) rect = {rect.top, rect.left, rect.bottom, rect.right};
  return t;
}

void SetRotationTransform(int angle, platform::Rect& rect, platform::DrawingContext& dc) {
  dc.SetTransform(RotationTransform(angle, rect));
}

platform::Transform RotationMirrorTransform(int angle, bool mirrorX, bool mirrorY, platform::Rect& rect) {
  platform::Transform t = RotationTransform(angle, rect);
  // The mirror acts first, in the turned frame: x -> left + right - x.
  const double sx = mirrorX ? -1 : 1, sy = mirrorY ? -1 : 1;
  // The rectangle is already the turned one here. The mirror's offset goes through the turn as
  // well: in the example above, 90 degrees with mirrorX gives ex = 90 and dy = -90 + 90 = 0.
  const double ex = mirrorX ? rect.left + rect.right : 0, ey = mirrorY ? rect.top + rect.bottom : 0;
  return {t.m11 * sx, t.m12 * sx, t.m21 * sy, t.m22 * sy, t.m11 * ex + t.m21 * ey + t.dx,
          t.m12 * ex + t.m22 * ey + t.dy};
}

void RotateRangeMapping(double& x0, double& x1, double& y0, double& y1, double xmin, double xmax,
                        double ymin, double ymax, int angle) {
  if (angle > 270 && angle % 90 == 0) angle -= 360;
  const double xr = xmax - xmin, yr = ymax - ymin;
  // Copies are needed because x is computed from the old y and y from the old x. The 90 and 270
  // cases divide by both spans, so neither may be zero.
  const double ox0 = x0, ox1 = x1, oy0 = y0, oy1 = y1;
  switch (angle) {
    case 90:
      x0 = xmax - (oy0 - ymin) / yr * xr;
      x1 = xmax - (oy1 - ymin) / yr * xr;
      y0 = (ox1 - xmin) / xr * yr + ymin;
      y1 = (ox0 - xmin) / xr * yr + ymin;
      break;
    case 180:
      x0 = xmax - (ox1 - xmin);
      x1 = xmax - (ox0 - xmin);
      y0 = ymax - (oy1 - ymin);
      y1 = ymax - (oy0 - ymin);
      break;
    case 270:
      x0 = (oy1 - ymin) / yr * xr + xmin;
      x1 = (oy0 - ymin) / yr * xr + xmin;
      y0 = ymax - (ox0 - xmin) / xr * yr;
      y1 = ymax - (ox1 - xmin) / xr * yr;
      break;
    default: break;
  }
}

void MirrorRange(double& x0, double& x1, double& y0, double& y1, double xmin, double xmax,
                 double ymin, double ymax, bool mirrorX, bool mirrorY) {
  if (mirrorX) {
    // The ends change places so that an ascending pair stays ascending: 1..2 in 0..10 becomes
    // 8..9.
    const double old0 = x0;
    x0 = xmin + xmax - x1;
    x1 = xmin + xmax - old0;
  }
  if (mirrorY) {
    const double old0 = y0;
    y0 = ymin + ymax - y1;
    y1 = ymin + ymax - old0;
  }
}
