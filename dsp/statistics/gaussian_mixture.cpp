/*
 * Scores observations under Gaussian mixtures and re-estimates the mixtures from the scores. For
 * diagonal covariances, MixtureExpectation takes constants from MixtureLogConstants, feeds them to
 * MixtureLogDensities and has LogNormalise turn the log densities into responsibilities.
 * MixtureMaximisation then uses those responsibilities to overwrite the mixture, so a training
 * step runs the expectation first. The full-covariance functions work on plain arrays instead and
 * rely on the covariance helpers for determinants, inverses and regularisation. Per-component
 * results share one layout, with component k starting at k * n.
 */
#include "dsp/statistics/gaussian_mixture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "dsp/numeric/vector_math.h"
#include "dsp/statistics/covariance_regularisation.h"
#include "dsp/vec/statistics.h"
#include "platform/sync/thread_owned.h"

namespace {

// Observations per block: the block of every dimension and one row of
// results stay in the first two cache levels.
constexpr int kBlock = 256;

// The kernels' scratch vectors are kept per thread (platform::ThreadOwned), so that a
// caller training or scoring step after step allocates nothing once they
// have grown.

}  // namespace

bool MixtureLogConstants(const SDiagonalMixture& mixture, double* logWeights) {
  const int d = mixture.m_nDimensions;
  const double base = d * std::log(2.0 * std::numbers::pi);
  for (int k = 0; k < mixture.m_nComponents; ++k) {
    double logs = 0.0;
    for (int c = 0; c < d; ++c) {
      const double v = mixture.m_variances[static_cast<size_t>(k) * d + c];
      // Checked before the logarithm. Components before the failing one have already been written.
      // A NaN passes this test and shows up later as a log-likelihood that is not finite.
      if (v <= 0.0) return false;
      logs += std::log(v);
    }
    // A weight of 0 gives minus infinity here, which becomes a share of 0 as long as another
    // component has a finite log density.
    logWeights[k] = std::log(mixture.m_weights[k]) - 0.5 * (base + logs);
  }
  return true;
}

void MixtureLogDensities(const double* const* columns, int n, int d, int count, const double* means,
                         const double* inverseVariances, const double* constants, double* out) {
  for (int start = 0; start < n; start += kBlock) {
    const int length = std::min(kBlock, n - start);
    for (int k = 0; k < count; ++k) {
      // Rows are n apart although only one block is filled at a time. The row first gathers the
      // weighted squared distance and is turned into a log density at the end: a distance of 2
      // with inverse variance 1 gathers 4 and yields the constant less 2.
      double* row = out + static_cast<size_t>(k) * n + start;
      std::fill(row, row + length, 0.0);
      for (int c = 0; c < d; ++c) {
        const double* x = columns[c] + start;
        const double m = means[static_cast<size_t>(k) * d + c], w = inverseVariances[static_cast<size_t>(k) * d + c];
        for (int i = 0; i < length; ++i) {
          const double t = x[i] - m;
          row[i] += t * t * w;
        }
      }
      const double constant = constants[k];
      for (int i = 0; i < length; ++i) row[i] = constant - 0.5 * row[i];
    }
  }
}

void LogNormalise(double* values, int count, int n, int stride, double* logSums, double* work) {
  // The first n doubles of work hold the largest value per observation, the next n the reciprocals
  // of the sums.
  double* top = work;
  double* inverse = work + n;
  std::copy(values, values + n, top);
  for (int k = 1; k < count; ++k) {
    const double* row = values + static_cast<size_t>(k) * stride;
    for (int i = 0; i < n; ++i) top[i] = row[i] > top[i] ? row[i] : top[i];
  }
  std::fill(logSums, logSums + n, 0.0);
  for (int k = 0; k < count; ++k) {
    double* row = values + static_cast<size_t>(k) * stride;
    // After this the largest exponent is 0, so for finite input the sum lies between 1 and count.
    // Values -1000 and -1001 become 0 and -1, sum to about 1.368, and give shares 0.731 and 0.269
    // with a log-sum of about -999.687.
    for (int i = 0; i < n; ++i) row[i] -= top[i];
    VectorExp(row, row, n);
    for (int i = 0; i < n; ++i) logSums[i] += row[i];
  }
  // Must come before VectorLog overwrites logSums, since the shares need the plain sums. If an
  // observation is minus infinity under each component, the subtraction above has made NaN, which
  // carries through to its log-sum.
  for (int i = 0; i < n; ++i) inverse[i] = 1.0 / logSums[i];
  for (int k = 0; k < count; ++k) {
    double* row = values + static_cast<size_t>(k) * stride;
    for (int i = 0; i < n; ++i) row[i] *= inverse[i];
  }
  VectorLog(logSums, logSums, n);
  // Adds back the largest value taken out before the exponentials.
  for (int i = 0; i < n; ++i) logSums[i] += top[i];
}

