#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "graph/graph_host.h"

// A graph host for tests, benchmarks and the gallery: a window that always
// exists, a display that is not closing, and counters for what objects asked
// and reported.
class FakeGraphHost : public CGraphHost {
 public:
  bool IsWindow() const override { return windowAlive; }
  void Invalidate(bool) override { ++invalidations; }
  platform::Color GetBackgroundColor() const override { return background; }
  platform::Rect GetUpdateRect() const override { return updateRect; }
  bool HasDisplay() const override { return true; }
  bool IsClosing() const override { return closing; }
  void ChangeBusyCount(int delta) override {
    const int now = busy += delta;
    int seen = maxBusy.load();
    while (now > seen && !maxBusy.compare_exchange_weak(seen, now)) {
    }
  }
  platform::Rect GetRect() const override { return rect; }
  void Report(SPlotReport report) override {
    if (report.repaint) ++invalidations;
    if (report.workerDone) ChangeBusyCount(-1);
    if (report.loadedDataSet.empty()) return;
    std::lock_guard lock(m_mutex);
    loaded.push_back(report.loadedDataSet);
  }
  std::vector<std::wstring> Loaded() {
    std::lock_guard lock(m_mutex);
    return loaded;
  }

  // While painting on screen the update rectangle is not empty.
  platform::Rect updateRect{0, 0, 1, 1};
  platform::Rect rect;  // empty: printing and pictures keep the target's own geometry
  platform::Color background = 0;
  std::atomic<bool> windowAlive = true;
  std::atomic<bool> closing = false;
  std::atomic<int> invalidations = 0;
  std::atomic<int> busy = 0;
  std::atomic<int> maxBusy = 0;

 private:
  std::mutex m_mutex;
  std::vector<std::wstring> loaded;
};
