/*
 * Checks and unpacks the arguments of the clustering builtins, then hands the work to the
 * agglomerative or the model-based algorithm. Calls that fit neither fall through to the shared
 * label query, so one builtin name covers building a tree, cutting it and listing members.
 */
#include "library/functions/clustering_functions.h"

#include <vector>

#include "dsp/statistics/hierarchical_clustering.h"
#include "library/functions/cluster_labels.h"
#include "library/functions/model_clustering.h"

namespace {

// The linkage of the n x n distance matrix d (reduced in place).
bool Linkage(CNumMatrix& d, int method, CNumMatrix& result) {
  if (method < 0 || method > 6) return false;
  const int n = d.GetRows();
  std::vector<SLinkageStep> steps(n - 1);
  const int made = AgglomerativeClustering(Elements(d), n, static_cast<ELinkage>(method), steps.data());
  // Fewer than n - 1 merges means the tree is incomplete, as with NaN distances, and gives no
  // result.
  if (made != n - 1 || !result.Allocate(n - 1, 3)) return false;
  double* out = Elements(result);
  for (int s = 0; s < made; ++s) {
    out[s] = steps[s].m_nMerged;
    out[made + s] = steps[s].m_nSurvivor;
    out[2 * made + s] = steps[s].m_dDistance;
  }
  return true;
}

}  // namespace

ZEQ_BUILTIN(BuiltinHAClust) {
  // Tested before the label query, so a 3 x 3 matrix counts as distances here, while
  // BuiltinModClust takes it as a linkage of four objects.
  if (argCount == 2 && args[0].GetRows() >= 2 && args[0].GetColumns() == args[0].GetRows() && args[1].IsScalar()) {
    return Linkage(args[0], TruncatedOption(ScalarValue(args[1])), result);
  }
  return ClusterLabelQuery(args, argCount, result);
}

ZEQ_BUILTIN(BuiltinModClust) {
  if (argCount <= 3) return ClusterLabelQuery(args, argCount, result);
  const CNumMatrix& x = args[0];
  if (!x.IsMatrix()) return false;
  const int n = x.GetRows();
  int mode = TruncatedOption(ScalarOr(argCount, args, 3, 0.0));
  if (mode < 0 || mode > 2) mode = 0;
  int minimum = TruncatedOption(ScalarOr(argCount, args, 4, 2.0));
  if (minimum < 2) minimum = 2;
  int maximum = TruncatedOption(ScalarOr(argCount, args, 5, n));
  // An unusable maximum becomes n, even when the minimum itself exceeds n, so that case needs its
  // own test below.
  if (maximum < minimum || maximum > n) maximum = n;
  // More clusters than observations cannot be scored.
  if (minimum > n) return false;
  double weight = ScalarOr(argCount, args, 6, 1.0);
  // Written as a negated range so that NaN also falls back to 1.
  if (!(weight >= 0.0 && weight <= 100.0)) weight = 1.0;

  CModelClustering clustering(x, mode, minimum, maximum, weight);
  if (!clustering.BuildWardTree() || !clustering.SelectModel()) return false;
  // The result is the zero-based row of the score table, not a cluster count: with minimum 2, row
  // 0 stands for two clusters. The tree and scores go back to the caller's arguments only once
  // everything has succeeded.
  if (!result.CreateFilled(clustering.BestRow(), 1, 1)) return false;
  HandBack(args[1], clustering.Linkage());
  HandBack(args[2], clustering.Scores());
  return true;
}
