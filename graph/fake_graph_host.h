#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "graph/graph_host.h"
#include "platform/sync/event.h"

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
    if (m_holdReports) {
      m_reportHeld.Set();
      m_reportReleased.Wait();
    }
    if (report.repaint) ++invalidations;
    if (report.workerDone) ChangeBusyCount(-1);
    if (report.loadedDataSet.empty()) return;
    std::lock_guard lock(m_mutex);
    loaded.push_back(report.loadedDataSet);
  }
  // Holds the reporting thread (a worker) in its next report, before the
  // report counts, until ReleaseReports.
  void HoldReports() { m_holdReports = true; }
  void WaitForHeldReport() { m_reportHeld.Wait(); }
  void ReleaseReports() {
    m_holdReports = false;
    m_reportReleased.Set();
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
  std::atomic<bool> m_holdReports = false;
  platform::Event m_reportHeld, m_reportReleased;  // outlive the plots, which join their workers
  std::mutex m_mutex;
  std::vector<std::wstring> loaded;
};
