#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "graph/swap_file.h"

// Minimum and maximum of a run of samples (none: +max and -max of double).
struct Extremes {
  double min, max;
};
Extremes FindExtremes(std::span<const double> values);

// The extremes of every block of kLength samples of a sample file, kept while
// the file is written. The extremes of a long run of the file then come from
// the blocks it covers whole, and only the blocks at its two ends are read:
// a zoom or scroll reads a few kilobytes instead of every sample in view.
class CBlockExtremes {
 public:
  static constexpr uint64_t kLength = 256;

  void Clear();
  // Follows samples as the file stores them (see CDSFile::StoredValues).
  void Add(std::span<const double> stored);
  uint64_t GetSampleCount() const { return m_samples; }
  // Extremes of samples [first, last) of the file, which holds the samples
  // added; last must not pass them.
  Extremes Find(CDSFile& file, uint64_t first, uint64_t last);

 private:
  std::span<const double> ReadBlock(CDSFile& file, uint64_t index);

  std::vector<Extremes> m_blocks;  // whole blocks only
  Extremes m_open{};               // the block being filled
  uint64_t m_samples = 0;
  static constexpr uint64_t kReadAhead = 64;  // blocks read at once by a sweep

  std::vector<double> m_buffer;  // the blocks last read from the file
  uint64_t m_bufferFirst = 0, m_bufferBlocks = 0;
};
