#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The stop test a caller gives a computation that may run for seconds (the
// end of the program, say): its loops ask it once per block of about a
// millisecond of work, from any of its threads. Once it said yes, every
// later question answers yes without asking it again. Without a test
// nothing stops.
class CStopCheck {
 public:
  explicit CStopCheck(const std::function<bool()>& stopped) : m_stopped(stopped) {}
  CStopCheck(const CStopCheck&) = delete;
  CStopCheck& operator=(const CStopCheck&) = delete;

  bool operator()() {
    if (m_bStopped.load(std::memory_order_relaxed)) return true;
    if (m_stopped && m_stopped()) m_bStopped.store(true, std::memory_order_relaxed);
    return m_bStopped.load(std::memory_order_relaxed);
  }
  // Runs body(i) for i from first to end - 1, asking before each block of
  // `units` of them; false when stopped.
  template <typename F>
  bool ForEach(int64_t first, int64_t end, int64_t units, F body) {
    for (int64_t block = first; block < end; block += units) {
      if ((*this)()) return false;
      const int64_t last = std::min(end, block + units);
      for (int64_t i = block; i < last; ++i) body(i);
    }
    return true;
  }
  // v becomes n copies of value, a block at a time, so that the memory of a
  // long vector is not all touched before the next question; false when
  // stopped, with v partly filled.
  template <typename T>
  bool Assign(std::vector<T>& v, size_t n, const T& value) {
    v.clear();
    v.reserve(n);
    while (v.size() < n) {
      v.resize(std::min(n, v.size() + kElementsPerBlock), value);
      if ((*this)()) return false;
    }
    return true;
  }

  // How many units of a loop make one block, at cost multiply-adds each.
  static int64_t UnitsPerBlock(int64_t cost) {
    return std::max<int64_t>(1, kWorkPerBlock / std::max<int64_t>(cost, 1));
  }

 private:
  static constexpr int64_t kWorkPerBlock = int64_t{1} << 20;  // multiply-adds, or their like
  static constexpr size_t kElementsPerBlock = size_t{1} << 18;  // memory first touched

  const std::function<bool()>& m_stopped;
  std::atomic<bool> m_bStopped{false};
};
