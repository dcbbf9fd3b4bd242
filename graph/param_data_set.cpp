/*
 * Keeps received values in the ring m_y, where m_writePosition is the next slot to write and, once
 * the ring has filled, the slot of the oldest value. Consume turns an input into a block for
 * AddValues, which fills the ring and, outside read mode, appends the same values to swap file 0.
 * In read mode, range and view changes made while the set is inactive lead to Reload, which
 * replaces the ring with the visible stretch of that file. Methods call each other with m_lock
 * held, so the lock must allow re-entry by its own thread.
 */
#include "graph/param_data_set.h"

#include <algorithm>
#include <numeric>

#include "platform/messages/message_box.h"

CParamDataSet::CParamDataSet(std::wstring name, void* view, int length, bool ownRange)
    : CDataSet(std::move(name), ownRange), m_view(view) {
  SetLength(static_cast<unsigned>(std::max(length, 0)));
  CreateSwapFiles(1);
  // One frame is one double, so a frame number in the file is also the number of a recorded value;
  // the arithmetic in Reload rests on this.
  if (CDSFile* file = GetSwapFile(0)) file->SetFrameSize(8);
  SetFlags(1);
}

// The wait has to happen here, because m_x and m_y are already destroyed when the base destructor
// runs.
CParamDataSet::~CParamDataSet() { WaitForUsers(); }

RangeMode CParamDataSet::SetRangeMode(RangeMode mode) {
  platform::CriticalSectionLock lock(m_lock);
  const RangeMode result = CDataSet::SetRangeMode(mode);
  if (!IsActive() && TestAndClearChanged(true)) Reload();
  return result;
}

void CParamDataSet::SetRangeAndView(AxisSet mask, double viewMin, double viewMax, double min, double max) {
  platform::CriticalSectionLock lock(m_lock);
  CDataSet::SetRangeAndView(mask, viewMin, viewMax, min, max);
  // While the set is active, && skips the change test as well as the reload.
  if (!IsActive() && IsViewChanged(AxisBit(kAxisX), true)) Reload();
}

void CParamDataSet::SetView(AxisSet mask, double viewMin, double viewMax) {
  platform::CriticalSectionLock lock(m_lock);
  CDataSet::SetView(mask, viewMin, viewMax);
  if (!IsActive() && IsViewChanged(AxisBit(kAxisX), true)) Reload();
}

void CParamDataSet::SetActive(bool active) {
  platform::CriticalSectionLock lock(m_lock);
  CDataSet::SetActive(active);
}

void CParamDataSet::DetachInput(const CSampleSource* input) {
  platform::CriticalSectionLock lock(m_lock);
  if (m_view == input) m_view = nullptr;
}

bool CParamDataSet::Consume(const CSampleSource& input) {
  platform::CriticalSectionLock lock(m_lock);
  switch (input.GetKind()) {
    case CSampleSource::kScalar: return AddValue(input.Scalar());
    case CSampleSource::kVector: {
      // Only the numbers that exist are taken.
      const auto values = input.Values();
      // A negative row count becomes 0 before it is converted to size_t, where it would turn into
      // a huge number.
      return AddValues(values.data(), static_cast<unsigned>(std::min<size_t>(values.size(), std::max(input.Rows(), 0))));
    }
    default:
      if (!m_unsupportedReported) platform::ShowMessageBox(kUnsupportedText, L"zeq", platform::MB_OK);
      m_unsupportedReported = true;
      return false;
  }
}

int CParamDataSet::GetLastPointIndex() {
  platform::CriticalSectionLock lock(m_lock);
  // An empty track gives -1. Otherwise the result follows the length of the track, not the number
  // of values received.
  return static_cast<int>(m_length) - 1;
}

int CParamDataSet::FindNearestPoint(double x, double) {
  platform::CriticalSectionLock lock(m_lock);
  const double lo = GetXMin(), hi = GetXMax();
  const double i = (x - lo) * m_length / (hi - lo);
  // The negated test also sends NaN, as from x == lo == hi, to -1 instead of into the cast.
  if (!(i >= 0)) return -1;
  return i >= m_length ? static_cast<int>(m_length) : static_cast<int>(i);
}

double CParamDataSet::GetPointX(int index) {
  platform::CriticalSectionLock lock(m_lock);
  const double lo = GetXMin(), hi = GetXMax();
  if (m_length < 2 || index < 0) return lo;
  return lo + m_x[(unsigned(index) + m_writePosition) % m_length] / (m_length - 1) * (hi - lo);
}

