#include "shell/values/sample_conversion.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

// In place the buffer is reinterpreted from one element width to the other;
// memcpy keeps those accesses well defined. Widening runs backwards and
// narrowing forwards, so no element is overwritten before it has been read.

void ConvertFloatToDouble(float* samples, int n, double* destination) {
  if (destination) {
    for (int i = 0; i < n; ++i) destination[i] = samples[i];
    return;
  }
  auto* bytes = reinterpret_cast<unsigned char*>(samples);
  for (int i = n - 1; i >= 0; --i) {
    float value;
    std::memcpy(&value, bytes + i * sizeof(float), sizeof value);
    const double wide = value;
    std::memcpy(bytes + i * sizeof(double), &wide, sizeof wide);
  }
}

void ConvertDoubleToFloat(double* samples, int n, float* destination) {
  auto* bytes = reinterpret_cast<unsigned char*>(samples);
  for (int i = 0; i < n; ++i) {
    double value;
    std::memcpy(&value, bytes + i * sizeof(double), sizeof value);
    const float narrow = static_cast<float>(std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
    if (destination) {
      destination[i] = narrow;
    } else {
      std::memcpy(bytes + i * sizeof(float), &narrow, sizeof narrow);
    }
  }
}
