#include "graph/wave_function.h"

#include <algorithm>
#include <mutex>
#include <numeric>

#include "graph/pixel_mapping.h"
#include "graph/rotation_transform.h"
#include "graph/safe_polyline.h"

CWaveFunction::CWaveFunction(std::wstring name, CWaveDataSet* set, double yMin, double yMax,
                             platform::Color screenColor, platform::Color printColor, int drawMode,
                             bool ownRange)
    : CFunction(std::move(name), ownRange),
      m_set(set),
      m_screenColor(screenColor),
      m_printColor(printColor),
      m_drawMode(drawMode) {
  SetRangeAndView(AxisBit(kAxisY), yMin, yMax, yMin, yMax);
}

CWaveFunction::~CWaveFunction() { JoinWorker(); }

void CWaveFunction::SetScreenColor(platform::Color color) {
  platform::CriticalSectionLock lock(m_lock);
  m_screenColor = color;
}

void CWaveFunction::SetPrintColor(platform::Color color) {
  platform::CriticalSectionLock lock(m_lock);
  m_printColor = color;
}

void CWaveFunction::SetDrawMode(int mode) {
  platform::CriticalSectionLock lock(m_lock);
  m_drawMode = mode;
}

int CWaveFunction::Paint(platform::DrawingContext& dc, const platform::Rect& rect) {
  platform::CriticalSectionLock lock(m_lock);
  if (!IsVisible()) return 0;
  platform::SavedContext saved(dc);
  dc.SetPen({platform::PS_SOLID, 1, m_screenColor});
  return Plot(dc, rect, m_screenColor, 1);
}

int CWaveFunction::Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) {
  JoinWorker();  // printing and pictures show the data, never the busy text
  platform::CriticalSectionLock lock(m_lock);
  if (!IsVisible()) return 0;
  const platform::Color color = mode == kScreen ? m_screenColor : m_printColor;
  platform::SavedContext saved(dc);
  dc.SetPen({platform::PS_SOLID, 10, color});
  return Plot(dc, rect, color, 10);
}

void CWaveFunction::Allocate(uint32_t capacity) {
  m_xPixels.resize(capacity);
  m_minPixels.resize(capacity);
  m_maxPixels.resize(capacity);
  m_entryNumbers.resize(capacity);
  std::iota(m_entryNumbers.begin(), m_entryNumbers.end(), 0.0);
}

int CWaveFunction::Plot(platform::DrawingContext& dc, const platform::Rect& rect,
                        platform::Color color, int /*penWidth*/) {
  if (!IsVisible()) return 0;
  platform::SavedContext saved(dc);
  dc.IntersectClip(rect);
  platform::Rect r = rect;
  SetRotationTransform(GetRotation(), r, dc);
  SetPlotRect(r);
  CGraphHost* host = GetHost();
  const bool direct = !host || host->GetUpdateRect().IsEmpty();

  // Never wait for a worker: while one runs, its busy text stays.
  std::unique_lock computation(m_computation, std::try_to_lock);
  if (!computation.owns_lock() || IsComputing()) {
    DrawBusyText(dc, r);
    return 0;
  }
  const bool active = m_set->IsActive();
  const bool rebuilt = m_set->TestAndClearRebuilt();
  // One entry per pixel column of what is drawn: a printout computes at the
  // page's resolution, a picture of the screen's size as the screen does. A
  // recording still being written cannot be rebuilt at a new capacity (it
  // would only be emptied): a picture of it stretches the ring it has.
  if (!active && (!direct || m_set->IsReadMode())) m_set->SetCapacity(OutputColumns(dc, rect));
  const bool reload = !active && m_set->IsReloadPending();
  if (reload && direct) m_set->GetMinArray();  // rebuild now: nobody waits for a picture

  const uint32_t cap = m_set->GetCapacity();
  const uint64_t count = m_set->GetCount();
  const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, cap));
  const bool drawable = active ? n > 0 : cap > 0 && n == cap;
  if (!drawable && !(reload && !direct)) return 0;

  if (m_xPixels.size() != cap) Allocate(cap);
  if (active) {
    if (cap > 1) MapValuesToPixelsX({m_entryNumbers.data(), n}, {m_xPixels.data(), n}, 0, cap - 1, r);
    else std::fill(m_xPixels.begin(), m_xPixels.end(), r.left);
  } else {
    PlaceColumns(r);
  }
  m_mappedCount = count;
  m_mappedRect = r;
  m_mappedCapacity = cap;
  m_mappedEntries = n;

  if (active || direct) {
    ComputeBackground();
  } else {
    // Every flag is tested and cleared at once: one worker computes for all of them.
    const bool rectChanged = TestAndClearPlotRectChanged(true);
    const bool xChanged = IsViewChanged(AxisBit(kAxisX), true);
    const bool yChanged = IsViewChanged(AxisBit(kAxisY), true);
    const bool dataChanged = TestAndClearChanged(true);
    if (reload || rebuilt || rectChanged || xChanged || yChanged || dataChanged) {
      DrawBusyText(dc, r);
      computation.unlock();
      StartBackgroundComputation();
      return 0;
    }
  }
  DrawEnvelope(dc, r, color);
  return 0;
}

