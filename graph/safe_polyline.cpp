/*
 * Splits a long polyline into runs for the drawing context.
 */
#include "graph/safe_polyline.h"

#include <algorithm>

void SafePolyline(platform::DrawingContext& dc, std::span<const platform::Point> points,
                  platform::Color color) {
  constexpr size_t kRun = 1000;
  if (points.empty()) return;
  if (points.size() == 1) {
    dc.SetPixel(points[0], color);
    return;
  }
  // Stepping by 999 starts a run on the previous run's last point, leaving no gap; a lone leftover
  // point starts none.
  for (size_t start = 0; start + 1 < points.size(); start += kRun - 1)
    dc.Polyline(points.subspan(start, std::min(kRun, points.size() - start)));
}
