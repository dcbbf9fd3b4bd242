/*
 * Reduces a stream of samples to a ring of (minimum, maximum) entries and refills it from recorded
 * files when the view changes. AddFrames writes samples to the swap files if the set records, then
 * stretches them over entries or hands them to Reduce, where AdvanceEntries decides at which
 * sample an entry closes. In read mode GetMinArray and GetMaxArray first run a due Reload. Span,
 * entry position and running extremes carry over between calls, so a new series starts with Clear.
 * Methods holding m_lock call others that take it again, so the lock must be recursive.
 */
#include "graph/wave_data_set.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

CWaveDataSet::CWaveDataSet(std::wstring name, const CSampleSource* source, uint32_t capacity,
                           uint32_t displayLength, bool wrap, bool ownRange)
    : CDataSet(std::move(name), ownRange), m_source(source), m_runningMin(0), m_runningMax(0) {
  SetReadMode(false);
  SetCapacity(capacity);
  SetLength(displayLength);
  m_wrap = wrap;
  SetFlags(1);
}

// The wait has to be here: the ring vectors are destroyed before the base destructor runs, so
// waiting there would come too late for a reader.
CWaveDataSet::~CWaveDataSet() { WaitForUsers(); }

// A set without its own range counts as active, so it never records, never enters read mode and is
// never reloaded.
bool CWaveDataSet::IsActive() {
  platform::CriticalSectionLock lock(m_lock);
  return m_active || !HasOwnRange();
}

void CWaveDataSet::DetachInput(const CSampleSource* input) {
  platform::CriticalSectionLock lock(m_lock);
  if (m_source == input) m_source = nullptr;
}

bool CWaveDataSet::Records() { return !IsReadMode() && !IsActive() && HasOwnRange(); }

bool CWaveDataSet::Consume(const CSampleSource& input) {
  platform::CriticalSectionLock lock(m_lock);
  SetFlags(2);
  const std::span<const double> values = input.Values();
  const uint64_t n = std::min<uint64_t>(m_inputLength, values.size());
  const bool result = AddFrames(values.data(), n);
  SetFlags(1);
  return result;
}

bool CWaveDataSet::SetReadMode(bool mode) {
  platform::CriticalSectionLock lock(m_lock);
  if (mode) {
    if (IsActive()) return IsReadMode();
    return CDataSet::SetReadMode(true);
  }
  if (HasOwnRange()) {
    m_samplesRecorded = 0;
    CreateSwapFiles(2);
    // Cleared together with the files: Reload uses this index only while its sample count equals
    // the frames in swap file 0.
    m_blocks.Clear();
    for (int i = 0; i < GetSwapFileCount(); ++i) GetSwapFile(i)->SetFrameSize(8);
  }
  return CDataSet::SetReadMode(false);
}

void CWaveDataSet::SetWrap(bool wrap) {
  platform::CriticalSectionLock lock(m_lock);
  m_wrap = wrap;
}

void CWaveDataSet::SetInputLength(uint32_t rows) {
  platform::CriticalSectionLock lock(m_lock);
  m_inputLength = rows;
}

void CWaveDataSet::SetLength(uint32_t displayLength) {
  platform::CriticalSectionLock lock(m_lock);
  if (displayLength == m_displayLength) return;
  m_displayLength = displayLength;
  m_span = displayLength;
  Clear();
}

void CWaveDataSet::SetCapacity(uint32_t capacity) {
  platform::CriticalSectionLock lock(m_lock);
  const bool allocated = !m_min.empty() || m_capacity == 0;
  // Plot may set the capacity at every drawing, so an unchanged value must keep the ring. A ring
  // in read mode that is not full is the exception: it is emptied and rebuilt.
  if (capacity == m_capacity && allocated && (!IsReadMode() || m_count == m_capacity)) return;
  m_min.assign(capacity, 0.0);
  m_max.assign(capacity, 0.0);
  m_capacity = capacity;
  Clear();
  m_reloadPending = IsReadMode() && !IsActive();
}

uint32_t CWaveDataSet::GetCapacity() {
  platform::CriticalSectionLock lock(m_lock);
  return m_capacity;
}

uint64_t CWaveDataSet::GetCount() {
  platform::CriticalSectionLock lock(m_lock);
  return m_count;
}

uint64_t CWaveDataSet::GetSamplesRecorded() {
  platform::CriticalSectionLock lock(m_lock);
  return m_samplesRecorded;
}

bool CWaveDataSet::IsReloadPending() {
  platform::CriticalSectionLock lock(m_lock);
  return m_reloadPending;
}

void CWaveDataSet::ReloadIfNeeded() {
  if (IsActive()) return;
  // Both tests run: each clears its flag.
  const bool viewChanged = IsViewChanged(AxisBit(kAxisX), true);
  const bool changed = TestAndClearChanged(true);
  if (m_reloadPending || viewChanged || changed) Reload();
}

const double* CWaveDataSet::GetMinArray() {
  platform::CriticalSectionLock lock(m_lock);
  ReloadIfNeeded();
  return m_min.data();
}

