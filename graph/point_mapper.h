#pragma once

#include <span>
#include <vector>

#include "graph/function.h"

// Maps x/y values to pixels of the (turned) plot rectangle over the
// function's limits, then mirrors them by its mirror code.
class CPointMapper {
 public:
  const std::vector<platform::Point>& Map(CFunction& function, std::span<const double> x,
                                          std::span<const double> y, const platform::Rect& r);

 private:
  std::vector<int> m_x, m_y;
  std::vector<platform::Point> m_points;
};
