/*
 * Rewrites a buffer of power values in place, one branch per form; levelOffset matters to the
 * logarithmic branch alone.
 */
#include "atoms/spectral/spectrum_forms.h"

#include <algorithm>
#include <cmath>
#include <limits>

void ConvertPower(std::span<double> values, ESpectrumForm form, double levelOffset) {
  switch (form) {
    case ESpectrumForm::kPower:
      break;
    case ESpectrumForm::kLinear:
      for (double& v : values) v = std::sqrt(std::max(v, 0.0));
      break;
    case ESpectrumForm::kLogarithmic:
      // Raising the value before log10 keeps a power of 0 or below from giving minus infinity or
      // NaN.
      for (double& v : values) v = 10.0 * std::log10(std::max(v, std::numeric_limits<double>::min())) + levelOffset;
      break;
  }
}
