/*
 * Moves a Gaussian mixture between tables and flat arrays, and scores frames against it.
 * ModelFromTables fills an SMixtureModel, MixturePosteriors turns frames into the posterior of
 * each component and a total log-likelihood, and ModelToTables writes a model back. The arrays
 * hold component after component, and the covariance of component m takes d * d values from m * d
 * * d. The scratch arrays live in the caller's SPosteriorWork, so repeated calls can reuse their
 * memory.
 */
#include "atoms/analysis/mixture_model.h"

#include <cmath>

#include "dsp/statistics/gaussian_mixture.h"

void SMixtureModel::Resize(int components, int dimensions) {
  m_nComponents = components;
  m_nDimensions = dimensions;
  const size_t k = static_cast<size_t>(components), d = static_cast<size_t>(dimensions);
  m_weights.assign(k, 0.0);
  m_means.assign(k * d, 0.0);
  m_covariances.assign(k * d * d, 0.0);
}

bool TakeNumericTable(const AtomBase& atom, ItemShare<CShellTable>& table, const CShellData* pName) {
  return table.Take(atom, pName) && table->AreFieldsNumeric(0, 1);
}

// The shapes are checked before the model is touched, so a refusal leaves it unchanged. For k = 2
// and d = 3 the means are 2 x 3 and the covariances 6 x 3, one block of rows under the other.
// Columns of weights after the first are ignored.
bool ModelFromTables(const CTableMatrix& weights, const CTableMatrix& means, const CTableMatrix& covariances, int d,
                     SMixtureModel& model) {
  const int k = means.Rows();
  if (means.Columns() != d || covariances.Rows() != k * d || covariances.Columns() != d || weights.Rows() != k ||
      weights.Columns() < 1)
    return false;
  model.Resize(k, d);
  for (int m = 0; m < k; ++m) {
    model.m_weights[static_cast<size_t>(m)] = weights.At(m, 0);
    for (int a = 0; a < d; ++a) {
      model.m_means[static_cast<size_t>(m) * d + a] = means.At(m, a);
      // Table row a, column b goes to offset b * d + a of the block. For m = 1, d = 2, a = 0, b =
      // 1, row 2 and column 1 go to index 6.
      for (int b = 0; b < d; ++b)
        model.m_covariances[(static_cast<size_t>(m) * d + b) * d + a] = covariances.At(m * d + a, b);
    }
  }
  return true;
}

void ModelToTables(const SMixtureModel& model, CTableMatrix& weights, CTableMatrix& means, CTableMatrix& covariances) {
  const int k = model.m_nComponents, d = model.m_nDimensions;
  weights.Resize(k, 1);
  means.Resize(k, d);
  covariances.Resize(k * d, d);
  for (int m = 0; m < k; ++m) {
    weights.At(m, 0) = model.m_weights[static_cast<size_t>(m)];
    for (int a = 0; a < d; ++a) {
      means.At(m, a) = model.m_means[static_cast<size_t>(m) * d + a];
      // The same index as in ModelFromTables, so a covariance comes back in its place even if it
      // is not symmetric.
      for (int b = 0; b < d; ++b)
        covariances.At(m * d + a, b) = model.m_covariances[(static_cast<size_t>(m) * d + b) * d + a];
    }
  }
}

namespace {

// Takes only the diagonal of each covariance; the other elements have no effect.
bool DiagonalLogDensities(const double* const* columns, int n, const SMixtureModel& model, SPosteriorWork& work,
                          double* out) {
  const int k = model.m_nComponents, d = model.m_nDimensions;
  SDiagonalMixture& diagonal = work.m_diagonal;
  diagonal.m_nComponents = k;
  diagonal.m_nDimensions = d;
  diagonal.m_means = model.m_means;
  diagonal.m_weights = model.m_weights;
  diagonal.m_variances.resize(static_cast<size_t>(k) * d);
  work.m_inverseVariances.resize(diagonal.m_variances.size());
  work.m_constants.resize(static_cast<size_t>(k));
  for (int m = 0; m < k; ++m)
    for (int c = 0; c < d; ++c) {
      const size_t at = static_cast<size_t>(m) * d + c;
      diagonal.m_variances[at] = model.m_covariances[(static_cast<size_t>(m) * d + c) * d + c];
      work.m_inverseVariances[at] = 1.0 / diagonal.m_variances[at];
    }
  // A refusal here returns before the inverse variances are used.
  if (!MixtureLogConstants(diagonal, work.m_constants.data())) return false;
  MixtureLogDensities(columns, n, d, k, diagonal.m_means.data(), work.m_inverseVariances.data(),
                      work.m_constants.data(), out);
  return true;
}

}  // namespace

// The frames must have at least d columns, which is not checked here. When the result is false,
// posteriors and logLikelihood may hold partial values.
bool MixturePosteriors(const CTableMatrix& frames, const SMixtureModel& model, bool diagonal, EPosteriorRows empty,
                       CTableMatrix& posteriors, SPosteriorWork& work, double& logLikelihood) {
  const int n = frames.Rows(), d = model.m_nDimensions, k = model.m_nComponents;
  logLikelihood = 0.0;
  posteriors.Resize(n, k);
  if (n == 0 || k == 0) return true;
  work.m_columns.resize(static_cast<size_t>(d));
  for (int c = 0; c < d; ++c) work.m_columns[static_cast<size_t>(c)] = frames.Column(c);
  // The k columns are used as one block: frame i of component m is out[m * n + i].
  double* out = posteriors.Column(0);
  const bool bDensities =
      diagonal ? DiagonalLogDensities(work.m_columns.data(), n, model, work, out)
               : FullMixtureLogDensities(work.m_columns.data(), n, d, k, model.m_weights.data(), model.m_means.data(),
                                         model.m_covariances.data(), out);
  if (!bDensities) return false;
  for (int i = 0; i < n * k; ++i)
    if (std::isnan(out[i])) return false;
  // Four stretches of n values: the log sums, two passed to LogNormalise as work space, and the
  // explained flags.
  work.m_rows.resize(4 * static_cast<size_t>(n));
  double* logSums = work.m_rows.data();
  double* explained = work.m_rows.data() + 3 * static_cast<size_t>(n);
  // The flags are taken before LogNormalise replaces the log densities in out.
  for (int i = 0; i < n; ++i) {
    explained[i] = 0.0;
    for (int m = 0; m < k; ++m)
      if (out[static_cast<size_t>(m) * n + i] > -INFINITY) explained[i] = 1.0;
  }
  LogNormalise(out, k, n, n, logSums, work.m_rows.data() + n);
  for (int i = 0; i < n; ++i) {
    if (explained[i] == 0.0) {
      // Every density of this frame is 0 (all components of weight 0).
      if (empty == EPosteriorRows::kFailOnEmpty) return false;
      for (int m = 0; m < k; ++m) posteriors.At(i, m) = 0.0;
      // One such frame fixes the total at minus infinity, since the finite sums added later cannot
      // change it.
      logLikelihood = -INFINITY;
    } else if (std::isfinite(logSums[i])) {
      logLikelihood += logSums[i];
    } else {
      return false;
    }
  }
  return true;
}
