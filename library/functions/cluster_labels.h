#pragma once

#include <map>
#include <vector>

#include "library/functions/function_support.h"

// Label vectors of clusterings: one whole number per object. A linkage
// matrix has one row per merge: the index merged away, the surviving index
// and the distance (see AgglomerativeClustering).

// Labels under successive merges: every label equal to the merged index
// becomes the surviving one. Starts with label t for object t.
class CLabelGroups {
 public:
  explicit CLabelGroups(int count);
  void Merge(int merged, int survivor);
  // labels[t] := the label of object t.
  void Write(double* labels) const;

 private:
  std::map<int, std::vector<int>> m_members;  // label -> objects
};

// Cutting a linkage into k labelled clusters, or listing the members of one
// cluster of a label vector (as indices or as rows of a data matrix); the
// arguments decide which.
bool ClusterLabelQuery(CNumMatrix* args, int32_t argCount, CNumMatrix& result);
