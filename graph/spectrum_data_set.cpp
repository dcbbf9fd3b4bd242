/*
 * Maps incoming spectra onto a ring of history lines and rebuilds that ring from recorded data.
 * Consume hands each column to AddSpectrum, which merges or spreads it and passes finished lines
 * to StoreLine; Reload replays stored frames through the same AddSpectrum with a new mapping
 * count. The ring, its line counter and the mapping position are shared by these paths and guarded
 * by m_lock. Locking methods call one another, so the lock must let its owner enter again.
 */
#include "graph/spectrum_data_set.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graph/graph_object.h"
#include "graph/half_float.h"
#include "graph/index_search.h"
#include "shell/items/shell_item.h"
#include "shell/values/vector_record_reader.h"

void CDSFSpec::Encode(const double* values, size_t n, std::byte* out) const {
  for (size_t i = 0; i < n; ++i) {
    const uint16_t h = ToHalf(values[i]);
    std::memcpy(out + 2 * i, &h, 2);
  }
}

void CDSFSpec::Decode(const std::byte* in, size_t n, double* values) const {
  HalvesToDoubles(in, n, values);
}

namespace {

// line = max(line, s) per bin, s taken when the two are equal or unordered.
void MergeMaximum(double* __restrict line, const double* __restrict s, size_t n) {
  // A NaN held in the line gives way to the next spectrum, and kNoData gives way to any larger
  // value, so a cleared line simply takes over the first spectrum.
  for (size_t j = 0; j < n; ++j) line[j] = line[j] > s[j] ? line[j] : s[j];
}

}  // namespace

CSpecDataSet::CSpecDataSet(std::wstring name, const CSampleSource* axisInput,
                           const CSampleSource* spectrumInput, int displayFrames, int historyLength,
                           int spectrumLength, bool ownRange)
    : CDataSet(std::move(name), ownRange), m_axisInput(axisInput), m_spectrumInput(spectrumInput) {
  // The files must exist before SetSpectrumLength, which sets the frame size of those it finds.
  // The spectrum length in turn comes before the history length, as the ring is allocated from
  // both.
  if (ownRange) CreateSwapFiles(2);
  SetSpectrumLength(spectrumLength);
  SetHistoryLength(historyLength);
  SetDisplayFrames(displayFrames);
  SetFlags(1);
  m_framesPerPixel = 0;  // a new set writes no thinned file until F is set again
  m_thinningCounter = 0;
}

// The wait belongs here and not in the base destructor, which runs only after the vectors of this
// class are gone.
CSpecDataSet::~CSpecDataSet() { WaitForUsers(); }

void CSpecDataSet::SetSpectrumLength(int n) {
  platform::CriticalSectionLock lock(m_lock);
  n = std::max(n, 0);
  // The axis input calls this with each delivery, so an unchanged length must return early or the
  // history would be cleared each time.
  if (n == m_spectrumLength && !m_currentLine.empty()) return;
  m_currentLine.assign(n, 0.0);
  m_emptyLine.assign(n, kNoData);
  m_binAxis.assign(n, 0.0);
  for (int i = 0; i < n; ++i) m_binAxis[i] = i;  // until the axis input delivers
  m_spectrumLength = n;
  for (int i = 0; i < GetSwapFileCount(); ++i) GetSwapFile(i)->SetFrameSize(uint32_t(n) * 8);
  // The number of lines stays, but m_allocatedLineLength still holds the old bin count, so the
  // sizes differ and the ring is allocated and cleared anew.
  SetHistoryLength(m_historyLength);
}

