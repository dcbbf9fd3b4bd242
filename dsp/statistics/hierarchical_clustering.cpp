#include "dsp/statistics/hierarchical_clustering.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/sync/thread_owned.h"

namespace {

// The nearest earlier neighbour of a row: the column j < i with the smallest
// D(j, i), the first of equal ones; m_nColumn -1 when none may merge.
struct SNearest {
  double m_dDistance = DBL_MAX;
  int m_nColumn = -1;
};

// (distance, column) ordered as the pair search of the clustering breaks ties.
bool Before(double d, int j, const SNearest& best) {
  return d < best.m_dDistance || (d == best.m_dDistance && best.m_nColumn >= 0 && j < best.m_nColumn);
}

double Updated(ELinkage rule, double dki, double dkj, double dij, double ni, double nj, double nk) {
  switch (rule) {
    case ELinkage::kSingle:
      return dki < dkj ? dki : dkj;
    case ELinkage::kComplete:
      return dki <= dkj ? dkj : dki;
    case ELinkage::kWeighted:
      return (dki + dkj) * 0.5;
    case ELinkage::kAverage:
      return (ni * dki + nj * dkj) / (ni + nj);
    case ELinkage::kMedian:
      return (dki + dkj) * 0.5 - dij * 0.25;
    case ELinkage::kCentroid:
      return (ni * dki + nj * dkj) / (ni + nj) - dij * ni * nj / ((ni + nj) * (ni + nj));
    case ELinkage::kWard:
      return ((ni + nk) * dki + (nj + nk) * dkj - nk * dij) / (ni + nj + nk);
    case ELinkage::kNone:
      break;
  }
  return dkj;
}

// The state of one clustering beside the matrix.
struct SClusteringState {
  std::vector<char> m_active;
  std::vector<double> m_size;
  std::vector<SNearest> m_nearest;
};

class CClustering {
 public:
  CClustering(double* d, int n, SClusteringState& state)
      : m_d(d), m_n(n), m_active(state.m_active), m_size(state.m_size), m_nearest(state.m_nearest) {
    m_active.assign(static_cast<size_t>(n), 1);
    m_size.assign(static_cast<size_t>(n), 1.0);
    m_nearest.assign(static_cast<size_t>(n), SNearest{});
    for (int i = 1; i < n; ++i) Rescan(i);
  }

  double& At(int r, int c) { return m_d[static_cast<size_t>(c) * m_n + r]; }

  // The row with the closest pair, -1 when none is left.
  int ClosestRow() const {
    int row = -1;
    double best = DBL_MAX;
    for (int i = 1; i < m_n; ++i) {
      if (m_active[i] && m_nearest[i].m_nColumn >= 0 && m_nearest[i].m_dDistance < best) {
        best = m_nearest[i].m_dDistance;
        row = i;
      }
    }
    return row;
  }

  const SNearest& Nearest(int i) const { return m_nearest[i]; }

  // Merges i into j and returns the row with the closest pair after it (as
  // ClosestRow). One pass over the clusters: the rows above j change only
  // in their entry j, which the pass has just written when it reaches them,
  // so each one's nearest neighbour is final once passed.
  int Merge(int i, int j, ELinkage rule) {
    m_active[i] = 0;
    const double ni = m_size[i], nj = m_size[j], dij = At(i, j);
    SNearest nearestOfJ;
    int row = -1;
    double best = DBL_MAX;
    for (int k = 0; k < m_n; ++k) {
      if (!m_active[k]) continue;
      if (k == j) {
        m_nearest[j] = nearestOfJ;
      } else {
        const double d = Updated(rule, At(k, i), At(k, j), dij, ni, nj, m_size[k]);
        At(k, j) = At(j, k) = d;
        if (k > j) Refresh(k, j, i, d);
        else if (d < nearestOfJ.m_dDistance) nearestOfJ = {d, k};
      }
      const SNearest& nearest = m_nearest[k];
      if (nearest.m_nColumn >= 0 && nearest.m_dDistance < best) {
        best = nearest.m_dDistance;
        row = k;
      }
    }
    m_size[j] = ni + nj;
    return row;
  }

