/*
 * Draws spectra as an image of palette indices: each line of the data set becomes a pixel column,
 * and each bin lands in a row by its place on the y axis. Paint and Draw both go through Prepare,
 * which reloads the data where needed, on a worker or in place, and then has UpdateImage add the
 * lines that arrived since the last time, or redraw after m_rebuild was set. The scroll mode
 * decides whether new columns push the old ones left or overwrite the oldest in a ring. Both
 * callers take m_lock before m_computation, an order that any new code must keep.
 */
#include "graph/spectrogram.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "graph/rotation_transform.h"

CSpectrogram::CSpectrogram(std::wstring name, CSpecDataSet* set, int settings, CSpecPalette* palette,
                           int scrollMode, bool ownRange)
    : CSpecFunction(std::move(name), set, ownRange), m_settings(settings), m_scrollMode(scrollMode) {
  SetPalette(palette);
}

// The worker uses this object's members, so it has to end before they are destroyed.
CSpectrogram::~CSpectrogram() { JoinWorker(); }

void CSpectrogram::SetPalette(CSpecPalette* palette) {
  platform::CriticalSectionLock lock(m_lock);
  m_palette = palette;
  // The pixels hold indices made by the old palette, so the image cannot be kept. A null palette
  // is allowed: Paint and Draw then draw nothing.
  m_image.Clear();
  m_rebuild = true;
}

void CSpectrogram::SetScrollMode(int mode) {
  platform::CriticalSectionLock lock(m_lock);
  // Unrolled while m_scrollMode still says circular, because UnrollImage does nothing in any other
  // mode.
  if (mode == kLinear) UnrollImage();
  m_scrollMode = mode;
}

void CSpectrogram::ResetImage() {
  platform::CriticalSectionLock lock(m_lock);
  m_image.Clear();
  m_binPositions.clear();
  m_binRows.clear();
  m_writeColumn = 0;
  m_linesDrawn = 0;
  m_rebuild = true;
}

void CSpectrogram::Layout(const platform::Rect& plot) {
  (void)plot;
  platform::CriticalSectionLock lock(m_lock);
  const RangeMode mode = GetRangeMode();
  SetRangeMode(mode == RangeMode::kNormal ? RangeMode::kOverview : RangeMode::kNormal);  // marks the mapping changed
  SetRangeMode(mode);
  if (m_set->IsActive()) {
    m_set->Reset();
    m_linesDrawn = 0;
    m_rebuild = true;
  }
}

// Gives each visible bin a row, counted from 0 at the low end of the y range. With h = 101 and y
// from 0 to 50 the factor is 2, so a bin at 12.3 has position 24.6 and row 25. Bins past the end
// of the axis are placed at the upper limit.
void CSpectrogram::MapBinRows(int h) {
  const std::span<const double> axis = m_set->GetBinAxis();
  const double ymin = GetYMin(), ymax = GetYMax();
  const double factor = (h - 1) / (ymax - ymin);
  const int bins = std::max(0, m_lastBin - m_firstBin + 1);
  m_binPositions.resize(size_t(bins));
  m_binRows.resize(size_t(bins));
  for (int k = 0; k < bins; ++k) {
    const double axisValue = m_firstBin + k < int(axis.size()) ? axis[size_t(m_firstBin + k)] : ymax;
    // Kept far inside int range, so that an empty y range rounds safely.
    const double position = std::clamp((axisValue - ymin) * factor, -1e9, 1e9);
    // The clamp lets NaN through, which 0 times an infinite factor gives for an empty range, so it
    // is replaced before the conversion to int.
    m_binPositions[size_t(k)] = std::isnan(position) ? 0.0 : position;
    m_binRows[size_t(k)] = static_cast<int>(std::nearbyint(m_binPositions[size_t(k)]));
  }
}

void CSpectrogram::BuildColumn(std::span<const double> line, int h) {
  m_column.assign(size_t(h), CSpecDataSet::kNoData);
  m_indices.resize(size_t(h));
  // A line may be shorter than the bin range; bins it lacks leave their rows at kNoData.
  const int bins = std::min<int>(int(m_binRows.size()), int(line.size()) - m_firstBin);
  for (int k = 0; k < bins; ++k) {
    const int row = m_binRows[size_t(k)];
    const double value = line[size_t(m_firstBin + k)];
    // Where several bins share a row the largest value wins, so a narrow peak stays visible.
    if (row >= 0 && row < h) m_column[size_t(row)] = std::max(m_column[size_t(row)], value);
    if (k == 0 || row - m_binRows[size_t(k - 1)] <= 1) continue;
    // Rows between two bins far apart show values interpolated between them.
    const double pa = m_binPositions[size_t(k - 1)], pb = m_binPositions[size_t(k)];
    const double a = line[size_t(m_firstBin + k - 1)];
    const double slope = (value - a) / (pb - pa);
    // With values 2 and 6 at positions 10 and 14, rows 11 to 13 get 3, 4 and 5. The limits clip
    // the gap to the image, as either bin may lie outside it.
    for (int p = std::max(m_binRows[size_t(k - 1)] + 1, 0); p < std::min(row, h); ++p)
      m_column[size_t(p)] = a + (p - pa) * slope;
  }
  m_palette->MapValues(m_column, m_indices);
}

