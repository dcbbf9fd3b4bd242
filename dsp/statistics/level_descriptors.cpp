/*
 * Reduces arrays of doubles to levels, regression lines, moments, deviations and quantiles. The
 * figures about a mean take two passes: the mean comes first, then pairwise sums of deviations
 * from it, which keeps the small parts of values lying far from zero. Quantiles select in a
 * caller's scratch copy, and NanLast gives selection and the qsort comparator the same order. The
 * one thing carried between calls is memory the caller owns, such as the reference that
 * CorrelateWithReference fills first and reads later.
 */
#include "dsp/statistics/level_descriptors.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/vec/pairwise_sum.h"

namespace {

// Divides by n, so n must be at least 1.
double Mean(const double* x, int n) { return vec::PairwiseSum(x, static_cast<size_t>(n)) / n; }

// Ascending with NaN after every number.
bool NanLast(double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); }

}  // namespace

// For x = 1..5 and y = 3, 5, 7, 9, 11 the means are 3 and 7, sxx = 10, syy = 40 and sxy = 20,
// hence slope 2, intercept 1 and r = 20 / sqrt(400) = 1.
SRegression LinearRegression(const double* x, const double* y, int n) {
  const double mx = Mean(x, n), my = Mean(y, n);
  const auto count = static_cast<size_t>(n);
  const double sxx = vec::PairwiseSum<double>(count, [x, mx](size_t i) { return (x[i] - mx) * (x[i] - mx); });
  const double syy = vec::PairwiseSum<double>(count, [y, my](size_t i) { return (y[i] - my) * (y[i] - my); });
  const double sxy = vec::PairwiseSum<double>(count, [x, y, mx, my](size_t i) { return (x[i] - mx) * (y[i] - my); });
  SRegression line;
  line.m_dSlope = sxy / sxx;
  line.m_dIntercept = my - line.m_dSlope * mx;
  line.m_dCorrelation = sxy / std::sqrt(sxx * syy);
  // The lambda reads slope and intercept through the reference to line, so both must be set before
  // this sum runs.
  const double residual = vec::PairwiseSum<double>(count, [x, y, &line](size_t i) {
    const double e = y[i] - (line.m_dSlope * x[i] + line.m_dIntercept);
    return e * e;
  });
  line.m_dResidual = std::sqrt(residual / n);
  return line;
}

void AmplitudesToDecibels(double* x, int n, double ref) {
  const double scale = 1.0 / ref;
  for (int i = 0; i < n; ++i) {
    const double v = 20.0 * std::log10(x[i] * scale);
    // Written as v > 0 so that NaN fails the test too and becomes 0, as does the minus infinity
    // from log10(0).
    x[i] = v > 0.0 ? v : 0.0;
  }
}

double BandLevelDecibels(const double* x, int n, double ref) {
  const double sum = vec::PairwiseSum<double>(static_cast<size_t>(n), [x](size_t i) { return x[i] * x[i]; });
  const double level = 20.0 * std::log10(std::sqrt(sum) / ref);
  return level > 0.0 ? level : 0.0;
}

double WeightedMean(const double* w, const double* x, int n, double weightSum) {
  return vec::PairwiseSum<double>(static_cast<size_t>(n), [w, x](size_t i) { return w[i] * x[i]; }) / weightSum;
}

// The caller supplies mean, normally from WeightedMean with the same weights; a mean of 0 divides
// by zero.
double RelativeSpread(const double* w, const double* x, int n, double mean, double weightSum) {
  const double sum = vec::PairwiseSum<double>(static_cast<size_t>(n), [w, x, mean](size_t i) {
    return w[i] * (x[i] - mean) * (x[i] - mean);
  });
  return std::sqrt(sum / weightSum) / mean;
}

