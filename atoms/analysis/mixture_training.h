#pragma once

// The training of a Gaussian mixture on frames held by dimension, as the EM
// atom runs it: starting estimates from a hard assignment of the frames to
// components, maximisation steps from the posteriors, and posterior steps.
// MODCLUST scores its partitions with the same code.

#include <vector>

#include "atoms/analysis/mixture_model.h"
#include "dsp/statistics/gaussian_mixture.h"

class CMixtureTraining {
 public:
  // The starting estimates from members (one per frame, truncated; every
  // component from 0 to the largest member needs at least one frame):
  // weights, means, covariances with the divisor count - 1, variances held
  // at minVar, off-diagonal elements 0 when diagonal, each covariance
  // regularised; posteriors 1 where a whole member names the component.
  // The frames (n rows of d) are read until the next Start. False when
  // there is no frame, a member is outside 0..n-1, a component has no frame
  // or a covariance cannot be regularised (the estimates then stand as far
  // as they were made).
  bool Start(const CTableMatrix& frames, const double* members, double minVar, bool diagonal);
  // Weights, means and covariances from the posteriors; false when a
  // component has no share or a covariance cannot be made.
  bool MaximisationStep();
  // The posteriors under the model and its log-likelihood; false when a
  // frame is explained by no component or a covariance is of no use.
  bool PosteriorStep(double& logLikelihood);

  const SMixtureModel& Model() const { return m_model; }
  const CTableMatrix& Posteriors() const { return m_P; }

 private:
  const CTableMatrix* m_pFrames = nullptr;
  CTableMatrix m_squares, m_P;
  SMixtureModel m_model;
  SDiagonalMixture m_fit;
  std::vector<const double*> m_columns, m_squareColumns;
  std::vector<double> m_counts, m_members, m_moments, m_centred;
  SPosteriorWork m_work;
  double m_dMinVar = 0.0;
  bool m_bDiagonal = false;
};