void CSpectrogram::WriteColumn(int column) {
  const int h = m_image.height;
  uint8_t* bits = m_image.bits.data() + column;
  const size_t stride = size_t(m_image.stride);
  // The image is stored top row first while m_indices starts at the low end of y, so with h = 100
  // index 0 goes to image row 99.
  for (int r = 0; r < h; ++r) bits[size_t(h - 1 - r) * stride] = static_cast<uint8_t>(m_indices[size_t(r)]);
}

void CSpectrogram::AddNewLines() {
  const int64_t count = m_set->GetLineCount();
  const int W = m_image.width, H = m_image.height;
  if (count < m_linesDrawn) m_rebuild = true;  // the set restarted
  if (m_rebuild) {
    m_writeColumn = 0;
    m_linesDrawn = std::max<int64_t>(0, count - W);
    std::fill(m_image.bits.begin(), m_image.bits.end(), 0);
  }
  const int64_t n = count - m_linesDrawn;
  if (n <= 0) return;
  const int64_t firstShown = std::max(m_linesDrawn, count - W);
  if (m_scrollMode == kCircular) {
    m_writeColumn = int((m_writeColumn + (firstShown - m_linesDrawn)) % W);
    for (int64_t i = firstShown; i < count; ++i) {
      BuildColumn(m_set->GetLine(i), H);
      WriteColumn(m_writeColumn);
      m_writeColumn = (m_writeColumn + 1) % W;
    }
    return;
  }
  int firstColumn;
  if (count <= W) {
    firstColumn = int(m_linesDrawn);  // no scrolling yet
  } else {
    // Until the image is full, only the overflow is shifted out. With W = 500, 450 lines drawn and
    // 520 present, the picture moves by 20 and the 70 new lines start at column 430.
    const int shift = int(std::min<int64_t>(m_linesDrawn >= W ? n : count - W, W));
    for (int r = 0; r < H; ++r) {
      uint8_t* row = m_image.bits.data() + size_t(r) * m_image.stride;
      std::memmove(row, row + shift, size_t(W - shift));
    }
    firstColumn = int(std::max<int64_t>(W - n, 0));
  }
  for (int64_t i = firstShown; i < count; ++i) {
    BuildColumn(m_set->GetLine(i), H);
    WriteColumn(firstColumn + int(i - firstShown));
  }
}

void CSpectrogram::ShowImage(platform::DrawingContext& dc, const platform::Rect& r) {
  const platform::IndexedImage image = m_image.View(m_palette->GetScreenColors());
  const int W = m_image.width, H = m_image.height;
  if (m_scrollMode == kLinear) {
    dc.DrawImage(image, {0, 0, W, H}, r);
    return;
  }
  const int64_t count = m_set->GetLineCount();
  if (count >= W) {  // the oldest column at the left
    const int c = m_writeColumn;
    // The ring is drawn in two pieces, unscaled. With W = 500 and c = 120, columns 120 to 499 fill
    // the first 380 pixels and columns 0 to 119 follow.
    dc.DrawImage(image, {c, 0, W, H}, {r.left, r.top, r.left + W - c, r.top + H});
    if (c > 0) dc.DrawImage(image, {0, 0, c, H}, {r.left + W - c, r.top, r.left + W, r.top + H});
    return;
  }
  const int shown = int(count);
  CGraphHost* host = GetHost();
  const platform::Color background = host ? host->GetBackgroundColor() : dc.GetBackgroundColor();
  // Until the ring is full, the part to the right of the last line is filled with background
  // instead of stretching the picture.
  if (r.left + shown < r.right) dc.FillSolidRect({r.left + shown, r.top, r.right, r.bottom}, background);
  if (shown > 0) dc.DrawImage(image, {0, 0, shown, H}, {r.left, r.top, r.left + shown, r.top + H});
}

bool CSpectrogram::NeedsReload(const platform::Rect& r, bool active) {
  bool reload = false;
  // With its own range the function keeps one line per pixel of width, so a new width means a new
  // history length, and a reload unless the set is active.
  if (HasOwnRange() && m_set->GetHistoryLength() != std::max(r.Width(), 0)) {
    m_set->SetHistoryLength(std::max(r.Width(), 0));
    reload = !active;
  }
  if (!active) {
    // Both tests run: each clears its flag.
    const bool viewChanged = IsViewChanged(AxisBit(kAxisX), true);
    const bool itemChanged = m_set->TestAndClearItemChanged(false);
    reload = reload || viewChanged || itemChanged;
  }
  return reload && !active && m_set->IsReadMode();
}

