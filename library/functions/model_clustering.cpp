/*
 * Clusters observations by fitting Gaussian mixtures to cuts of a Ward tree and scoring each
 * number of clusters by its penalised log-likelihood. BuildWardTree must run before SelectModel,
 * which replays the stored merges from the largest count down to the smallest. For each count the
 * partition gives first estimates and 0/1 responsibilities, ReEstimate derives the parameters anew
 * from these, and ComputeResponsibilities overwrites them and sets the log-likelihood. The steps
 * pass their data through members, so each relies on the one before it.
 */
#include "library/functions/model_clustering.h"

#include <cfloat>
#include <cmath>
#include <numbers>

#include "dsp/statistics/covariance_regularisation.h"
#include "dsp/statistics/gaussian_mixture.h"
#include "dsp/statistics/hierarchical_clustering.h"
#include "library/functions/cluster_labels.h"

namespace {

// Lower bound for the diagonal of a covariance, which keeps the logarithms and divisions by
// variances finite.
constexpr double kVarianceFloor = 0.001;

// Divides by n - 1. A single value gives 0, which EstimateFromPartition then lifts to the floor.
double SampleVariance(const double* x, int n, double mean) {
  if (n < 2) return 0.0;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += (x[i] - mean) * (x[i] - mean);
  return sum / (n - 1);
}

}  // namespace

// The penalty is the price of one free parameter: 100 observations and weight 1 give 0.5 *
// ln(100), about 2.303.
CModelClustering::CModelClustering(const CNumMatrix& x, int mode, int minimum, int maximum, double weight)
    : m_X(x), m_nN(x.GetRows()), m_nD(x.GetColumns()), m_nMode(mode), m_nMinimum(minimum), m_nMaximum(maximum),
      m_dPenalty(0.5 * std::log(static_cast<double>(x.GetRows())) * weight) {}

// Full mode uses the squared Euclidean distance. The other modes multiply 1 + (scale * t)^2 over
// the dimensions, so coinciding observations get 1, or 0 once the logarithm is taken. The matrix
// is symmetric with a zero diagonal.
std::vector<double> CModelClustering::Distances() const {
  const int n = m_nN, d = m_nD;
  std::vector<double> dist(static_cast<size_t>(n) * n, 0.0);
  double scale = 1.0;
  if (m_nMode != kFull) {
    double sum = 0.0;
    for (int c = 0; c < d; ++c) {
      const double* column = m_X.GetColumnPtr(c);
      double mean = 0.0;
      for (int i = 0; i < n; ++i) mean += column[i];
      sum += SampleVariance(column, n, mean / n);
    }
    // One scale serves all dimensions: column variances 1 and 7 average 4, whose root is 2, so
    // differences are multiplied by 0.25.
    scale = 1.0 / (2.0 * std::sqrt(sum / d));
  }
  for (int j = 0; j < n; ++j) {
    for (int i = j + 1; i < n; ++i) {
      double value = m_nMode == kFull ? 0.0 : 1.0;
      for (int c = 0; c < d; ++c) {
        const double t = m_X.GetColumnPtr(c)[i] - m_X.GetColumnPtr(c)[j];
        if (m_nMode == kFull) value += t * t;
        else value *= 1.0 + (scale * t) * (scale * t);
      }
      if (m_nMode == kDiagonalLogProduct) value = 2.0 * std::log(value);
      dist[static_cast<size_t>(j) * n + i] = dist[static_cast<size_t>(i) * n + j] = value;
    }
  }
  return dist;
}

// Needs all n - 1 merges. The table is filled column by column with merged label, surviving label
// and distance: for 5 observations the distances begin at element 8.
bool CModelClustering::BuildWardTree() {
  std::vector<double> dist = Distances();
  std::vector<SLinkageStep> steps(m_nN - 1);
  if (AgglomerativeClustering(dist.data(), m_nN, ELinkage::kWard, steps.data()) != m_nN - 1) return false;
  if (!m_Linkage.Allocate(m_nN - 1, 3)) return false;
  double* out = Elements(m_Linkage);
  const int rows = m_nN - 1;
  for (int s = 0; s < rows; ++s) {
    out[s] = steps[s].m_nMerged;
    out[rows + s] = steps[s].m_nSurvivor;
    out[2 * rows + s] = steps[s].m_dDistance;
  }
  return true;
}

// Labels must be whole numbers from 0 to count - 1, as they index m_counts unchecked. The
// parameters stay as they were until EstimateFromPartition runs.
void CModelClustering::SetPartition(int count, const std::vector<double>& labels) {
  m_nK = count;
  m_labels = labels;
  m_counts.assign(count, 0.0);
  for (double label : labels) m_counts[static_cast<int>(label)] += 1.0;
}

