/*
 * Spaces band edges evenly on a chosen scale: both limits are mapped onto it, the distance is cut
 * into equal steps, and each step is mapped back to Hz. ToScale and FromScale must stay inverse
 * pairs, so a new scale needs a case in both.
 */
#include "dsp/scales/band_edges.h"

#include <cmath>

#include "dsp/numeric/bark_scale.h"
#include "dsp/scales/frequency_scales.h"

namespace {

double ToScale(double f, EBandScale scale) {
  switch (scale) {
    case EBandScale::kLinear: return f;
    case EBandScale::kBark: return HzToBark(f);
    case EBandScale::kErb: return Hz2ERB(f);
    case EBandScale::kMel: return Hz2Mel(f);
    // kLogarithmic lands here and needs f above 0, since log(0) is minus infinity.
    default: return std::log(f);
  }
}

double FromScale(double v, EBandScale scale) {
  switch (scale) {
    case EBandScale::kLinear: return v;
    case EBandScale::kBark: return BarkToHz(v);
    case EBandScale::kErb: return ERB2Hz(v);
    case EBandScale::kMel: return Mel2Hz(v);
    default: return std::exp(v);
  }
}

}  // namespace

std::vector<double> BandEdgesOnScale(double low, double high, int32_t nBands, EBandScale scale) {
  const double lo = ToScale(low, scale), hi = ToScale(high, scale);
  // A count of 0 or less gives no edges, so the loop never divides by 0.
  std::vector<double> edges(static_cast<size_t>(nBands > 0 ? nBands + 1 : 0));
  for (size_t i = 0; i < edges.size(); ++i) edges[i] = FromScale(lo + static_cast<double>(i) * (hi - lo) / nBands, scale);
  return edges;
}
