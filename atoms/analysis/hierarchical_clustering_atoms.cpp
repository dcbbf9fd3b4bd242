// HAC clusters n items from an n x n distance matrix: n - 1 merges of the
// closest pair under one of seven linkage rules, the merge list into one
// table, and the tree cut by a height or a cluster count into the labels of
// another. HAC2 also follows one suspect score per item through the merges
// and lists, after each merge, the cluster of the lowest score.
//
// The distances are merged in a copy of the atom's own: the producer of the
// matrix keeps its value.

#include <algorithm>
#include <cfloat>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "atoms/analysis/mixture_model.h"
#include "dsp/statistics/hierarchical_clustering.h"
#include "spu/atom_registry.h"
#include "spu/kit_atom.h"

namespace {

// The merging and the cut of both atoms.
class CDistanceClustering {
 public:
  // Copies the distances and merges them by the rule of method (any other
  // than 0..6 merges by the distances as given); false when the value is
  // not square.
  bool Merge(const CShellData& distances, int32_t method) {
    m_nItems = distances.GetRows();
    if (distances.GetColumns() != m_nItems) return false;
    const size_t n = static_cast<size_t>(m_nItems);
    m_distances.resize(n * n);
    // Element by element: a value need not hold its columns apart (a single
    // row is held as one column), so no column is read as n contiguous numbers.
    for (size_t c = 0; c < n; ++c)
      for (size_t r = 0; r < n; ++r)
        m_distances[c * n + r] = distances.GetElement(static_cast<int>(r), static_cast<int>(c));
    const ELinkage rule = method >= 0 && method <= 6 ? static_cast<ELinkage>(method) : ELinkage::kNone;
    m_steps.resize(std::max<size_t>(n, 1) - 1);
    m_nMerges = AgglomerativeClustering(m_distances.data(), m_nItems, rule, m_steps.data());
    return true;
  }
  int Items() const { return m_nItems; }
  // False when a pair was left that no distance could merge.
  bool Complete() const { return m_nMerges >= m_nItems - 1; }
  const std::vector<SLinkageStep>& Steps() const { return m_steps; }

  // Cuts before the first merge above a positive height, which sets the
  // count to the clusters left, or once the count is reached, which sets the
  // height to the distance of the first merge not made (0 past the last);
  // then numbers the clusters 0..count-1 in the order of their first items.
  void Cut(int32_t& nClusters, double& height, std::vector<double>& labels) const {
    const int n = m_nItems;
    int made = std::max(n - 1, 0);
    for (int s = 0; s < n; ++s) {
      const double h = s < n - 1 ? m_steps[static_cast<size_t>(s)].m_dDistance : 0.0;
      if (height > 0.0 && h > height) {
        nClusters = n - s;
        made = s;
        break;
      }
      if (n - s <= nClusters) {
        height = h;
        made = s;
        break;
      }
    }
    labels.resize(static_cast<size_t>(n));
    CutLinkage(m_steps.data(), made, n, labels.data());
    NumberClusters(labels.data(), n, nClusters);
  }

 private:
  int m_nItems = 0, m_nMerges = 0;
  std::vector<double> m_distances;
  std::vector<SLinkageStep> m_steps;
};

// The suspect score of a cluster that absorbs another: the rule of the
// linkage, with the survivor's score in place of the distance between the
// two and no third cluster; any other method keeps the survivor's.
double CombinedSuspect(int32_t method, double si, double sj, double ni, double nj) {
  switch (method) {
    case 0: return si < sj ? si : sj;
    case 1: return si > sj ? si : sj;
    case 2: return (si + sj) * 0.5;
    case 3:
    case 6: return (ni * si + nj * sj) / (ni + nj);
    case 4: return (si + sj) * 0.5 - sj * 0.25;
    case 5: return (ni * si + nj * sj) / (ni + nj) - ni * nj * sj / ((ni + nj) * (ni + nj));
    default: return sj;
  }
}

// What HAC and HAC2 share: the result tables, the cut settings, which each
// step's cut rewrites, and the step up to the writing of the tables.
class DistanceClusteringAtom : public KitAtom {
 public:
  // The ports of the derived atom, by name.
  struct SPorts {
    InputId m_in, m_out, m_partition, m_nClusters, m_height, m_method;
  };

  explicit DistanceClusteringAtom(const SPorts& ports) : m_ports(ports) {}

