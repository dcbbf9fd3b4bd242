/*
 * Looks up shaft angles and resamples signals over angle in one forward sweep, which relies on
 * angles that never decrease.
 */
#include "dsp/kit/angle_resampling.h"

#include <algorithm>

double AngleAt(const double* angle, int n, double s) {
  if (n < 1) return 0.0;
  if (n < 2) return angle[0];
  if (s < 0.0) return angle[0] + (angle[1] - angle[0]) * s;
  if (s >= n) return angle[n - 1] + (angle[n - 1] - angle[n - 2]) * (s - n + 1);
  // Inside the array a fraction is cut off, so 2.7 reads angle[2].
  return angle[static_cast<int>(s)];
}

void ResampleByAngle(const double* angle, const double* x, int n, double theta, double step, double* block, int L) {
  int j = 0;
  for (; j < L && (n < 1 || theta < angle[0]); ++j, theta += step) block[j] = 0.0;
  if (j < L && n >= 2) {
    // The search starts at the second angle, so i is at least 1 and i - 1 stays valid below.
    int i = static_cast<int>(std::lower_bound(angle + 1, angle + n, theta) - angle);
    for (; j < L && i < n; ++i) {
      for (; j < L && theta <= angle[i]; ++j, theta += step) {
        const double span = angle[i] - angle[i - 1];
        // A flat start (equal first angles) takes the sample itself.
        block[j] = span > 0.0 ? ((angle[i] - theta) * x[i - 1] + (theta - angle[i - 1]) * x[i]) / span : x[i];
      }
    }
  }
  for (; j < L; ++j) block[j] = 0.0;
}