EExpectation MixtureExpectation(const double* const* columns, int n, const SDiagonalMixture& mixture, double floor,
                                double* responsibilities, double* work, double& logLikelihood) {
  const int count = mixture.m_nComponents, d = mixture.m_nDimensions;
  struct SScratch {
    std::vector<double> constants, inverse;
  };
  thread_local SScratch* t_pScratch = nullptr;
  auto& [constants, inverse] = platform::ThreadOwned(t_pScratch);
  constants.assign(static_cast<size_t>(count), 0.0);
  inverse.assign(mixture.m_variances.size(), 0.0);
  // The constants use the variances as they stand; the floor below applies only to the inverses.
  if (!MixtureLogConstants(mixture, constants.data())) return EExpectation::kVarianceNotPositive;
  for (size_t j = 0; j < inverse.size(); ++j) {
    const double v = mixture.m_variances[j];
    // With a floor of 0.001, a variance of 0.0001 gives an inverse of 1000 rather than 10000.
    inverse[j] = std::fabs(v) > floor ? 1.0 / v : std::copysign(1.0 / floor, v);
  }
  MixtureLogDensities(columns, n, d, count, mixture.m_means.data(), inverse.data(), constants.data(),
                      responsibilities);
  // LogNormalise needs two doubles per observation and is never handed more than kBlock of them,
  // so the stack suffices.
  double scratch[2 * kBlock];
  for (int start = 0; start < n; start += kBlock) {
    // The stride stays n, the full row length, while only the block's observations are normalised.
    // work collects one log-sum per observation, and their total is the log-likelihood.
    LogNormalise(responsibilities + start, count, std::min(kBlock, n - start), n, work + start, scratch);
  }
  logLikelihood = 0.0;
  vec::Sum<double>(std::span<const double>(work, n), logLikelihood);
  return std::isfinite(logLikelihood) ? EExpectation::kDone : EExpectation::kNotFinite;
}

bool MixtureMaximisation(const double* const* columns, const double* const* squares, int n, SDiagonalMixture& mixture,
                         double floor, const double* responsibilities) {
  const int count = mixture.m_nComponents, d = mixture.m_nDimensions;
  struct SScratch {
    std::vector<double> shares, sums, squareSums;
  };
  thread_local SScratch* t_pScratch = nullptr;
  auto& [shares, sums, squareSums] = platform::ThreadOwned(t_pScratch);
  shares.assign(static_cast<size_t>(count), 0.0);
  sums.assign(static_cast<size_t>(count) * d, 0.0);
  squareSums.assign(sums.size(), 0.0);
  double total = 0.0;
  for (int k = 0; k < count; ++k) {
    vec::Sum<double>(std::span<const double>(responsibilities + static_cast<size_t>(k) * n, n), shares[k]);
    // For normalised responsibilities the total is n up to rounding, so dividing by it makes the
    // weights sum to 1.
    total += shares[k];
  }
  for (int start = 0; start < n; start += kBlock) {
    const size_t length = static_cast<size_t>(std::min(kBlock, n - start));
    for (int k = 0; k < count; ++k) {
      const std::span<const double> r(responsibilities + static_cast<size_t>(k) * n + start, length);
      for (int c = 0; c < d; ++c) {
        double sum = 0.0, square = 0.0;
        vec::Dot<double>(r, std::span<const double>(columns[c] + start, length), sum);
        vec::Dot<double>(r, std::span<const double>(squares[c] + start, length), square);
        // Each block adds its partial sums, so these must start at zero on each call; the assign
        // calls above see to that.
        sums[static_cast<size_t>(k) * d + c] += sum;
        squareSums[static_cast<size_t>(k) * d + c] += square;
      }
    }
  }
  // A component without a share fails the step, but only after every other
  // one is recomputed: the caller keeps the estimates of a failed step.
  bool bShares = true;
  for (int k = 0; k < count; ++k) {
    mixture.m_weights[k] = shares[k] / total;
    // Skipping here avoids dividing by 0 and leaves the old means and variances in place.
    if (shares[k] == 0.0) {
      bShares = false;
      continue;
    }
    for (int c = 0; c < d; ++c) {
      const size_t at = static_cast<size_t>(k) * d + c;
      const double mean = sums[at] / shares[k];
      // Mean of squares less squared mean. Values 1 and 3 with responsibility 1 each give share 2,
      // sums 4 and 10, mean 2 and variance 5 - 4 = 1. For nearly equal values rounding can push
      // this below zero, which the floor catches.
      const double variance = squareSums[at] / shares[k] - mean * mean;
      mixture.m_means[at] = mean;
      mixture.m_variances[at] = variance < floor ? floor : variance;
    }
  }
  return bShares;
}