const double* CWaveDataSet::GetMaxArray() {
  platform::CriticalSectionLock lock(m_lock);
  ReloadIfNeeded();
  return m_max.data();
}

bool CWaveDataSet::TestAndClearRebuilt() {
  platform::CriticalSectionLock lock(m_lock);
  const bool rebuilt = m_rebuilt;
  m_rebuilt = false;
  return rebuilt;
}

void CWaveDataSet::Clear() {
  platform::CriticalSectionLock lock(m_lock);
  m_runningMin = DBL_MAX;
  m_runningMax = -DBL_MAX;
  m_count = 0;
  m_writePosition = 0;
  m_entryPosition = 0;
}

void CWaveDataSet::AddEntry(double min, double max) {
  // With wrap m_count runs on past the capacity, and m_count % m_capacity is then the slot of the
  // oldest entry: six entries in a ring of 4 leave the fifth and sixth in slots 0 and 1 and the
  // oldest in slot 2.
  if (m_capacity == 0 || (!m_wrap && m_count >= m_capacity)) return;
  m_min[m_writePosition] = min;
  m_max[m_writePosition] = max;
  m_writePosition = (m_writePosition + 1) % m_capacity;
  ++m_count;
}

bool CWaveDataSet::AddFrames(const double* data, uint64_t n) {
  platform::CriticalSectionLock lock(m_lock);
  if (Records() && m_samplesRecorded < m_displayLength) {
    // Recording stops at the display length, while the ring below still takes the whole delivery.
    // With a length of 1000 and 950 recorded, a delivery of 100 stores 50.
    const uint64_t k = std::min<uint64_t>(n, m_displayLength - m_samplesRecorded);
    if (k > 0) {
      if (CDSFile* samples = GetSwapFile(0)) {
        samples->WriteFrames(data, k);
        // The index gets the values as the file keeps them, so that a zoom from the blocks equals
        // one that reads the samples back.
        m_stored.resize(k);
        samples->StoredValues(data, k, m_stored.data());
        m_blocks.Add(m_stored);
      }
      const Extremes e = FindExtremes({data, k});
      const double pair[2] = {e.min, e.max};
      if (CDSFile* pairs = GetSwapFile(1)) pairs->WriteFrames(pair, 2);
      m_samplesRecorded += k;
    }
  }
  if (m_span == 0 || m_capacity == 0) return false;

  if (m_span <= m_capacity) {  // stretch: each sample fills one or more entries
    // Capacity 8 and span 4 turn four samples into 8 entries with step 0.5, taking indices 0, 0,
    // 1, 1 and so on. The limit n - 1 catches rounding at the end; with n = 0 the loop does not
    // run.
    const double entries = double(m_capacity) / double(m_span) * double(n);
    const double step = double(n) / entries;
    uint64_t j = 0;
    for (; double(j) < entries; ++j) {
      const uint64_t index = std::min<uint64_t>(static_cast<uint64_t>(double(j) * step), n - 1);
      AddEntry(data[index], data[index]);
    }
    return j > 0;
  }

  return Reduce(n, [data](uint64_t from, uint64_t to) { return FindExtremes({data + from, to - from}); });
}

namespace {

// Extremes of the (minimum, maximum) pairs [from, to) of interleaved pairs.
Extremes PairExtremes(const double* pairs, uint64_t from, uint64_t to) {
  Extremes e{DBL_MAX, -DBL_MAX};
  for (uint64_t i = from; i < to; ++i) {
    e.min = pairs[2 * i] < e.min ? pairs[2 * i] : e.min;
    e.max = pairs[2 * i + 1] > e.max ? pairs[2 * i + 1] : e.max;
  }
  return e;
}

}  // namespace

bool CWaveDataSet::AddPairs(const double* pairs, uint64_t n) {
  return Reduce(n, [pairs](uint64_t from, uint64_t to) { return PairExtremes(pairs, from, to); });
}

// The first entry closed here also takes the running extremes left by earlier calls; what follows
// the last boundary becomes the new running pair. When no entry closes, the whole run is merged
// into it.
template <class RunExtremes>
bool CWaveDataSet::Reduce(uint64_t n, RunExtremes extremesOf) {
  Extremes running{m_runningMin, m_runningMax};
  uint64_t from = 0;
  const bool completed = AdvanceEntries(n, [&](uint64_t to) {
    const Extremes e = extremesOf(from, to);
    AddEntry(std::min(running.min, e.min), std::max(running.max, e.max));
    running = {DBL_MAX, -DBL_MAX};
    from = to;
  });
  const Extremes rest = extremesOf(from, n);
  m_runningMin = std::min(running.min, rest.min);
  m_runningMax = std::max(running.max, rest.max);
  return completed;
}

