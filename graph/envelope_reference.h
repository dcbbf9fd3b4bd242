#pragma once

// For tests: the envelope a waveform's columns must show, computed straight
// from the samples, apart from the set's own reduction.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "graph/block_extremes.h"

namespace envelope_reference {

// The extremes of each run of `length` samples (the last run may be shorter);
// with length 1, the samples as units of their own.
inline std::vector<Extremes> Blocks(std::span<const double> samples, size_t length) {
  std::vector<Extremes> blocks;
  for (size_t i = 0; i < samples.size(); i += length)
    blocks.push_back(FindExtremes(samples.subspan(i, std::min(length, samples.size() - i))));
  return blocks;
}

// The extremes of each of `columns` columns over the units (samples or
// blocks), cut as the set cuts them: column k (from 1) ends at unit
// (k - 0.5) x units / columns, rounded; the first column covers half a
// column's units.
inline std::vector<Extremes> Columns(std::span<const Extremes> units, uint32_t columns) {
  std::vector<Extremes> result;
  size_t from = 0;
  for (uint32_t k = 1; k <= columns; ++k) {
    const auto to = static_cast<size_t>(std::floor((k - 0.5) * double(units.size()) / columns + 0.5));
    Extremes e{DBL_MAX, -DBL_MAX};
    for (size_t i = from; i < to; ++i) e = {std::min(e.min, units[i].min), std::max(e.max, units[i].max)};
    result.push_back(e);
    from = to;
  }
  return result;
}

}  // namespace envelope_reference
