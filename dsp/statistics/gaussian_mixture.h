#pragma once

// Mixtures of Gaussians with diagonal covariances: log densities, the
// expectation and maximisation steps of their training, all in the log
// domain. Observations are held by dimension: columns[c][i] is dimension c of
// observation i, so that every inner loop runs over observations. The loops
// go through the observations in blocks that stay in the cache while every
// component visits them.

#include <vector>

struct SDiagonalMixture {
  int m_nComponents = 0;
  int m_nDimensions = 0;
  std::vector<double> m_means;      // component k at k * dimensions
  std::vector<double> m_variances;  // laid out as the means
  std::vector<double> m_weights;    // one per component
};

// logWeights[k] := ln weight_k - (d ln(2 pi) + sum of ln variance_kc) / 2,
// the constant of component k's log density. False (nothing useful written)
// when a variance is zero or negative.
bool MixtureLogConstants(const SDiagonalMixture& mixture, double* logWeights);

// out[k * n + i] := constants[k] - (sum over c of (x_ic - mean_kc)^2
// inverseVariance_kc) / 2 for every component k and observation i; means and
// inverse variances laid out as in SDiagonalMixture.
void MixtureLogDensities(const double* const* columns, int n, int d, int count, const double* means,
                         const double* inverseVariances, const double* constants, double* out);

// values holds count rows of n log values, row k at k * stride. logSums[i]
// receives ln(sum over k of e^value(k, i)), computed around the largest value
// so that nothing underflows; values become e^(value(k, i) - logSums[i]), the
// shares of each row. work: 2 n doubles.
void LogNormalise(double* values, int count, int n, int stride, double* logSums, double* work);

enum class EExpectation { kDone, kVarianceNotPositive, kNotFinite };

// The expectation step: responsibilities (K rows of n, row k at k * n) of
// each component for each observation, and the log-likelihood of the data.
// Inverse variances are taken as 1 / max(|v|, floor) with the sign of v.
// Unless kDone, the responsibilities are of no use. work: n doubles.
EExpectation MixtureExpectation(const double* const* columns, int n, const SDiagonalMixture& mixture, double floor,
                                double* responsibilities, double* work, double& logLikelihood);

// The maximisation step from the responsibilities: weights from their sums,
// means and variances from the responsibility-weighted moments (squares holds
// the squared observations, laid out as columns), variances held at least at
// the floor. False when a component has no share at all; its weight is then
// 0, its means and variances stay, and the other components are recomputed.
bool MixtureMaximisation(const double* const* columns, const double* const* squares, int n, SDiagonalMixture& mixture,
                         double floor, const double* responsibilities);

// Full covariances: covariances holds count d x d matrices, matrix k at
// k * d * d, each column after column. out[k * n + i] := ln weight_k -
// (d ln(2 pi) + ln |det C_k|) / 2 - (x_i - mean_k)' C_k^-1 (x_i - mean_k) / 2,
// the determinant from the LU decomposition and the quadratic form through
// the inverse. False when a determinant is 0 or a matrix cannot be inverted
// (rows of out from that component on are of no use).
bool FullMixtureLogDensities(const double* const* columns, int n, int d, int count, const double* weights,
                             const double* means, const double* covariances, double* out);

// The full covariance of one component from its responsibilities (n values)
// and its mean: the responsibility-weighted second moments less the mean's
// outer product, the diagonal held at least at the floor (off-diagonal
// covariances may be negative), then regularised when nearly singular.
// False when an element is not a number or regularisation fails.
bool MixtureFullCovariance(const double* const* columns, int n, int d, const double* responsibilities,
                           const double* mean, double floor, double* covariance);
