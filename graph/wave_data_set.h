#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "graph/block_extremes.h"
#include "graph/data_set.h"

// The envelope a waveform plot draws: a ring of (minimum, maximum) entries,
// one per pixel column. The display length (samples the ring spans while
// receiving) is reduced or stretched onto the capacity (entries). A set with
// its own range that is not active records: the first display-length samples
// go to swap file 0, the extremes of each block as two frames to swap file 1,
// and in read mode the ring is rebuilt from them for any visible x range.
// An active set (or one without own range) is a live display that only keeps
// its ring and, with wrap, overwrites its oldest entries.
class CWaveDataSet : public CDataSet {
 public:
  CWaveDataSet(std::wstring name, const CSampleSource* source, uint32_t capacity,
               uint32_t displayLength, bool wrap, bool ownRange);
  ~CWaveDataSet() override;

  bool IsActive() override;
  // Takes the delivery's samples: the input length, or fewer when the value
  // has fewer rows.
  bool Consume(const CSampleSource& input) override;
  // Read mode is refused while the set is active. Write mode on a recording
  // set starts two new swap files.
  bool SetReadMode(bool mode) override;

  const CSampleSource* GetSource() const { return m_source; }
  void DetachInput(const CSampleSource* input) override;
  void SetWrap(bool wrap);
  void SetInputLength(uint32_t rows);
  void SetLength(uint32_t displayLength);
  // A new capacity empties the ring; in read mode it is rebuilt by the next
  // GetMinArray (the plot's worker), not here.
  void SetCapacity(uint32_t capacity);
  uint32_t GetCapacity();
  uint64_t GetCount();
  uint64_t GetSamplesRecorded();
  // Whether the ring must be rebuilt before it can be drawn.
  bool IsReloadPending();
  // The rings; a recording set first rebuilds them from its swap files when
  // the visible x range or the range mode changed, or a rebuild is pending.
  const double* GetMinArray();
  const double* GetMaxArray();
  bool TestAndClearRebuilt();
  void Clear();

  // Adds n samples (recording them when the set records); true when at
  // least one entry was completed.
  bool AddFrames(const double* data, uint64_t n);
  // Rebuilds the ring for the visible x range from the swap files.
  bool Reload();

 private:
  void AddEntry(double min, double max);
  // Adds n blocks given as interleaved (minimum, maximum) pairs, each block
  // one unit of the span; true when at least one entry was completed.
  bool AddPairs(const double* pairs, uint64_t n);
  // Reduces n runs onto the entries, carrying the running extremes; the
  // extremes of runs [from, to) come from extremesOf(from, to).
  template <class RunExtremes>
  bool Reduce(uint64_t n, RunExtremes extremesOf);
  // Advances the entry position over n samples, calling entryEnd with the
  // end (within the n) of each entry completed; true when one was.
  template <class EntryEnd>
  bool AdvanceEntries(uint64_t n, EntryEnd entryEnd);
  // Rebuilds the ring for n samples from `first` on from the block extremes,
  // as reading them chunk by chunk would.
  void ReduceFromBlocks(CDSFile& samples, uint64_t first, uint64_t n, uint64_t chunk);
  // Rebuilds the ring for the whole recording from the pair file's blocks.
  void ReduceFromPairs(CDSFile& pairs, uint64_t blocks);
  void ReloadIfNeeded();
  bool Records();

  const CSampleSource* m_source;
  std::vector<double> m_min, m_max;
  double m_runningMin, m_runningMax;
  uint32_t m_capacity = 0;
  uint32_t m_displayLength = 0;
  uint64_t m_span = 0;
  double m_entryPosition = 0;
  uint64_t m_count = 0;
  uint32_t m_writePosition = 0;
  bool m_wrap = false;
  uint32_t m_inputLength = 0;
  uint64_t m_samplesRecorded = 0;
  bool m_rebuilt = false;
  bool m_reloadPending = false;
  std::vector<double> m_readBuffer;
  CBlockExtremes m_blocks;        // of swap file 0
  std::vector<double> m_stored;  // samples as swap file 0 keeps them
};