 private:
  void Rescan(int i) {
    SNearest best;
    const double* column = m_d + static_cast<size_t>(i) * m_n;
    for (int j = 0; j < i; ++j) {
      if (m_active[j] && column[j] < best.m_dDistance) best = {column[j], j};
    }
    m_nearest[i] = best;
  }

  // Row r after the merge of i into j: its entry j changed to d, its entry
  // i left.
  void Refresh(int r, int j, int i, double d) {
    SNearest& best = m_nearest[r];
    if (best.m_nColumn == i) {
      Rescan(r);
    } else if (best.m_nColumn == j) {
      if (d <= best.m_dDistance) best.m_dDistance = d;
      else Rescan(r);
    } else if (d < DBL_MAX && (best.m_nColumn < 0 || Before(d, j, best))) {
      best = {d, j};
    }
  }

  double* m_d;
  int m_n;
  std::vector<char>& m_active;
  std::vector<double>& m_size;
  std::vector<SNearest>& m_nearest;
};

}  // namespace

int AgglomerativeClustering(double* d, int n, ELinkage rule, SLinkageStep* steps) {
  if (n < 2) return 0;
  thread_local SClusteringState* t_pState = nullptr;
  auto& state = platform::ThreadOwned(t_pState);
  CClustering clustering(d, n, state);
  int i = clustering.ClosestRow();
  for (int s = 0; s < n - 1; ++s) {
    if (i < 0) return s;
    const SNearest nearest = clustering.Nearest(i);
    steps[s] = {i, nearest.m_nColumn, nearest.m_dDistance};
    i = clustering.Merge(i, nearest.m_nColumn, rule);
  }
  return n - 1;
}

namespace {

// Follows the steps as pointers from the merged index to the survivor; false
// (labels of no use) unless every step merges two objects still unmerged
// into the smaller, as the clustering does.
bool PointToSurvivors(const SLinkageStep* steps, int merges, int n, double* labels) {
  for (int t = 0; t < n; ++t) labels[t] = t;
  for (int s = 0; s < merges; ++s) {
    const int i = steps[s].m_nMerged, j = steps[s].m_nSurvivor;
    if (j < 0 || i <= j || i >= n || labels[i] != i || labels[j] != j) return false;
    labels[i] = j;
  }
  // Each pointer leads to a smaller index, whose label is already final.
  for (int t = 0; t < n; ++t) labels[t] = labels[static_cast<int>(labels[t])];
  return true;
}

}  // namespace

void CutLinkage(const SLinkageStep* steps, int merges, int n, double* labels) {
  if (PointToSurvivors(steps, merges, n, labels)) return;
  for (int t = 0; t < n; ++t) labels[t] = t;
  for (int s = 0; s < merges; ++s) {
    const double merged = steps[s].m_nMerged, survivor = steps[s].m_nSurvivor;
    for (int t = 0; t < n; ++t)
      if (labels[t] == merged) labels[t] = survivor;
  }
}

bool RenumberLabels(double* labels, int n, int k, double* counts) {
  if (counts) std::fill(counts, counts + k, 0.0);
  for (int i = 0; i < n; ++i) labels[i] = -labels[i] - 1.0;
  long long renumbered = 0;
  for (int c = k - 1; c >= 0; --c) {
    double smallest = INFINITY;
    bool any = false;
    for (int i = 0; i < n; ++i)
      if (!std::isnan(labels[i]) && (!any || labels[i] < smallest)) smallest = labels[i], any = true;
    if (!any) return false;
    long long members = 0;
    for (int i = 0; i < n; ++i)
      if (labels[i] == smallest) labels[i] = c, ++members;
    renumbered += members;
    if (counts) counts[c] = static_cast<double>(members);
  }
  return renumbered == n;
}

void NumberClusters(double* labels, int n, int k) {
  if (n < 1) return;
  const double largest = *std::max_element(labels, labels + n);
  if (k != largest + 1 && largest != 0) RenumberLabels(labels, n, k, nullptr);
}