SMoments SpectralMoments(const double* a, const double* f, int n, double weightSum) {
  const double s = 1.0 / weightSum;
  SMoments moments;
  // A weight sum of 1 makes WeightedMean return the bare sum, which s then scales like the higher
  // moments.
  moments.m_dCentroid = s * WeightedMean(a, f, n, 1.0);
  const double centroid = moments.m_dCentroid;
  const auto count = static_cast<size_t>(n);
  const double second = vec::PairwiseSum<double>(count, [a, f, centroid](size_t i) {
    const double d = f[i] - centroid;
    return a[i] * d * d;
  });
  const double third = vec::PairwiseSum<double>(count, [a, f, centroid](size_t i) {
    const double d = f[i] - centroid;
    return a[i] * d * d * d;
  });
  const double sd = std::sqrt(s * second);
  // When all the weight sits on one value sd is 0, and the skewness becomes 0 / 0, a NaN.
  moments.m_dSkewness = s * third / (sd * sd * sd);
  moments.m_dSpread = sd / moments.m_dCentroid;
  return moments;
}

// The reference must hold the same n values from the first call on; later calls only read it.
double CorrelateWithReference(const double* x, double* reference, int n, bool first) {
  if (first) {
    std::copy(x, x + n, reference);
    return 0.0;
  }
  return LinearRegression(x, reference, n).m_dCorrelation;
}

double StandardDeviation(const double* x, int n) {
  const double mean = Mean(x, n);
  const double sum =
      vec::PairwiseSum<double>(static_cast<size_t>(n), [x, mean](size_t i) { return (x[i] - mean) * (x[i] - mean); });
  return std::sqrt(sum / n);
}

double CentreDeviationSum(const double* x, int n, int h) {
  const int w = 2 * h + 1;
  double sum = 0.0;
  for (int i = 0; i < n - w; ++i) sum += x[i + h] - Mean(x + i, w);
  return sum;
}

int CompareDoubles(const void* a, const void* b) {
  const double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
  return NanLast(x, y) ? -1 : NanLast(y, x) ? 1 : 0;
}

double QuantileOfAscending(const double* s, int n, double fraction) {
  const double t = n * fraction;
  const double k = std::trunc(t);
  if (k < 0.0) return s[0];
  // Compared before i + 1 is used, so the interpolation below stays inside the array; with n = 1
  // every fraction from 0 up ends here.
  if (k >= n - 1) return s[n - 1];
  const int i = static_cast<int>(k);
  return s[i] + (s[i + 1] - s[i]) * (t - k);
}

double SortedQuantile(const double* x, int n, double fraction, std::vector<double>& scratch) {
  scratch.assign(x, x + n);
  const double t = n * fraction;
  const double k = std::trunc(t);
  const auto at = [&](int i) {
    // Puts the i-th value of the NaN-last order at i without sorting the rest.
    std::nth_element(scratch.begin(), scratch.begin() + i, scratch.end(), NanLast);
    return scratch[static_cast<size_t>(i)];
  };
  if (k < 0.0) return at(0);
  if (k >= n - 1) return at(n - 1);
  const int i = static_cast<int>(k);
  const double low = at(i);
  // After the selection every value past i follows it: the next is their least.
  const double high = *std::min_element(scratch.begin() + i + 1, scratch.end(), NanLast);
  return low + (high - low) * (t - k);
}

void SortedQuantiles(const double* x, int n, std::span<const double> fractions, double* results,
                     std::vector<double>& scratch) {
  for (size_t j = 0; j < fractions.size(); ++j) results[j] = SortedQuantile(x, n, fractions[j], scratch);
}

double SoftStep(double x, double a, double b, double c) {
  const double u = 2.0 * (x - a) / (b - a) - 1.0;
  // At x = b, u is 1 and atan undoes tan: c = 0.9 gives 0.5 (1 + 0.8) = 0.9. The fabs makes c and
  // 1 - c the same curve.
  return 0.5 * (1.0 + (2.0 / std::numbers::pi) * std::atan(u * std::fabs(std::tan((2.0 * c - 1.0) * std::numbers::pi / 2.0))));
}
