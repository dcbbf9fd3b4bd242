#pragma once

#include <cstdint>
#include <vector>

// The frequency scales band edges may be spaced on.
enum class EBandScale : int32_t { kLogarithmic, kLinear, kBark, kErb, kMel };

// n + 1 edges from low to high (Hz), equally spaced on the scale: each edge
// maps the step back to Hz, so a scale whose inverse is not exact (ERB)
// moves the ends slightly.
std::vector<double> BandEdgesOnScale(double low, double high, int32_t nBands, EBandScale scale);