 protected:
  bool PrepareCut(int nMergeFields) {
    if (!TakeNumericTable(*this, m_merges, Value(m_ports.m_out)))
      return Refuse(L"{} names no table with a numeric first field", m_ports.m_out);
    if (m_merges->GetFieldCount(false) < nMergeFields)
      return Refuse(L"{} has fewer than {} fields", m_ports.m_out, nMergeFields);
    if (!TakeNumericTable(*this, m_partition, Value(m_ports.m_partition)))
      return Refuse(L"{} names no table with a numeric first field", m_ports.m_partition);
    m_nClusters = Integer(m_ports.m_nClusters);
    m_dHeight = Number(m_ports.m_height);
    if (m_nClusters < 1 && !(m_dHeight > 0.0))
      return Refuse(L"{} below 1 needs a {} above 0", m_ports.m_nClusters, m_ports.m_height);
    const CShellData* pDistances = Value(m_ports.m_in);
    m_nClusters = std::min(m_nClusters, pDistances ? pDistances->GetRows() : 0);
    m_nMethod = Integer(m_ports.m_method);
    m_nMergeFields = nMergeFields;
    return true;
  }

  // Merges and cuts; the merge list's first three columns filled. False
  // after Fail.
  bool MergeAndCut() {
    if (!m_clustering.Merge(In(m_ports.m_in), m_nMethod)) return Refuse(L"{} is not square", m_ports.m_in);
    if (!m_clustering.Complete()) return Fail(L"GetMin() failed");
    const int n = m_clustering.Items();
    m_mergeCells.Resize(std::max(n - 1, 0), m_nMergeFields);
    for (int s = 0; s < n - 1; ++s) {
      const SLinkageStep& step = m_clustering.Steps()[static_cast<size_t>(s)];
      m_mergeCells.At(s, 0) = step.m_nMerged;
      m_mergeCells.At(s, 1) = step.m_nSurvivor;
      m_mergeCells.At(s, 2) = step.m_dDistance;
    }
    m_clustering.Cut(m_nClusters, m_dHeight, m_labels);
    m_labelCells.Resize(n, 1);
    std::copy(m_labels.begin(), m_labels.end(), m_labelCells.Column(0));
    return true;
  }

  bool WriteResults() {
    if (!WriteTableMatrix(*m_merges, *GetOwner(), m_mergeCells) ||
        !WriteTableMatrix(*m_partition, *GetOwner(), m_labelCells))
      return Fail(L"set table entry data failed");
    return true;
  }

  int32_t m_nMethod = 0;
  CDistanceClustering m_clustering;
  CTableMatrix m_mergeCells;

 private:
  const SPorts& m_ports;
  ItemShare<CShellTable> m_merges, m_partition;
  int32_t m_nClusters = 0, m_nMergeFields = 3;
  double m_dHeight = 0.0;
  std::vector<double> m_labels;
  CTableMatrix m_labelCells;
};

// The rows both HAC atoms have.
constexpr SInputDecl kHacDistances{L"InTable", EInputKind::kMatrix,
                                   L"symmetric n x n matrix of distances between the n items"};
constexpr SInputDecl kHacPartition{L"PartitionTable", EInputKind::kTable,
                                   L"name of a TABLE item that receives each item's cluster label, from 0"};
// A NClusters that is no number leaves one cluster.
constexpr SInputDecl kHacClusters =
    SInputDecl{L"NClusters", EInputKind::kInteger, 0.0,
               L"number of clusters the cut leaves, at most n; 0: cut by Height"}
        .ReadsUnreadableAs(1.0);
constexpr SInputDecl kHacHeight{L"Height", EInputKind::kNumber, 0.0,
                                L"above 0: the cut stops before the first merge farther apart; needed when NClusters "
                                L"is 0"};

class HacAtom : public AtomOf<HacAtom, DistanceClusteringAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      kHacDistances,
      {L"OutTable", EInputKind::kTable,
       L"name of a TABLE item of 3 or more fields that receives the n - 1 merges: i, j, distance"},
      kHacPartition,
      kHacClusters,
      kHacHeight,
      {L"Method", EInputKind::kInteger, 0.0,
       L"linkage: 0 single, 1 complete, 2 weighted average, 3 group average, 4 median, 5 centroid, 6 Ward"}};
  static constexpr SAtomDescription kDescription{
      L"HAC", kInputs, {},
      L"hierarchical agglomerative clustering of n items from their distance matrix, into tables"};
  static constexpr SPorts kPorts{InputOf(kInputs, L"InTable"),   InputOf(kInputs, L"OutTable"),
                                 InputOf(kInputs, L"PartitionTable"), InputOf(kInputs, L"NClusters"),
                                 InputOf(kInputs, L"Height"),    InputOf(kInputs, L"Method")};

  HacAtom() : AtomOf(kPorts) {}

 protected:
  bool Setup() override { return IsTrial() || PrepareCut(3); }
  bool Compute() override { return MergeAndCut() && WriteResults(); }
};