uint32_t CWaveFunction::OutputColumns(const platform::DrawingContext& dc, const platform::Rect& rect) {
  const platform::Size output = dc.LogicalToOutput({rect.Width(), rect.Height()});
  platform::Rect pixels{0, 0, output.cx, output.cy};
  RotationTransform(GetRotation(), pixels);  // a turned plot's columns run down the output
  return static_cast<uint32_t>(pixels.Width());
}

void CWaveFunction::PlaceColumns(const platform::Rect& r) {
  // Entry i starts pixel column i; in logical units of a finer grid (a
  // picture's tenths of a pixel) the columns stretch over the rectangle.
  // Starting each at its column's edge, not at a point spread evenly over
  // the rectangle, keeps the lines on the output's pixel grid: shifted by a
  // fraction of a column, steep segments rasterise in every other column
  // and a dense stretch shows as spikes where the screen shows it filled.
  const int64_t columns = std::max<int64_t>(1, static_cast<int64_t>(m_xPixels.size()));
  for (size_t i = 0; i < m_xPixels.size(); ++i)
    m_xPixels[i] = r.left + static_cast<int>(static_cast<int64_t>(i) * r.Width() / columns);
}

void CWaveFunction::DrawEnvelope(platform::DrawingContext& dc, const platform::Rect& r,
                                 platform::Color color) {
  const uint32_t n = m_mappedEntries;
  if (n == 0 || (m_drawMode != kLines && m_drawMode != kBand)) return;
  const PixelMirror mirror(*this, r);
  m_points.resize(2 * size_t(n));
  for (uint32_t i = 0; i < n; ++i) {
    m_points[i] = mirror({m_xPixels[i], m_minPixels[i]});
    m_points[2 * size_t(n) - 1 - i] = mirror({m_xPixels[i], m_maxPixels[i]});
  }
  if (m_drawMode == kLines) {
    SafePolyline(dc, {m_points.data(), n}, color);
    SafePolyline(dc, {m_points.data() + n, n}, color);
  } else {
    platform::SavedContext saved(dc);
    dc.SetBrush(color);
    dc.Polygon(m_points);
  }
}

int CWaveFunction::ComputeBackground() {
  platform::CriticalSectionLock lock(m_computation);
  const bool inWorker = IsComputing();
  const double yMin = GetYMin(), yMax = GetYMax();
  CDataSet::Use use(*m_set);
  const double* mins = m_set->GetMinArray();
  const double* maxs = m_set->GetMaxArray();
  m_set->TestAndClearRebuilt();  // the pixels below follow the rebuilt ring
  // A rebuild in this call may have changed the ring since Plot looked at it.
  const uint32_t cap = std::min(m_mappedCapacity, m_set->GetCapacity());
  m_mappedCount = m_set->GetCount();
  const uint32_t entries = static_cast<uint32_t>(std::min<uint64_t>(m_mappedCount, cap));
  m_mappedEntries = entries;
  const platform::Rect& r = m_mappedRect;
  if (m_mappedCount < cap) {
    MapValuesToPixelsY({mins, entries}, {m_minPixels.data(), entries}, yMin, yMax, r);
    MapValuesToPixelsY({maxs, entries}, {m_maxPixels.data(), entries}, yMin, yMax, r);
  } else if (cap > 0) {  // wrapped: oldest entry first
    const uint32_t s = static_cast<uint32_t>(m_mappedCount % cap);
    MapValuesToPixelsY({mins + s, cap - s}, {m_minPixels.data(), cap - s}, yMin, yMax, r);
    MapValuesToPixelsY({mins, s}, {m_minPixels.data() + (cap - s), s}, yMin, yMax, r);
    MapValuesToPixelsY({maxs + s, cap - s}, {m_maxPixels.data(), cap - s}, yMin, yMax, r);
    MapValuesToPixelsY({maxs, s}, {m_maxPixels.data() + (cap - s), s}, yMin, yMax, r);
  }
  FinishComputation();
  const bool loaded = m_set->GetShellItem() && m_set->TestAndClearItemChanged(true);
  Report(inWorker, inWorker && !m_set->IsActive(), loaded ? m_set->GetName() : std::wstring());
  return 0;
}