bool FullMixtureLogDensities(const double* const* columns, int n, int d, int count, const double* weights,
                             const double* means, const double* covariances, double* out) {
  const size_t cells = static_cast<size_t>(d) * d;
  struct SScratch {
    std::vector<double> inverse, centred;
  };
  thread_local SScratch* t_pScratch = nullptr;
  auto& [inverse, centred] = platform::ThreadOwned(t_pScratch);
  inverse.assign(cells, 0.0);
  centred.assign(static_cast<size_t>(d) * kBlock, 0.0);
  const double base = d * std::log(2.0 * std::numbers::pi);
  for (int k = 0; k < count; ++k) {
    const double* covariance = covariances + k * cells;
    const double determinant = std::fabs(SquareDeterminant(covariance, d));
    // Tested before the logarithm below, which would otherwise be minus infinity.
    if (determinant == 0.0) return false;
    std::copy(covariance, covariance + cells, inverse.begin());
    // Can still fail after a determinant other than 0: the 2 x 2 inverse also refuses one lost in
    // rounding.
    if (!InvertSquare(inverse.data(), d)) return false;
    const double constant = std::log(weights[k]) - 0.5 * (base + std::log(determinant));
    const double* mean = means + static_cast<size_t>(k) * d;
    for (int start = 0; start < n; start += kBlock) {
      const int length = std::min(kBlock, n - start);
      for (int c = 0; c < d; ++c) {
        // Columns of the scratch are kBlock apart even when the last block is shorter.
        double* t = centred.data() + static_cast<size_t>(c) * kBlock;
        for (int i = 0; i < length; ++i) t[i] = columns[c][start + i] - mean[c];
      }
      double* row = out + static_cast<size_t>(k) * n + start;
      std::fill(row, row + length, 0.0);
      // Sums over all pairs (a, b), so off-diagonal terms enter twice, once from each half. A
      // difference of (1, 2) with inverse {2, 0.5, 0.5, 1} gives 2 + 1 + 1 + 4 = 8.
      for (int b = 0; b < d; ++b) {
        const double* tb = centred.data() + static_cast<size_t>(b) * kBlock;
        for (int a = 0; a < d; ++a) {
          const double* ta = centred.data() + static_cast<size_t>(a) * kBlock;
          const double w = inverse[static_cast<size_t>(b) * d + a];
          for (int i = 0; i < length; ++i) row[i] += ta[i] * w * tb[i];
        }
      }
      for (int i = 0; i < length; ++i) row[i] = constant - 0.5 * row[i];
    }
  }
  return true;
}

bool MixtureFullCovariance(const double* const* columns, int n, int d, const double* responsibilities,
                           const double* mean, double floor, double* covariance) {
  double share = 0.0;
  vec::Sum<double>(std::span<const double>(responsibilities, static_cast<size_t>(n)), share);
  thread_local std::vector<double>* t_pWeighted = nullptr;
  auto& weighted = platform::ThreadOwned(t_pWeighted);
  weighted.resize(static_cast<size_t>(n));
  for (int b = 0; b < d; ++b) {
    // Weighted once per b and reused for each a from b on, so the inner loop is a plain dot
    // product.
    for (int i = 0; i < n; ++i) weighted[static_cast<size_t>(i)] = responsibilities[i] * columns[b][i];
    for (int a = b; a < d; ++a) {
      double moment = 0.0;
      vec::Dot<double>(std::span<const double>(weighted), std::span<const double>(columns[a], static_cast<size_t>(n)),
                       moment);
      // Subtracting the means' product is valid only if mean was formed with these same
      // responsibilities. A share of 0 makes this 0 / 0, so the NaN test below rejects it, with
      // covariance possibly partly written.
      double value = moment / share - mean[a] * mean[b];
      if (std::isnan(value)) return false;
      if (a == b && value < floor) value = floor;
      // One value goes to both halves, which makes the matrix exactly symmetric.
      covariance[static_cast<size_t>(b) * d + a] = covariance[static_cast<size_t>(a) * d + b] = value;
    }
  }
  // With true, a determinant that overflows to +infinity is accepted at the start, while one that
  // is not finite after a pass makes this function fail.
  return RegulariseCovariance(covariance, d, true);
}
