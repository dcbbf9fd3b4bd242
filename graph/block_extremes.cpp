#include "graph/block_extremes.h"

#include <algorithm>
#include <cfloat>

Extremes FindExtremes(std::span<const double> values) {
  // Four lanes keep the loop free of a dependency chain; NaN never enters.
  double mn[4] = {DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX};
  double mx[4] = {-DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX};
  const size_t n = values.size();
  size_t i = 0;
  for (; i + 4 <= n; i += 4)
    for (size_t lane = 0; lane < 4; ++lane) {
      const double v = values[i + lane];
      mn[lane] = v < mn[lane] ? v : mn[lane];
      mx[lane] = v > mx[lane] ? v : mx[lane];
    }
  for (; i < n; ++i) {
    mn[0] = values[i] < mn[0] ? values[i] : mn[0];
    mx[0] = values[i] > mx[0] ? values[i] : mx[0];
  }
  return {std::min(std::min(mn[0], mn[1]), std::min(mn[2], mn[3])),
          std::max(std::max(mx[0], mx[1]), std::max(mx[2], mx[3]))};
}

namespace {

void Merge(Extremes& into, const Extremes& e) {
  into.min = std::min(into.min, e.min);
  into.max = std::max(into.max, e.max);
}

}  // namespace

void CBlockExtremes::Clear() {
  m_blocks.clear();
  m_samples = 0;
  m_bufferFirst = m_bufferBlocks = 0;
}

void CBlockExtremes::Add(std::span<const double> stored) {
  m_bufferFirst = m_bufferBlocks = 0;  // a partly read last block may grow
  while (!stored.empty()) {
    const uint64_t fill = m_samples % kLength;
    if (fill == 0) m_open = {DBL_MAX, -DBL_MAX};
    const size_t take = static_cast<size_t>(std::min<uint64_t>(kLength - fill, stored.size()));
    Merge(m_open, FindExtremes(stored.first(take)));
    m_samples += take;
    stored = stored.subspan(take);
    if (m_samples % kLength == 0) m_blocks.push_back(m_open);
  }
}

std::span<const double> CBlockExtremes::ReadBlock(CDSFile& file, uint64_t index) {
  const uint64_t start = index * kLength;
  const uint64_t bufferEnd = m_bufferFirst + m_bufferBlocks;
  if (index < m_bufferFirst || index >= bufferEnd) {
    // Reads that move on to the next block (columns of a few blocks each, as
    // in the whole view of a short recording) take many blocks at once; a
    // read that jumps (the far edges of wide columns) takes its block only.
    const uint64_t blocks = (m_samples + kLength - 1) / kLength;
    m_bufferBlocks = index == bufferEnd ? std::min(kReadAhead, blocks - index) : 1;
    m_bufferFirst = index;
    m_buffer.resize(m_bufferBlocks * kLength);
    file.ReadFramesAt(start, m_buffer.data(), std::min(m_bufferBlocks * kLength, m_samples - start));
  }
  return {m_buffer.data() + (index - m_bufferFirst) * kLength, static_cast<size_t>(std::min(kLength, m_samples - start))};
}

Extremes CBlockExtremes::Find(CDSFile& file, uint64_t first, uint64_t last) {
  Extremes e{DBL_MAX, -DBL_MAX};
  last = std::min(last, m_samples);
  for (uint64_t i = first; i < last;) {
    const uint64_t index = i / kLength, start = index * kLength;
    const uint64_t end = std::min(start + kLength, last);
    if (i == start && end == start + kLength && index < m_blocks.size())
      Merge(e, m_blocks[index]);
    else
      Merge(e, FindExtremes(ReadBlock(file, index).subspan(i - start, end - i)));
    i = end;
  }
  return e;
}