int CSpectrogram::Paint(platform::DrawingContext& dc, const platform::Rect& rect) {
  platform::CriticalSectionLock lock(m_lock);
  if (!IsVisible() || !m_palette) return 0;
  platform::SavedContext saved(dc);
  platform::Rect r = rect;
  const platform::Transform turn = RotationMirrorTransform(GetRotation(), MirrorsX(), MirrorsY(), r);
  SetPlotRect(r);

  // Never wait for a worker: while one runs, its busy text stays.
  std::unique_lock computation(m_computation, std::try_to_lock);
  if (!computation.owns_lock() || IsComputing()) {
    DrawBusyText(dc, rect, kStillBusyText);
    return 0;
  }
  CGraphHost* host = GetHost();
  if (!Prepare(r, computation, host && !host->GetUpdateRect().IsEmpty())) {
    DrawBusyText(dc, rect);
    return 0;
  }
  dc.SetTransform(turn);
  ShowImage(dc, r);
  return 0;
}

bool CSpectrogram::Prepare(const platform::Rect& r, std::unique_lock<platform::CriticalSection>& computation,
                           bool useWorker) {
  const bool active = m_set->IsActive();
  const bool changed = TestAndClearChanged(true);
  if (NeedsReload(r, active) || (changed && !active && m_set->IsReadMode())) {
    // Released because ComputeBackground takes m_computation itself, on the worker or on this
    // thread. When a worker is started the lock stays released and the caller draws the busy text;
    // otherwise it is taken again before the image is updated.
    computation.unlock();
    if (useWorker) {
      StartBackgroundComputation();
      return false;
    }
    ComputeBackground();  // direct drawing (printing, pictures) waits for nobody
    computation.lock();
  }
  UpdateImage(r, changed);
  return true;
}

void CSpectrogram::UpdateImage(const platform::Rect& r, bool changed) {
  // The flag is tested first, so it is cleared even without an own range. In that case the image
  // keeps its old size.
  if (TestAndClearPlotRectChanged(true) && HasOwnRange()) {
    m_image.Clear();
    m_binRows.clear();
  }
  if (!m_image.Exists()) {
    const bool sized = r.Width() > 0 && r.Height() > 0;
    // An empty rectangle gives a 500 by 500 image, so the later steps have a width and height
    // above zero.
    m_image.Create(sized ? r.Width() : 500, sized ? r.Height() : 500);
    m_rebuild = true;
  }
  const int first = m_set->FindBinFloor(GetYMin()), last = m_set->FindBinCeil(GetYMax());
  const bool viewChanged = IsViewChanged(AxisBit(kAxisY), true);  // clears the flag whatever else changed
  if (viewChanged || changed || m_binRows.empty() || first != m_firstBin || last != m_lastBin) {
    m_firstBin = first;
    m_lastBin = last;
    MapBinRows(m_image.height);
    m_rebuild = true;
  }
  // A changed z range alters the index of each value but not the bin rows, so the lines are
  // redrawn without a new mapping.
  if (IsViewChanged(AxisBit(kAxisZ), true)) m_rebuild = true;
  AddNewLines();
  // AddNewLines finds the new lines by comparing with the old count, so the count moves on only
  // after it.
  m_linesDrawn = m_set->GetLineCount();
  m_rebuild = false;
}

int CSpectrogram::ComputeBackground() {
  platform::CriticalSectionLock lock(m_computation);
  // Read before FinishComputation, since the report at the end still has to know where this ran.
  const bool inWorker = IsComputing();
  {
    CDataSet::Use use(*m_set);
    m_set->Reload();
  }
  m_rebuild = true;
  FinishComputation();
  // Cleared even without an item, so that the mark cannot ask for rebuilds for ever.
  const bool itemChanged = m_set->TestAndClearItemChanged(true);
  Report(inWorker, inWorker, itemChanged && m_set->GetShellItem() ? m_set->GetName() : std::wstring());
  return 0;
}

void CSpectrogram::UnrollImage() {
  // Before the ring has filled, the columns already stand in order of age and need no turning.
  if (!m_image.Exists() || m_scrollMode != kCircular || m_linesDrawn < m_image.width) return;
  for (int r = 0; r < m_image.height; ++r) {
    uint8_t* row = m_image.bits.data() + size_t(r) * m_image.stride;
    std::rotate(row, row + m_writeColumn, row + m_image.width);
  }
  m_writeColumn = 0;
}

int CSpectrogram::Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) {
  // Waits for a running worker, where Paint would show the busy text and return.
  JoinWorker();
  platform::CriticalSectionLock lock(m_lock);
  if (!IsVisible() || !m_palette) return 0;
  // The screen's geometry, so that the next paint finds the picture current.
  if (const platform::Rect screen = TurnedScreenRect(); !screen.IsEmpty()) {
    SetPlotRect(screen);
    std::unique_lock computation(m_computation);
    Prepare(screen, computation, false);
  }
  if (!m_image.Exists()) return 0;
  // The picture goes out in one stretched piece, which needs its columns in order even while the
  // mode is circular.
  UnrollImage();
  platform::SavedContext saved(dc);
  platform::Rect r = rect;
  dc.SetTransform(RotationMirrorTransform(GetRotation(), MirrorsX(), MirrorsY(), r));
  // The indices are the same for both outputs; only the colour table differs.
  const auto colors = mode == kPrinter ? m_palette->GetPrintColors() : m_palette->GetScreenColors();
  dc.DrawImage(m_image.View(colors), {0, 0, m_image.width, m_image.height}, r);
  return 0;
}