int CSpecDataSet::SetHistoryLength(int n) {
  platform::CriticalSectionLock lock(m_lock);
  n = std::max(n, 0);
  // Asking for the present size keeps the lines already stored; a change of size drops them all.
  if (int64_t(m_spectrumLength) * n == int64_t(m_historyLength) * m_allocatedLineLength &&
      !m_history.empty())
    return m_historyLength;
  m_linePosition = 0;
  m_allocatedLineLength = m_spectrumLength;
  m_lineCount = 0;
  m_writeSlot = 0;
  m_history.assign(size_t(m_spectrumLength) * n, kNoData);
  std::fill(m_currentLine.begin(), m_currentLine.end(), kNoData);
  m_historyLength = n;
  return n;
}

int CSpecDataSet::SetDisplayFrames(int n) {
  platform::CriticalSectionLock lock(m_lock);
  m_displayFrames = n;
  m_mappingFrames = n;
  m_framesTaken = 0;
  const int width = VirtualScreenSize().cx;
  // Spectra per screen pixel, which decides on the thinned file: 9600 frames on a screen 1920 wide
  // give 5, while 1000 frames give about 0.52 and no thinned copy.
  m_framesPerPixel = width > 0 ? double(n) / width : 0.0;
  m_thinningCounter = 0;
  return n;
}

// The old values stay in m_history but cannot be read, because GetLine checks against the line
// count, now 0. The mapping count and m_framesTaken are kept.
void CSpecDataSet::Reset() {
  platform::CriticalSectionLock lock(m_lock);
  std::fill(m_currentLine.begin(), m_currentLine.end(), kNoData);
  m_linePosition = 0;
  m_lineCount = 0;
  m_writeSlot = 0;
}

bool CSpecDataSet::SetReadMode(bool mode) {
  platform::CriticalSectionLock lock(m_lock);
  // An active set refuses the change and reports the mode it is in.
  if (IsActive()) return IsReadMode();
  return CDataSet::SetReadMode(mode);
}

void CSpecDataSet::StoreLine(const double* line) {
  // Guards the modulo below against an empty ring, and the copy against a ring laid out for
  // another bin count.
  if (m_historyLength <= 0 || m_allocatedLineLength != m_spectrumLength) return;
  std::copy_n(line, m_spectrumLength, m_history.data() + size_t(m_writeSlot) * m_spectrumLength);
  m_writeSlot = (m_writeSlot + 1) % m_historyLength;
  ++m_lineCount;
}

std::span<const double> CSpecDataSet::GetLine(int64_t i) {
  platform::CriticalSectionLock lock(m_lock);
  if (m_historyLength <= 0 || i < 0 || i < m_lineCount - m_historyLength || i >= m_lineCount)
    return m_emptyLine;
  return {m_history.data() + size_t(i % m_historyLength) * m_spectrumLength, size_t(m_spectrumLength)};
}

int64_t CSpecDataSet::GetLineCount() {
  platform::CriticalSectionLock lock(m_lock);
  return m_lineCount;
}

int CSpecDataSet::GetSpectrumLength() {
  platform::CriticalSectionLock lock(m_lock);
  return m_spectrumLength;
}

int CSpecDataSet::GetHistoryLength() {
  platform::CriticalSectionLock lock(m_lock);
  return m_historyLength;
}

int64_t CSpecDataSet::GetMappingFrames() {
  platform::CriticalSectionLock lock(m_lock);
  return m_mappingFrames;
}

std::span<const double> CSpecDataSet::GetBinAxis() {
  platform::CriticalSectionLock lock(m_lock);
  return m_binAxis;
}

int CSpecDataSet::FindBinFloor(double value) {
  platform::CriticalSectionLock lock(m_lock);
  return m_binAxis.empty() ? 0 : FindFloorIndex(m_binAxis, value);
}

int CSpecDataSet::FindBinCeil(double value) {
  platform::CriticalSectionLock lock(m_lock);
  return m_binAxis.empty() ? 0 : FindCeilIndex(m_binAxis, value);
}

bool CSpecDataSet::Records() {
  // Read mode has to exclude recording: Reload passes the frames it reads through AddSpectrum,
  // which would otherwise write them back to the swap files.
  return !IsReadMode() && !IsActive() && HasOwnRange() && GetSwapFileCount() == 2;
}

