#include "graph/function.h"

#include <cwctype>

#include "platform/sync/event.h"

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
  platform::Event started(platform::Event::Reset::kAuto);
  m_worker = std::thread([this, host, &started] {
    platform::CriticalSectionLock lock(m_computation);
    host->ChangeBusyCount(+1);
    started.Set();
    ComputeBackground();
    host->ChangeBusyCount(-1);
  });
  started.Wait();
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
