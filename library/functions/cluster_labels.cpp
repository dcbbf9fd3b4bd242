/*
 * Keeps cluster labels up to date under merges, and answers two questions about a finished
 * clustering: which cluster each object falls into when a linkage is cut, and which objects one
 * cluster holds. Both answers pass through RenumberLabels with an expected number of clusters and
 * fail when it does. Listing members rewrites the caller's label vector on the way.
 */
#include "library/functions/cluster_labels.h"

#include <cmath>

#include "dsp/statistics/hierarchical_clustering.h"

CLabelGroups::CLabelGroups(int count) {
  for (int t = 0; t < count; ++t) m_members.emplace_hint(m_members.end(), t, std::vector<int>{t});
}

void CLabelGroups::Merge(int merged, int survivor) {
  auto from = m_members.find(merged);
  // An index without a group, or one merged into itself, changes nothing; without the second test
  // the group would be erased and then refilled under the same label.
  if (from == m_members.end() || merged == survivor) return;
  std::vector<int> moved = std::move(from->second);
  m_members.erase(from);
  std::vector<int>& into = m_members[survivor];
  // The longer list stays and the shorter one is appended, which keeps long chains of merges
  // cheap. The label is the map key, so swapping the lists does not affect it.
  if (into.size() < moved.size()) into.swap(moved);
  into.insert(into.end(), moved.begin(), moved.end());
}

void CLabelGroups::Write(double* labels) const {
  for (const auto& [label, objects] : m_members) {
    for (int t : objects) labels[t] = label;
  }
}

namespace {

bool CutIntoClusters(const CNumMatrix& linkage, int k, CNumMatrix& result) {
  const int n = linkage.GetRows() + 1;
  if (k < 2 || k > n || !result.Create(n, 1)) return false;
  // Each merge lowers the cluster count by one, so the first n - k rows leave k clusters: 4 rows
  // mean 5 objects, and k = 2 applies 3 merges. With k = n none is applied.
  std::vector<SLinkageStep> steps(static_cast<size_t>(n - k));
  for (int s = 0; s < n - k; ++s)
    steps[s] = {TruncatedOption(linkage.GetAt(s, 0)), TruncatedOption(linkage.GetAt(s, 1)), linkage.GetAt(s, 2)};
  CutLinkage(steps.data(), n - k, n, Elements(result));
  return RenumberLabels(Elements(result), n, k, nullptr);
}

bool ClusterMembers(CNumMatrix& labels, int c, const CNumMatrix* data, CNumMatrix& result) {
  const int n = labels.GetRows();
  double largest = -INFINITY;
  // The largest label serves as the cluster count; fmax passes over NaN entries.
  for (int i = 0; i < n; ++i) largest = std::fmax(largest, Elements(labels)[i]);
  const int m = TruncatedOption(largest);
  if (m < 2 || m > n || c < 0 || c >= m || (data && data->GetRows() != n)) return false;
  std::vector<double> counts(m);
  if (!RenumberLabels(Elements(labels), n, m, counts.data())) return false;
  const int members = static_cast<int>(counts[c]);
  const int columns = data ? data->GetColumns() : 1;
  if (!result.Allocate(members, columns)) return false;
  // Column order also fits the vector that one member's row becomes.
  double* out = Elements(result);
  int row = 0;
  for (int i = 0; i < n; ++i) {
    // Compared after renumbering, so c counts from 0: for labels 2, 1, 1, 2 and c = 1 the members
    // are objects 0 and 3.
    if (Elements(labels)[i] != c) continue;
    for (int j = 0; j < columns; ++j) out[static_cast<size_t>(j) * members + row] = data ? data->GetAt(i, j) : i;
    ++row;
  }
  return true;
}

}  // namespace

bool ClusterLabelQuery(CNumMatrix* args, int32_t argCount, CNumMatrix& result) {
  if (argCount == 2 && args[0].GetRows() >= 2 && args[0].GetColumns() == 3 && args[1].IsScalar()) {
    return CutIntoClusters(args[0], TruncatedOption(ScalarValue(args[1])), result);
  }
  if (argCount >= 2 && args[0].IsVector() && args[1].IsScalar()) {
    return ClusterMembers(args[0], TruncatedOption(ScalarValue(args[1])), argCount > 2 ? &args[2] : nullptr, result);
  }
  return false;  // neither form: no result
}
