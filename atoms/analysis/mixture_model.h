#pragma once

// What the mixture atoms (EM, GMMDENS) share: a model of K components in d
// dimensions as the kernels hold it, its exchange with the model tables, and
// the posterior step over frames held by dimension.

#include <vector>

#include "dsp/statistics/gaussian_mixture.h"
#include "spu/item_share.h"
#include "spu/table_matrix.h"

class KitAtom;

struct SMixtureModel {
  int m_nComponents = 0;
  int m_nDimensions = 0;
  std::vector<double> m_weights;      // one per component
  std::vector<double> m_means;        // component k at k * d
  std::vector<double> m_covariances;  // d x d per component, at k * d * d, column after column

  void Resize(int components, int dimensions);
};

// Takes a share of the TABLE item the value names; false unless it exists
// and its first field is numeric.
bool TakeNumericTable(const AtomBase& atom, ItemShare<CShellTable>& table, const CShellData* pName);

// The model from a weight, a mean and a full-layout covariance table
// (K rows, K rows of d fields, K d rows of d fields); false when their sizes
// do not agree with each other and with d.
bool ModelFromTables(const CTableMatrix& weights, const CTableMatrix& means, const CTableMatrix& covariances, int d,
                     SMixtureModel& model);

// The model into the three tables' matrices, in the same layouts.
void ModelToTables(const SMixtureModel& model, CTableMatrix& weights, CTableMatrix& means, CTableMatrix& covariances);

enum class EPosteriorRows {
  kFailOnEmpty,  // a frame that no component explains fails the step
  kZeroOnEmpty,  // its posteriors become 0 and the log-likelihood -inf
};

// What the posterior step works in beside its inputs, kept from step to
// step so that a steady step allocates nothing.
struct SPosteriorWork {
  std::vector<const double*> m_columns;
  SDiagonalMixture m_diagonal;
  std::vector<double> m_inverseVariances, m_constants, m_rows;
};

// Posteriors of every component for every frame (frames: N columns values
// per dimension; posteriors N x K, column k for component k) and the
// log-likelihood, in the log domain so that frames far from every component
// keep their shares. Diagonal uses only the covariances' diagonals. False
// when a variance is not positive, a determinant is 0 or a value is not a
// number.
bool MixturePosteriors(const CTableMatrix& frames, const SMixtureModel& model, bool diagonal, EPosteriorRows empty,
                       CTableMatrix& posteriors, SPosteriorWork& work, double& logLikelihood);
