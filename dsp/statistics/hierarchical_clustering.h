#pragma once

// Agglomerative hierarchical clustering of n objects by the Lance-Williams
// updates of a distance matrix.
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
// neighbour grew or vanished, O(n) memory beside the matrix.

enum class ELinkage { kSingle = 0, kComplete, kWeighted, kAverage, kMedian, kCentroid, kWard };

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