template <class EntryEnd>
bool CWaveDataSet::AdvanceEntries(uint64_t n, EntryEnd entryEnd) {
  // Entries are centred on sample positions, so the boundary of entry k lies
  // half an entry before its end.
  const double entries = double(m_capacity) / double(m_span) * double(n);
  const double p0 = m_entryPosition;
  m_entryPosition = p0 + entries;
  // With n = 0 entries is 0; the last call left the position below 0.5, so this returns before the
  // division by it.
  if (m_entryPosition < 0.5) return false;
  uint64_t from = 0;
  // Capacity 4, span 8 and n = 8 give 4 entries with boundaries after samples 1, 3, 5 and 7; the
  // eighth sample is left for the next call and the position ends at 0.
  for (uint64_t k = 1; m_entryPosition >= 0.5; ++k) {
    // Multiplied first: a boundary that falls on a whole unit (one unit an
    // entry) is then exact, not one unit early, which would empty an entry.
    const double boundary = std::floor((double(k) - 0.5 - p0) * double(n) / entries + 0.5);
    const uint64_t to = boundary <= double(from) ? from : std::min<uint64_t>(uint64_t(boundary), n);
    entryEnd(to);
    from = to;
    const double before = m_entryPosition;
    m_entryPosition -= 1.0;
    // From 2^53 on, subtracting 1 may change nothing, and the loop would not end.
    if (m_entryPosition == before) break;
  }
  return true;
}

void CWaveDataSet::ReduceFromBlocks(CDSFile& samples, uint64_t first, uint64_t n, uint64_t chunk) {
  // The same entry boundaries as reading the samples chunk by chunk through
  // AddFrames, so the envelope is the same; only the extremes come from the
  // blocks.
  uint64_t entryStart = first, chunkStart = first;
  for (uint64_t left = n; left > 0;) {
    const uint64_t count = std::min(left, chunk);
    // An entry may begin in an earlier chunk. entryStart is a position in the whole file, so no
    // running extremes are needed until the end.
    AdvanceEntries(count, [&](uint64_t to) {
      const Extremes e = m_blocks.Find(samples, entryStart, chunkStart + to);
      AddEntry(e.min, e.max);
      entryStart = chunkStart + to;
    });
    chunkStart += count;
    left -= count;
  }
  const Extremes rest = m_blocks.Find(samples, entryStart, first + n);
  m_runningMin = rest.min;
  m_runningMax = rest.max;
}

void CWaveDataSet::ReduceFromPairs(CDSFile& pairs, uint64_t blocks) {
  m_span = blocks;
  const uint64_t chunk = std::max<uint64_t>(1, std::min<uint64_t>(blocks, m_inputLength));
  m_readBuffer.resize(2 * chunk);
  for (uint64_t left = blocks; left > 0;) {
    const uint64_t count = std::min(left, chunk);
    pairs.ReadFrames(m_readBuffer.data(), 2 * count);
    AddPairs(m_readBuffer.data(), count);
    left -= count;
  }
  m_rebuilt = true;
}

bool CWaveDataSet::Reload() {
  platform::CriticalSectionLock lock(m_lock);
  m_reloadPending = false;
  if (IsActive() || !IsReadMode() || m_capacity == 0) return false;
  CDSFile* samples = GetSwapFile(0);
  CDSFile* pairs = GetSwapFile(1);
  if (samples) samples->Rewind();
  if (pairs) pairs->Rewind();
  Clear();

  const double rmin = X().RangeMin(), rmax = X().RangeMax();
  const double vmin = GetXMin(), vmax = GetXMax();
  // The whole recording comes from the block extremes when every column
  // gets at least one whole block: columns are then cut between blocks. A
  // column cut between a block's minimum and its maximum would show only
  // one of them, and its edge would jump across the band.
  const uint64_t blocks = pairs ? pairs->GetFramesWritten() / 2 : 0;
  if (vmin == rmin && vmax == rmax && blocks >= m_capacity) {
    ReduceFromPairs(*pairs, blocks);
    return true;
  }
  if (!samples) return false;

  const double q = double(samples->GetFramesWritten()) / (rmax - rmin);
  const double first = std::trunc((vmin - rmin) * q), last = std::trunc((vmax - rmin) * q);
  // Negated so that NaN, which an empty x range can give, fails it too. The ring then stays empty.
  if (!(last - first >= 1)) return false;
  const uint64_t n = static_cast<uint64_t>(last - first);
  m_span = n;
  const uint64_t chunk = std::max<uint64_t>(1, std::min<uint64_t>(n, m_inputLength));
  const bool blocksFit = m_blocks.GetSampleCount() == samples->GetFramesWritten();
  // ReduceFromBlocks can only reduce: with n up to the capacity the samples are read and AddFrames
  // stretches them. The index must also cover exactly the samples in the file.
  if (n > 1 && n > m_capacity && blocksFit && first >= 0 && last <= double(m_blocks.GetSampleCount())) {
    ReduceFromBlocks(*samples, static_cast<uint64_t>(first), n, chunk);
    m_rebuilt = true;
    return true;
  }
  samples->SkipFrames(static_cast<uint64_t>(first));
  if (n > 1) {
    m_readBuffer.resize(chunk);
    for (uint64_t left = n; left > 0;) {
      const uint64_t count = std::min(left, chunk);
      samples->ReadFrames(m_readBuffer.data(), count);
      // Does not record the samples again, since Records is false in read mode.
      AddFrames(m_readBuffer.data(), count);
      left -= count;
    }
    m_rebuilt = true;
  }
  return true;
}
