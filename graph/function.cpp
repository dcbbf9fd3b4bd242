#include "graph/function.h"

#include <cwctype>

#include "graph/rotation_transform.h"
#include "platform/sync/event.h"
#include "platform/sync/thread_start.h"

CFunction::CFunction(std::wstring name, bool ownRange)
    : CCoordinateObject(ownRange), m_name(std::move(name)) {}

CFunction::~CFunction() { JoinWorker(); }

int CFunction::ComputeBackground() {
  FinishComputation();
  return 0;
}

void CFunction::SetPlotRect(const platform::Rect& rect) {
  platform::CriticalSectionLock lock(m_lock);
  if (!(rect == m_plotRect)) m_plotRectChanged = true;
  m_plotRect = rect;
}

bool CFunction::TestAndClearPlotRectChanged(bool clear) {
  platform::CriticalSectionLock lock(m_lock);
  const bool changed = m_plotRectChanged;
  if (clear) m_plotRectChanged = false;
  return changed;
}

void CFunction::DrawBusyText(platform::DrawingContext& dc, const platform::Rect& rect,
                             std::wstring_view text) {
  const platform::Size extent = dc.TextExtent(text);
  const int x = rect.left + rect.Width() / 2 - extent.cx / 2;
  const int y = rect.top + rect.Height() / 2;
  dc.SetTextColor(platform::Rgb(0, 0, 0));
  dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
  dc.TextOut({x, y}, text);
}

void CFunction::StartBackgroundComputation() {
  {
    platform::CriticalSectionLock lock(m_computation);
    m_computing = 1;
  }
  CGraphHost* host = GetHost();
  if (!host || !host->HasDisplay() || host->IsClosing()) return;
  JoinWorker();
  host->ChangeBusyCount(+1);
  platform::Event started(platform::Event::Reset::kAuto);
  // The host outlives the worker (its graph deletes or detaches its plots,
  // which joins them, before it goes); the window it reports to may not.
  try {
    StartWorker(host, started);
  } catch (...) {
    // No thread to be had: nothing is computed, and the display counts the
    // worker out; the caller's net answers the refusal.
    FinishComputation();
    host->ChangeBusyCount(-1);
    throw;
  }
  started.Wait();
}

void CFunction::StartWorker(CGraphHost* host, platform::Event& started) {
  platform::StartThreadOrThrow(m_worker, [this, host, &started] {
    SPlotReport report;
    {
      platform::CriticalSectionLock lock(m_computation);
      started.Set();
      m_workerReport = {};
      try {
        ComputeBackground();
      } catch (...) {
        // A plot larger than memory (or one that failed otherwise) ends its
        // computation as one with nothing new to show: the display counts
        // the worker out, the program goes on.
        FinishComputation();
        m_workerReport = {};
      }
      report = std::move(m_workerReport);
    }
    // Reported only once the lock is free: the paint never waits for it,
    // so the repaint asked for here must find the data ready to draw.
    report.workerDone = true;
    try {
      host->Report(std::move(report));
    } catch (...) {
      host->ChangeBusyCount(-1);  // no memory to post it: the worker is counted out all the same
    }
  });
}

platform::Rect CFunction::TurnedScreenRect() {
  CGraphHost* host = GetHost();
  platform::Rect screen = host ? host->GetRect() : platform::Rect{};
  if (!screen.IsEmpty()) RotationTransform(GetRotation(), screen);
  return screen;
}

void CFunction::Report(bool fromWorker, bool repaint, std::wstring loadedDataSet) {
  if (fromWorker) {
    m_workerReport.repaint = repaint;
    m_workerReport.loadedDataSet = std::move(loadedDataSet);
    return;
  }
  CGraphHost* host = GetHost();
  if (host && (repaint || !loadedDataSet.empty())) host->Report({{}, repaint, std::move(loadedDataSet), false});
}

void CFunction::JoinWorker() {
  if (m_worker.joinable()) m_worker.join();
}

bool NamesEqual(const std::wstring& a, const std::wstring& b, bool caseSensitive) {
  if (caseSensitive) return a == b;
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return true;
}
