/*
 * Scales a block in place by one of five weight shapes, computed afresh for each sample in one
 * pass. Unsupported inputs return before the first write. The cosine shapes share one phase,
 * Kaiser uses the Bessel series and the triangle its own helper.
 */
#include "dsp/kit/window_weighting.h"

#include <cmath>

#include "dsp/numeric/bessel_i0.h"

namespace {

constexpr double kKaiserBeta = 5.65326;

// For n = 4 the weights are 0.25, 0.75, 1, 0.5: an even block peaks at n / 2 and is not symmetric.
double Triangle(int n, int i) {
  if (n % 2 == 0) return i < n / 2 ? (2.0 * i + 1.0) / n : 2.0 * (n - i) / n;
  const int m = (n + 1) / 2;
  return i < m ? (2.0 * i + 1.0) / (n + 1) : 2.0 * (n - i) / (n + 1);
}

}  // namespace

void ComputeWindow(int n, double* samples, int type) {
  if (n < 1 || type < 1 || type > 5) return;
  if (n == 1 && type != 5) return;
  if (type == 2 && n < 3) return;
  const double pi = std::atan2(0.0, -1.0);
  const double i0Beta = type == 4 ? BesselI0Converged(kKaiserBeta) : 1.0;
  const double step = n > 1 ? 2.0 * pi / (n - 1) : 0.0;
  const int h = n / 2;
  for (int i = 0; i < n; ++i) {
    const double phase = step * i;
    double w = 1.0;
    switch (type) {
      case 1:
        w = 1.0 - std::cos(phase);
        break;
      case 2:
        w = 0.54 - 0.46 * std::cos(phase);
        break;
      case 3:
        w = 0.35875 - 0.48829 * std::cos(phase) + 0.14128 * std::cos(2.0 * phase) - 0.01168 * std::cos(3.0 * phase);
        break;
      case 4: {
        // An even block has no mirrored end: for n = 4, offsets run -2 to 1.
        const double offset = i - h;
        const double radicand = 1.0 - offset * offset / (static_cast<double>(h) * h);
        w = BesselI0Converged(kKaiserBeta * std::sqrt(radicand < 0.0 ? 0.0 : radicand)) / i0Beta;
        break;
      }
      default:
        w = Triangle(n, i);
        break;
    }
    samples[i] *= w;
  }
}
