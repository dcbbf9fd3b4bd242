#pragma once

#include <array>
#include <mutex>
#include <optional>

#include "graph/graph_sides.h"

// The visible range of one axis, low to high.
struct SViewRange {
  double low = 0.0, high = 0.0;
  bool operator==(const SViewRange&) const = default;
};

// The zoom of one graph: the visible ranges of its three axes. The
// graph's view holds it and alone changes it; the graph's settings records
// read it from any thread, so that what a shell reads is what the view
// shows. An axis never zoomed has none: its objects show their full range.
class CGraphZoom {
 public:
  using Ranges = std::array<std::optional<SViewRange>, kAxisCount>;

  std::optional<SViewRange> Get(AxisIndex axis) const {
    std::lock_guard lock(m_lock);
    return m_ranges[axis];
  }
  Ranges GetAll() const {
    std::lock_guard lock(m_lock);
    return m_ranges;
  }
  void Set(AxisIndex axis, SViewRange range) {
    std::lock_guard lock(m_lock);
    m_ranges[axis] = range;
  }

 private:
  mutable std::mutex m_lock;
  Ranges m_ranges;
};
