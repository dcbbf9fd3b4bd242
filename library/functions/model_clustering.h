#pragma once

#include <vector>

#include "shell/values/num_matrix.h"

// Model-based clustering: one Ward tree over the observations (rows of X),
// cut into K clusters for K from the largest count down to the smallest; a
// Gaussian mixture fitted to each partition is scored by its log-likelihood
// less a penalty on the number of parameters.
class CModelClustering {
 public:
  enum EMode { kFull = 0, kDiagonalProduct = 1, kDiagonalLogProduct = 2 };

  CModelClustering(const CNumMatrix& x, int mode, int minimum, int maximum, double weight);

  // The Ward tree into the linkage; false when it cannot be completed.
  bool BuildWardTree();
  // Fits every count; false when a fit fails.
  bool SelectModel();

  const CNumMatrix& Linkage() const { return m_Linkage; }
  const CNumMatrix& Scores() const { return m_Scores; }
  // The row of the best score, the first of equal ones.
  int BestRow() const;

  // The three steps of one fit, on the current labels and counts.
  bool EstimateFromPartition();
  bool ReEstimate();
  bool ComputeResponsibilities();
  double LogLikelihood() const { return m_dLogLikelihood; }
  // Sets the partition (labels 0..K-1 with their counts) directly.
  void SetPartition(int count, const std::vector<double>& labels);
  const CNumMatrix& Covariance(int k) const { return m_covariances[k]; }

 private:
  std::vector<double> Distances() const;
  bool StoreCovariance(int k, CNumMatrix& s, bool regularise);

  const CNumMatrix& m_X;
  int m_nN, m_nD, m_nMode, m_nMinimum, m_nMaximum;
  double m_dPenalty;
  int m_nK = 0;
  double m_dLogLikelihood = 0.0;
  std::vector<double> m_means;                // k * d + c
  std::vector<CNumMatrix> m_covariances;      // d x d per component
  std::vector<double> m_weights;
  std::vector<double> m_responsibilities;     // k * n + i
  std::vector<double> m_counts;
  std::vector<double> m_labels;
  CNumMatrix m_Linkage;
  CNumMatrix m_Scores;
};
