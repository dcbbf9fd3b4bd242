/*
 * Maps paired x and y values to pixel points in buffers that are reused from call to call.
 */
#include "graph/point_mapper.h"

#include "graph/pixel_mapping.h"

const std::vector<platform::Point>& CPointMapper::Map(CFunction& function, std::span<const double> x,
                                                      std::span<const double> y,
                                                      const platform::Rect& r) {
  // Surplus values of the longer span are ignored.
  const size_t n = std::min(x.size(), y.size());
  m_x.resize(n);
  m_y.resize(n);
  MapValuesToPixelsX(x.first(n), m_x, function.GetXMin(), function.GetXMax(), r);
  MapValuesToPixelsY(y.first(n), m_y, function.GetYMin(), function.GetYMax(), r);
  const PixelMirror mirror(function, r);
  m_points.resize(n);
  for (size_t i = 0; i < n; ++i) m_points[i] = mirror({m_x[i], m_y[i]});
  // Refers to the member buffer, so the next Map call overwrites the points.
  return m_points;
}