double CParamDataSet::GetPointY(int index) {
  platform::CriticalSectionLock lock(m_lock);
  if (m_length == 0 || index < 0) return 0.0;
  // Index 0 is the oldest slot. With length 4 and values 1, 2, 3 the write position is 3, so the
  // track reads 0, 1, 2, 3.
  return m_y[(unsigned(index) + m_writePosition) % m_length];
}

bool CParamDataSet::SetReadMode(bool mode) {
  platform::CriticalSectionLock lock(m_lock);
  if (IsActive()) return IsReadMode();
  CDataSet::SetReadMode(mode);
  if (mode) Reload();
  return IsReadMode();
}

bool CParamDataSet::SetLength(unsigned n) {
  platform::CriticalSectionLock lock(m_lock);
  // Asking for the present non-zero length keeps the values and counters; only a change of length
  // empties the track.
  if (n == m_length && !m_x.empty()) return false;
  m_x.resize(n);
  std::iota(m_x.begin(), m_x.end(), 0.0);
  m_y.assign(n, 0.0);
  m_length = n;
  m_count = 0;
  m_writePosition = 0;
  return true;
}

const double* CParamDataSet::GetXBuffer() {
  platform::CriticalSectionLock lock(m_lock);
  return m_x.data();
}

const double* CParamDataSet::GetYBuffer() {
  platform::CriticalSectionLock lock(m_lock);
  return m_y.data();
}

unsigned CParamDataSet::GetLength() {
  platform::CriticalSectionLock lock(m_lock);
  return m_length;
}

unsigned CParamDataSet::GetCount() {
  platform::CriticalSectionLock lock(m_lock);
  return m_count;
}

bool CParamDataSet::AddValue(double value) { return AddValues(&value, 1); }

bool CParamDataSet::AddValues(const double* values, unsigned k) {
  platform::CriticalSectionLock lock(m_lock);
  // An empty track accepts values but neither keeps nor records them; the modulo below would
  // divide by 0.
  if (m_length == 0) return true;
  // Of a block longer than the ring the first m_length values are taken; the rest reach neither
  // the ring nor the file.
  const unsigned taken = std::min(k, m_length);
  for (unsigned j = 0; j < taken; ++j) m_y[(m_writePosition + j) % m_length] = values[j];
  // Position and count advance together. CParamFunction::Plot relies on that when it finds the
  // oldest slot as count % length.
  m_writePosition = (m_writePosition + taken) % m_length;
  m_count += taken;
  if (!IsReadMode())
    if (CDSFile* file = GetSwapFile(0)) file->WriteFrames(values, taken);
  return true;
}

void CParamDataSet::Reload() {
  platform::CriticalSectionLock lock(m_lock);
  CDSFile* file = GetSwapFile(0);
  if (IsActive() || !IsReadMode() || !file) return;
  file->Rewind();
  m_count = 0;
  // ReadFrames fills m_y from slot 0, so index 0 must mean slot 0. SetLength returns early at an
  // unchanged length and would not reset this.
  m_writePosition = 0;
  const int64_t recorded = static_cast<int64_t>(file->GetFramesWritten());
  const double fmin = X().RangeMin(), fmax = X().RangeMax();
  // Frames per x unit. A range of 0 to 10 with 1000 frames gives 100, so a view of 2 to 3 starts
  // at frame 200 and spans 100 frames. An empty range gives 0 instead of a division by 0.
  const double s = fmax > fmin ? recorded / (fmax - fmin) : 0.0;
  const auto frame = [&](double v) { return static_cast<int64_t>(std::clamp((v - fmin) * s, -1e15, 1e15)); };
  const int64_t first = std::clamp<int64_t>(frame(GetXMin()), 0, recorded);
  const int64_t minimum = std::min<int64_t>(m_length, 2);
  int64_t k = frame(GetXMax()) - first;
  // A very narrow view still gets two points, because a single one has no spacing to draw.
  if (k < minimum) k = minimum;
  SetLength(static_cast<unsigned>(k));
  file->SkipFrames(static_cast<uint64_t>(first));
  // Never past the end of the recording: the rest of the track stays 0.
  file->ReadFrames(m_y.data(), static_cast<uint64_t>(std::min(k, recorded - first)));
  // Marks the ring as full, so that Plot draws each slot, beginning with slot 0.
  m_count = m_length;
}
