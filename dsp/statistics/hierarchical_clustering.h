#pragma once

// Agglomerative hierarchical clustering of n objects by the Lance-Williams
// updates of a distance matrix, and the labels of the clusters it makes.
//
// The matrix is n x n in column order, D(r, c) = d[c * n + r]; it is reduced
// in place. The closest pair is the smallest D(j, i) over active j < i; equal
// distances go to the smallest i, then the smallest j. A distance that is NaN,
// +infinity or the largest double never merges. Merging i into j (j < i)
// writes the updated D(k, j) and D(j, k) for every other active k; the rules
// read D(k, i), D(k, j) and D(i, j) as they stand. Sizes count the objects of
// a cluster; a cluster keeps the index of its smallest member.
//
// Cost: O(n^2) time for the updates plus the rescans of rows whose nearest
// neighbour grew or vanished, O(n) memory beside the matrix, kept per thread
// so that a caller clustering step after step allocates nothing.

// kNone merges by the distances as given: D(j, k) only takes D(k, j).
enum class ELinkage { kSingle = 0, kComplete, kWeighted, kAverage, kMedian, kCentroid, kWard, kNone };

// One merge: the cluster merged away (larger index), the survivor and the
// distance at which they merged.
struct SLinkageStep {
  int m_nMerged;
  int m_nSurvivor;
  double m_dDistance;
};

// Makes up to n - 1 merges into steps (n - 1 entries); returns the number
// made, fewer than n - 1 when no mergeable pair was left.
int AgglomerativeClustering(double* d, int n, ELinkage rule, SLinkageStep* steps);

// The labels of n objects after the first `merges` steps: object t starts
// with label t, and each step gives every object labelled with its merged
// index the survivor's label. Steps as the clustering makes them cost O(n)
// in all, any others O(n) each. Allocates nothing.
void CutLinkage(const SLinkageStep* steps, int merges, int n, double* labels);

// Renumbers n labels in place into 0..k-1: the k distinct old labels in
// ascending order (exactly: every x becomes -x - 1, then k times the
// smallest value becomes the next number downwards from k - 1, so that a
// value renumbered to one that others still hold joins them). counts, when
// given, receives the members of every number (k values). True when every
// label was renumbered exactly once, which needs exactly k distinct labels.
// O(n k), nothing allocated.
bool RenumberLabels(double* labels, int n, int k, double* counts);

// The labels of a cut numbered 0..k-1 as the clustering atoms number them:
// left alone when the largest is k - 1 or 0, else renumbered as above (so
// that the cluster of object 0 becomes 0 when there are k clusters).
void NumberClusters(double* labels, int n, int k);