void CSpecDataSet::DetachInput(const CSampleSource* input) {
  platform::CriticalSectionLock lock(m_lock);
  if (m_axisInput == input) m_axisInput = nullptr;
  if (m_spectrumInput == input) m_spectrumInput = nullptr;
}

bool CSpecDataSet::Consume(const CSampleSource& input) {
  platform::CriticalSectionLock lock(m_lock);
  if (&input == m_axisInput) {
    // A value without numbers (a string) leaves the axis as it is.
    const std::span<const double> values = input.Values();
    if (values.empty()) return false;
    // The length is set first because it resizes m_binAxis, the target of the copy; a new length
    // also clears the history.
    SetSpectrumLength(input.Rows());
    std::copy_n(values.begin(), std::min(values.size(), m_binAxis.size()), m_binAxis.begin());
    return false;
  }
  bool completed = false;
  const int columns = input.Columns();
  for (int c = 0; c < columns; ++c) {
    // A recording ignores what comes after its first m_displayFrames spectra. Reload calls
    // AddSpectrum directly and so neither meets this limit nor counts towards it.
    if (m_framesTaken >= m_displayFrames && !IsActive()) continue;
    completed |= AddSpectrum(input.Column(c));
    ++m_framesTaken;
  }
  return completed;
}

bool CSpecDataSet::AddSpectrum(std::span<const double> spectrum) {
  platform::CriticalSectionLock lock(m_lock);
  const size_t L = size_t(m_spectrumLength);
  if (L == 0) return false;
  const double* s = spectrum.data();
  if (spectrum.size() < L) {
    m_padded.assign(L, kNoData);
    std::copy(spectrum.begin(), spectrum.end(), m_padded.begin());
    s = m_padded.data();
  }
  // One mapping frame would divide by zero: it spans the history like two.
  const double step = double(m_historyLength - 1) / double(std::max<int64_t>(m_mappingFrames - 1, 1));

  if (Records()) {
    if (m_framesPerPixel > 2.0) {
      // Carrying the remainder keeps the average right for fractions: at 2.5 spectra per pixel the
      // 4th, 6th and 9th spectra are written, alternately two and three apart.
      if (m_thinningCounter >= m_framesPerPixel) {
        GetSwapFile(1)->WriteFrame(s);
        m_thinningCounter -= m_framesPerPixel;
      }
      m_thinningCounter += 1;
    }
    GetSwapFile(0)->WriteFrame(s);
  }

  double* current = m_currentLine.data();
  if (step <= 1.0) {  // merging
    MergeMaximum(current, s, L);
    m_linePosition += step;
    // With a step of 0.4 the position goes 0.4, 0.8 (line stored, back to -0.2), 0.2, 0.6 (stored,
    // -0.4), so lines complete at the 2nd and 4th spectra. The spectrum that completes a line also
    // starts the next one.
    if (m_linePosition < 0.5) return false;
    StoreLine(current);
    m_linePosition -= 1;
    std::copy_n(s, L, current);
    return true;
  }
  // spreading
  if (m_lineCount == 0) {
    StoreLine(s);
  } else {
    const double target = m_linePosition + step;
    const double reciprocal = 1.0 / step;
    m_mixed.resize(L);
    double* mixed = m_mixed.data();
    while (double(m_lineCount) < target && m_historyLength > 0) {
      const double w = (double(m_lineCount) - m_linePosition) * reciprocal;
      for (size_t j = 0; j < L; ++j) mixed[j] = w * s[j] + (1 - w) * current[j];
      StoreLine(mixed);
    }
    m_linePosition = target;
  }
  std::copy_n(s, L, current);
  return true;
}

bool CSpecDataSet::Reload() {
  platform::CriticalSectionLock lock(m_lock);
  if (IsActive() || !IsReadMode() || !HasOwnRange()) return false;
  // A bound item decides alone: if its reload fails, the swap files are not tried.
  if (GetShellItem()) return ReloadFromItem();
  return ReloadFromSwapFiles();
}