class Hac2Atom : public AtomOf<Hac2Atom, DistanceClusteringAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      kHacDistances,
      {L"SuspectTable", EInputKind::kTable, L"name of a TABLE item whose field 0 holds each item's suspect score"},
      {L"OutTable", EInputKind::kTable,
       L"name of a TABLE item of 5 or more fields that receives the n - 1 merges: i, j, distance, the cluster of "
       L"the lowest suspect score and that score"},
      kHacPartition,
      kHacClusters,
      kHacHeight,
      {L"Method", EInputKind::kInteger, 0.0,
       L"linkage, which also combines the suspect scores: 0 single, 1 complete, 2 weighted average, 3 group "
       L"average, 4 median, 5 centroid, 6 Ward"}};
  static constexpr SAtomDescription kDescription{
      L"HAC2", kInputs, {},
      L"hierarchical clustering as HAC that also follows a suspect score per item through the merges"};
  static constexpr InputId kSuspect = InputOf(kInputs, L"SuspectTable");
  static constexpr SPorts kPorts{InputOf(kInputs, L"InTable"),   InputOf(kInputs, L"OutTable"),
                                 InputOf(kInputs, L"PartitionTable"), InputOf(kInputs, L"NClusters"),
                                 InputOf(kInputs, L"Height"),    InputOf(kInputs, L"Method")};

  Hac2Atom() : AtomOf(kPorts) {}

 protected:
  bool Setup() override {
    if (IsTrial()) return true;
    if (!TakeNumericTable(*this, m_suspects, Value(kSuspect)))
      return Refuse(L"{} names no table with a numeric first field", kSuspect);
    return PrepareCut(5);
  }
  bool Compute() override {
    if (!MergeAndCut()) return false;
    ReadScores();
    ReplaySuspects();
    return WriteResults();
  }

 private:
  void ReadScores();
  void ReplaySuspects();

  ItemShare<CShellTable> m_suspects;
  std::vector<double> m_scores, m_sizes;
  std::vector<char> m_merged;
  CTableMatrix m_suspectCells;
};

// Field 0 of an entry per item; items past the table's end repeat the
// score before them.
void Hac2Atom::ReadScores() {
  ReadTableMatrix(*m_suspects, *GetOwner(), m_suspectCells);
  m_scores.resize(static_cast<size_t>(m_clustering.Items()));
  double last = 0.0;
  for (size_t k = 0; k < m_scores.size(); ++k) {
    if (static_cast<int>(k) < m_suspectCells.Rows()) last = m_suspectCells.At(static_cast<int>(k), 0);
    m_scores[k] = last;
  }
}

// Follows the merges: each combines two clusters' scores, and the lowest
// score among the clusters left, with its cluster (the first of equal ones;
// -1 and the largest double when none is below that), goes into columns 3
// and 4 of the merge.
void Hac2Atom::ReplaySuspects() {
  const int n = m_clustering.Items();
  m_sizes.assign(static_cast<size_t>(n), 1.0);
  m_merged.assign(static_cast<size_t>(n), 0);
  for (int s = 0; s < n - 1; ++s) {
    const SLinkageStep& step = m_clustering.Steps()[static_cast<size_t>(s)];
    const auto i = static_cast<size_t>(step.m_nMerged), j = static_cast<size_t>(step.m_nSurvivor);
    m_merged[i] = 1;
    m_scores[j] = CombinedSuspect(m_nMethod, m_scores[i], m_scores[j], m_sizes[i], m_sizes[j]);
    m_sizes[j] += m_sizes[i];
    int lowest = -1;
    double score = DBL_MAX;
    for (size_t k = 0; k < m_scores.size(); ++k)
      if (!m_merged[k] && m_scores[k] < score) score = m_scores[k], lowest = static_cast<int>(k);
    m_mergeCells.At(s, 3) = lowest;
    m_mergeCells.At(s, 4) = score;
  }
}

}  // namespace

void RegisterHierarchicalClusteringAtoms() {
  RegisterAtom<HacAtom>();
  RegisterAtom<Hac2Atom>();
}
