#include "dsp/statistics/gaussian_mixture.h"

#include <cmath>
#include <numbers>
#include <span>

#include "dsp/numeric/vector_math.h"
#include "dsp/vec/statistics.h"

bool MixtureLogConstants(const SDiagonalMixture& mixture, double* logWeights) {
  const int d = mixture.m_nDimensions;
  const double base = d * std::log(2.0 * std::numbers::pi);
  for (int k = 0; k < mixture.m_nComponents; ++k) {
    double logs = 0.0;
    for (int c = 0; c < d; ++c) {
      const double v = mixture.m_variances[static_cast<size_t>(k) * d + c];
      if (v <= 0.0) return false;
      logs += std::log(v);
    }
    logWeights[k] = std::log(mixture.m_weights[k]) - 0.5 * (base + logs);
  }
  return true;
}

void LogGaussian(const double* const* columns, int n, int d, const double* mean, const double* inverseVariance,
                 double constant, double* out) {
  for (int i = 0; i < n; ++i) out[i] = 0.0;
  for (int c = 0; c < d; ++c) {
    const double* x = columns[c];
    const double m = mean[c], w = inverseVariance[c];
    for (int i = 0; i < n; ++i) {
      const double t = x[i] - m;
      out[i] += t * t * w;
    }
  }
  for (int i = 0; i < n; ++i) out[i] = constant - 0.5 * out[i];
}

void LogNormalise(double* values, int count, int n, double* logSums, double* work) {
  double* top = work;
  for (int i = 0; i < n; ++i) top[i] = values[i];
  for (int k = 1; k < count; ++k) {
    const double* row = values + static_cast<size_t>(k) * n;
    for (int i = 0; i < n; ++i) top[i] = row[i] > top[i] ? row[i] : top[i];
  }
  for (int i = 0; i < n; ++i) logSums[i] = 0.0;
  for (int k = 0; k < count; ++k) {
    double* row = values + static_cast<size_t>(k) * n;
    for (int i = 0; i < n; ++i) row[i] -= top[i];
    VectorExp(row, row, n);
    for (int i = 0; i < n; ++i) logSums[i] += row[i];
  }
  double* inverse = work + n;
  for (int i = 0; i < n; ++i) inverse[i] = 1.0 / logSums[i];
  for (int k = 0; k < count; ++k) {
    double* row = values + static_cast<size_t>(k) * n;
    for (int i = 0; i < n; ++i) row[i] *= inverse[i];
  }
  VectorLog(logSums, logSums, n);
  for (int i = 0; i < n; ++i) logSums[i] += top[i];
}

EExpectation MixtureExpectation(const double* const* columns, int n, const SDiagonalMixture& mixture, double floor,
                                double* responsibilities, double* work, double& logLikelihood) {
  const int count = mixture.m_nComponents, d = mixture.m_nDimensions;
  std::vector<double> constants(count), inverse(mixture.m_variances.size());
  if (!MixtureLogConstants(mixture, constants.data())) return EExpectation::kVarianceNotPositive;
  for (size_t j = 0; j < inverse.size(); ++j) {
    const double v = mixture.m_variances[j];
    inverse[j] = std::fabs(v) > floor ? 1.0 / v : std::copysign(1.0 / floor, v);
  }
  for (int k = 0; k < count; ++k) {
    const size_t at = static_cast<size_t>(k) * d;
    LogGaussian(columns, n, d, &mixture.m_means[at], &inverse[at], constants[k],
                responsibilities + static_cast<size_t>(k) * n);
  }
  double* logSums = work + 2 * static_cast<size_t>(n);
  LogNormalise(responsibilities, count, n, logSums, work);
  logLikelihood = 0.0;
  vec::Sum<double>(std::span<const double>(logSums, n), logLikelihood);
  return std::isfinite(logLikelihood) ? EExpectation::kDone : EExpectation::kNotFinite;
}

bool MixtureMaximisation(const double* const* columns, const double* const* squares, int n, SDiagonalMixture& mixture,
                         double floor, double* responsibilities) {
  const int count = mixture.m_nComponents, d = mixture.m_nDimensions;
  std::vector<double> shares(count);
  double total = 0.0;
  for (int k = 0; k < count; ++k) {
    vec::Sum<double>(std::span<const double>(responsibilities + static_cast<size_t>(k) * n, n), shares[k]);
    total += shares[k];
  }
  for (int k = 0; k < count; ++k) mixture.m_weights[k] = shares[k] / total;
  for (int k = 0; k < count; ++k) {
    if (shares[k] == 0.0) return false;
    double* r = responsibilities + static_cast<size_t>(k) * n;
    const double scale = 1.0 / shares[k];
    for (int i = 0; i < n; ++i) r[i] *= scale;
    const std::span<const double> weights(r, n);
    for (int c = 0; c < d; ++c) {
      double mean = 0.0, square = 0.0;
      vec::Dot<double>(weights, std::span<const double>(columns[c], n), mean);
      vec::Dot<double>(weights, std::span<const double>(squares[c], n), square);
      const size_t at = static_cast<size_t>(k) * d + c;
      mixture.m_means[at] = mean;
      const double variance = square - mean * mean;
      mixture.m_variances[at] = variance < floor ? floor : variance;
    }
  }
  return true;
}