namespace {

struct FrameRange {
  int64_t first, last;
};

// The frames of n that the visible range [lo, hi] of the full range [min, max] covers.
FrameRange VisibleFrames(int64_t n, double min, double max, double lo, double hi) {
  if (!(max > min)) return {0, n};
  const double scale = double(n) / (max - min);
  // Clamping happens before the conversion, since a double outside the integer's range must not be
  // cast. For 1000 frames over 0..10, a view of 2.5..5 gives first 250 and last 500, which is
  // exclusive.
  const auto clamp = [n](double v) { return int64_t(std::clamp(v, 0.0, double(n))); };
  return {clamp((lo - min) * scale), clamp((hi - min) * scale)};
}

}  // namespace

bool CSpecDataSet::ReloadFromItem() {
  CShellItem* item = GetShellItem();
  auto* vectors = dynamic_cast<CVectorRecordReader*>(item);
  if (!vectors) return false;
  bool alreadyOwner = false;
  // The lock covers both the layout and the reads, so each way out after this point has to reach
  // Unlock; the loop therefore leaves with break.
  if (!item->TryLock(LockOwner::kNone, &alreadyOwner, 1000, false)) return false;
  bool loaded = false;
  CVectorRecordReader::SLayout layout;
  if (vectors->GetVectorLayout(layout)) {
    const int64_t n = layout.m_nCount;
    const FrameRange range = VisibleFrames(n, X().RangeMin(), X().RangeMax(), GetXMin(), GetXMax());
    if (range.last - range.first > 1) m_mappingFrames = range.last - range.first;
    Reset();
    // Records of another dimension are read whole and cut or padded to a line.
    std::vector<double> record(size_t(std::max(layout.m_nDimension, 0)));
    const int64_t present = layout.m_nPresent;
    // The range is scaled on m_nCount but reading stops at m_nPresent, so when fewer records are
    // present only the first part of the history is filled.
    for (int64_t r = range.first; r < range.first + m_mappingFrames && r < present; ++r) {
      if (record.empty() || !vectors->ReadVectorRecord(record.data(), int(r))) break;
      AddSpectrum(std::span<const double>(record).first(std::min(record.size(), size_t(m_spectrumLength))));
      loaded = true;
    }
  }
  item->Unlock(alreadyOwner);
  return loaded;
}

bool CSpecDataSet::ReloadFromSwapFiles() {
  if (GetSwapFileCount() < 2) return false;
  CDSFile* files[2] = {GetSwapFile(0), GetSwapFile(1)};
  files[0]->Rewind();
  files[1]->Rewind();
  const int64_t n0 = int64_t(files[0]->GetFramesWritten()), n1 = int64_t(files[1]->GetFramesWritten());
  const double min = X().RangeMin(), max = X().RangeMax(), lo = GetXMin(), hi = GetXMax();
  // The thinned copy serves only the full range, and only when it is less than half as long; a
  // zoomed view needs every frame of file 0.
  const bool thinned = lo == min && hi == max && n1 >= 1 && 2 * n1 < n0;
  CDSFile* file = files[thinned ? 1 : 0];
  const FrameRange range = VisibleFrames(thinned ? n1 : n0, min, max, lo, hi);
  // Leaving before Reset keeps the present history when the view covers at most one frame.
  if (range.last - range.first <= 1) return false;
  m_mappingFrames = range.last - range.first;
  // The mapping count and the reset must both precede the first AddSpectrum, which derives its
  // step from the one and continues from the line position cleared by the other.
  Reset();
  file->SkipFrames(uint64_t(range.first));
  std::vector<double> line(static_cast<size_t>(m_spectrumLength));
  for (int64_t k = 0; k < m_mappingFrames; ++k) {
    file->ReadFrame(line.data());
    AddSpectrum(line);
  }
  return true;
}
