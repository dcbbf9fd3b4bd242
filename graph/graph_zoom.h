#pragma once

#include <array>
#include <mutex>
#include <optional>

// The visible range of one axis, low to high.
struct SViewRange {
  double low = 0.0, high = 0.0;
  bool operator==(const SViewRange&) const = default;
};

// The zoom of one graph: the visible ranges of its axes 0 x, 1 y, 2 z. The
// graph's view holds it and alone changes it; the graph's settings records
// read it from any thread, so that what a shell reads is what the view
// shows. An axis never zoomed has none: its objects show their full range.
class CGraphZoom {
 public:
  static constexpr int kAxes = 3;
  using Ranges = std::array<std::optional<SViewRange>, kAxes>;

  std::optional<SViewRange> Get(int axis) const {
    std::lock_guard lock(m_lock);
    return m_ranges[static_cast<size_t>(axis)];
  }
  Ranges GetAll() const {
    std::lock_guard lock(m_lock);
    return m_ranges;
  }
  void Set(int axis, SViewRange range) {
    std::lock_guard lock(m_lock);
    m_ranges[static_cast<size_t>(axis)] = range;
  }

 private:
  mutable std::mutex m_lock;
  Ranges m_ranges;
};