// Row r of the scores belongs to m_nMinimum + r clusters. A failure at one count ends the whole
// search.
bool CModelClustering::SelectModel() {
  // There are at least two rows. With a single count the second is filler, and its -DBL_MAX keeps
  // BestRow from choosing it.
  const int rows = std::max(m_nMaximum - m_nMinimum + 1, 2);
  if (!m_Scores.CreateFilled(0.0, rows, 3)) return false;
  if (m_nMinimum == m_nMaximum) {
    for (int c = 0; c < 3; ++c) *m_Scores.GetElementPtr(1, c) = -DBL_MAX;
  }
  CLabelGroups tree(m_nN);
  // Each merge removes one group: 10 observations and a maximum of 4 take steps 0 to 5.
  for (int s = 0; s < m_nN - m_nMaximum; ++s) {
    tree.Merge(TruncatedOption(m_Linkage.GetAt(s, 0)), TruncatedOption(m_Linkage.GetAt(s, 1)));
  }
  std::vector<double> labels(m_nN);
  for (int k = m_nMaximum;;) {
    tree.Write(labels.data());
    m_counts.assign(k, 0.0);
    if (!RenumberLabels(labels.data(), m_nN, k, m_counts.data())) return false;
    m_nK = k;
    m_labels = labels;
    // The order matters: ReEstimate needs the 0/1 responsibilities of the partition, which
    // ComputeResponsibilities then replaces.
    if (!EstimateFromPartition() || !ReEstimate() || !ComputeResponsibilities()) return false;
    // Sums k * d means, k * d variances and k - 1 free weights: 6 + 6 + 2 = 14 for d = 2 and k =
    // 3.
    const double parameters = (2.0 * m_nD + 1.0) * k - 1.0;
    *m_Scores.GetElementPtr(k - m_nMinimum, 0) = k;
    *m_Scores.GetElementPtr(k - m_nMinimum, 1) = m_dLogLikelihood;
    *m_Scores.GetElementPtr(k - m_nMinimum, 2) = m_dLogLikelihood - parameters * m_dPenalty;
    // On return the members describe the model with m_nMinimum clusters, whichever row scored
    // best.
    if (--k < m_nMinimum) return true;
    // The first step not yet replayed: going from 4 to 3 groups of 10 observations takes step 6.
    const int s = m_nN - k - 1;
    tree.Merge(TruncatedOption(m_Linkage.GetAt(s, 0)), TruncatedOption(m_Linkage.GetAt(s, 1)));
  }
}

// The strict comparison lets the smaller number of clusters win a tie.
int CModelClustering::BestRow() const {
  int best = 0;
  for (int r = 1; r < m_Scores.GetRows(); ++r) {
    if (m_Scores.GetAt(r, 2) > m_Scores.GetAt(best, 2)) best = r;
  }
  return best;
}

// Moves s into the model, so the caller must not read it afterwards. Off-diagonal elements are
// cleared after regularisation, so nothing it may put there survives in the diagonal modes.
bool CModelClustering::StoreCovariance(int k, CNumMatrix& s, bool regularise) {
  if (regularise && !RegulariseCovariance(s.GetElementPtr(0, 0), m_nD, false)) return false;
  if (m_nMode != kFull) {
    for (int a = 0; a < m_nD; ++a) {
      for (int b = 0; b < m_nD; ++b) {
        if (a != b) *s.GetElementPtr(a, b) = 0.0;
      }
    }
  }
  m_covariances[k] = std::move(s);
  return true;
}

// Reads m_nK, m_labels and m_counts, which must agree. Every cluster needs a member, because its
// mean is divided by the number of members.
bool CModelClustering::EstimateFromPartition() {
  const int n = m_nN, d = m_nD, K = m_nK;
  m_means.assign(static_cast<size_t>(K) * d, 0.0);
  m_weights.resize(K);
  for (int k = 0; k < K; ++k) m_weights[k] = m_counts[k] * (1.0 / n);
  m_responsibilities.assign(static_cast<size_t>(K) * n, 0.0);
  // Responsibilities lie cluster by cluster in runs of n, so observation i of cluster k is at k *
  // n + i.
  for (int i = 0; i < n; ++i) m_responsibilities[static_cast<size_t>(m_labels[i]) * n + i] = 1.0;
  m_covariances.assign(K, CNumMatrix());
  for (int k = 0; k < K; ++k) {
    // The members of cluster k by dimension.
    std::vector<std::vector<double>> columns(d);
    for (int i = 0; i < n; ++i) {
      if (m_labels[i] != k) continue;
      for (int c = 0; c < d; ++c) columns[c].push_back(m_X.GetColumnPtr(c)[i]);
    }
    const int nk = static_cast<int>(columns[0].size());
    for (int c = 0; c < d; ++c) {
      double sum = 0.0;
      for (double v : columns[c]) sum += v;
      m_means[static_cast<size_t>(k) * d + c] = sum / nk;
    }
    CNumMatrix s;
    s.CreateFilled(0.0, d, d);
    for (int a = 0; a < d; ++a) {
      const double ma = m_means[static_cast<size_t>(k) * d + a];
      if (m_nMode != kFull) {
        *s.GetElementPtr(a, a) = SampleVariance(columns[a].data(), nk, ma);
      } else {
        for (int b = a; b < d; ++b) {
          const double mb = m_means[static_cast<size_t>(k) * d + b];
          double sum = 0.0;
          for (int i = 0; i < nk; ++i) sum += (columns[a][i] - ma) * (columns[b][i] - mb);
          *s.GetElementPtr(a, b) = *s.GetElementPtr(b, a) = sum / (nk - 1);
        }
      }
      // The floor comes before StoreCovariance, so regularisation already sees the raised
      // variance.
      if (*s.GetElementPtr(a, a) < kVarianceFloor) *s.GetElementPtr(a, a) = kVarianceFloor;
    }
    if (!StoreCovariance(k, s, true)) return false;
  }
  return true;
}

// Weighted maximisation that divides by the cluster's share, not by one less: members 0 and 2 give
// variance 1 here but 2 in EstimateFromPartition.
bool CModelClustering::ReEstimate() {
  const int n = m_nN, d = m_nD, K = m_nK;
  for (int k = 0; k < K; ++k) {
    const double* r = &m_responsibilities[static_cast<size_t>(k) * n];
    double share = 0.0;
    for (int i = 0; i < n; ++i) share += r[i];
    m_weights[k] = share / n;
    const double nk = n * m_weights[k];
    double* mean = &m_means[static_cast<size_t>(k) * d];
    for (int c = 0; c < d; ++c) {
      const double* x = m_X.GetColumnPtr(c);
      double sum = 0.0;
      for (int i = 0; i < n; ++i) sum += r[i] * x[i];
      mean[c] = sum / nk;
    }
    CNumMatrix s;
    s.CreateFilled(0.0, d, d);
    for (int a = 0; a < d; ++a) {
      const double* xa = m_X.GetColumnPtr(a);
      // Outside full mode this visits b = a alone, so just the variances are computed.
      for (int b = m_nMode == kFull ? 0 : a; b < (m_nMode == kFull ? d : a + 1); ++b) {
        const double* xb = m_X.GetColumnPtr(b);
        double sum = 0.0;
        for (int i = 0; i < n; ++i) sum += xa[i] * xb[i] * (r[i] / nk);
        // Second moment minus product of means, which is a covariance only because both means were
        // just renewed with the same weights.
        const double v = sum - mean[a] * mean[b];
        if (std::isnan(v) && m_nMode == kFull) return false;
        *s.GetElementPtr(a, b) = v;
      }
      // Only variances are floored: a negative covariance is a fact of the data.
      double& variance = *s.GetElementPtr(a, a);
      // The negated comparison also catches NaN, which becomes the floor in the diagonal modes;
      // full mode has already failed on it above.
      if (m_nMode == kFull ? variance < kVarianceFloor : !(variance > kVarianceFloor)) variance = kVarianceFloor;
    }
    if (!StoreCovariance(k, s, m_nMode == kFull)) return false;
  }
  return true;
}

// In the log domain: an observation far from every component keeps finite
// log densities, where the densities themselves would all underflow to 0.
bool CModelClustering::ComputeResponsibilities() {
  const int n = m_nN, d = m_nD, K = m_nK;
  const double logC = 0.5 * d * std::log(2.0 * std::numbers::pi);
  std::vector<double> v(d);
  for (int k = 0; k < K; ++k) {
    const CNumMatrix& s = m_covariances[k];
    const double* mean = &m_means[static_cast<size_t>(k) * d];
    double* out = &m_responsibilities[static_cast<size_t>(k) * n];
    CNumMatrix inverse;
    double g = 0.0;
    if (m_nMode == kFull) {
      const double det = s.GetDeterminant(false);
      // Inverts a copy, since the stored covariance remains part of the model.
      if (det == 0.0 || !inverse.Copy(s) || !inverse.Invert()) return false;
      g = -(0.5 * std::log(std::fabs(det)) + logC);
    } else {
      // The log determinant of a diagonal matrix is the sum of the logs: variances 0.25 and 4 add
      // up to 0.
      for (int c = 0; c < d; ++c) g -= 0.5 * std::log(s.GetAt(c, c));
      g -= logC;
    }
    const double base = std::log(m_weights[k]) + g;
    for (int i = 0; i < n; ++i) {
      for (int c = 0; c < d; ++c) v[c] = m_X.GetColumnPtr(c)[i] - mean[c];
      double q = 0.0;
      if (m_nMode == kFull) {
        for (int a = 0; a < d; ++a) {
          double row = 0.0;
          for (int b = 0; b < d; ++b) row += inverse.GetAt(a, b) * v[b];
          q += v[a] * row;
        }
      } else {
        for (int c = 0; c < d; ++c) q += v[c] * v[c] / s.GetAt(c, c);
      }
      // Log of weight times density: weight 0.5, variance 1 and a deviation of 2 in one dimension
      // give -0.693 - 0.919 - 2 = -3.612.
      out[i] = base - 0.5 * q;
      if (std::isnan(out[i])) return false;
    }
  }
  std::vector<double> logSums(n), work(2 * static_cast<size_t>(n));
  LogNormalise(m_responsibilities.data(), K, n, n, logSums.data(), work.data());
  m_dLogLikelihood = 0.0;
  for (int i = 0; i < n; ++i) {
    // One infinite or NaN term would spoil the total and every score comparison, so the fit is
    // given up.
    if (!std::isfinite(logSums[i])) return false;
    m_dLogLikelihood += logSums[i];
  }
  return true;
}
