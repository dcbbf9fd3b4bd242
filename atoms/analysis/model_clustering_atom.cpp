// MODCLUST clusters the entries of a table (one point of as many
// coordinates as the table has fields per entry) and picks the number of
// clusters by the Bayesian information criterion: a Ward tree over one of
// two initial distances, and for every cluster count M from MinM to MaxM a
// Gaussian mixture fitted to the tree's partition into M clusters, scored
// BIC(M) = LL(M) - Alpha ((2d + 1) M - 1) ln(n) / 2. The M of the largest
// BIC, or a fixed NClusters, cuts the tree. The merge list, the labels and
// the (M, LL, BIC) rows go into three tables.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "atoms/analysis/mixture_model.h"
#include "atoms/analysis/mixture_training.h"
#include "dsp/statistics/hierarchical_clustering.h"
#include "spu/atom_registry.h"
#include "spu/kit_atom.h"

namespace {

// The variance floor of the fitted mixtures.
constexpr double kMinVar = 0.001;

class ModClustAtom : public AtomOf<ModClustAtom, KitAtom> {
 public:
  // With MinM and MaxM left at 0 no count is scored and everything ends in
  // one cluster: the meanings say what to give.
  static constexpr SInputDecl kInputs[] = {
      {L"InTable", EInputKind::kTable, L"name of the TABLE item of the n entries to cluster, one field per dimension"},
      {L"OutTable", EInputKind::kTable,
       L"name of a TABLE item of 3 or more fields that receives the n - 1 merges: i, j, distance"},
      {L"PartitionTable", EInputKind::kTable, L"name of a TABLE item that receives each entry's cluster label, from 0"},
      {L"BICTable", EInputKind::kTable,
       L"name of a TABLE item that receives one row per scored cluster count M: M, log-likelihood, BIC"},
      // Below 1 or above the entries, or no number: chosen by BIC.
      SInputDecl{L"NClusters", EInputKind::kInteger, 0.0,
                 L"fixed number of clusters; 0 (or outside 1 to n): the count of the largest BIC"}
          .ReadsUnreadableAs(0.0),
      {L"MinM", EInputKind::kInteger, 0.0, L"smallest cluster count scored, raised to 2"},
      {L"MaxM", EInputKind::kInteger, 0.0,
       L"largest cluster count scored, lowered to n; must be given to score any (e.g. 10)"},
      {L"Method", EInputKind::kInteger, 0.0, 0.0, 1.0,
       L"0: squared-difference distances, full covariances; 1: variance-normalised log distances, diagonal ones"},
      // An Alpha that is no number weighs 1.
      SInputDecl{L"Alpha", EInputKind::kNumber, 0.0, 0.0, 100.0,
                 L"weight of the BIC's penalty for parameters, 0 to 100 (1: the usual BIC; 0: none)"}
          .ReadsUnreadableAs(1.0)};
  static constexpr SAtomDescription kDescription{
      L"MODCLUST", kInputs, {},
      L"Ward clustering of a table's entries, the number of clusters chosen by the BIC of Gaussian mixtures"};
  static constexpr InputId kIn = InputOf(kInputs, L"InTable");
  static constexpr InputId kOut = InputOf(kInputs, L"OutTable");
  static constexpr InputId kPartition = InputOf(kInputs, L"PartitionTable");
  static constexpr InputId kBic = InputOf(kInputs, L"BICTable");
  static constexpr InputId kNClusters = InputOf(kInputs, L"NClusters");
  static constexpr InputId kMinM = InputOf(kInputs, L"MinM");
  static constexpr InputId kMaxM = InputOf(kInputs, L"MaxM");
  static constexpr InputId kMethod = InputOf(kInputs, L"Method");
  static constexpr InputId kAlpha = InputOf(kInputs, L"Alpha");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  void Distances();
  void Score(int row);

  ItemShare<CShellTable> m_in, m_merges, m_partition, m_bic;
  int32_t m_nClusters = 0, m_nMinM = 2, m_nMaxM = 0, m_nMethod = 0, m_nChosen = 0;
  double m_dAlpha = 0.0;
  CTableMatrix m_points, m_mergeCells, m_labelCells, m_bicCells;
  std::vector<double> m_distances, m_labels;
  std::vector<SLinkageStep> m_steps;
  CMixtureTraining m_training;
};

bool ModClustAtom::Setup() {
  if (IsTrial()) return true;
  const std::pair<InputId, ItemShare<CShellTable>*> tables[] = {
      {kIn, &m_in}, {kOut, &m_merges}, {kPartition, &m_partition}, {kBic, &m_bic}};
  for (const auto& table : tables)
    if (!TakeNumericTable(*this, *table.second, Value(table.first)))
      return Refuse(L"{} names no table with a numeric first field", table.first);
  if (m_merges->GetFieldCount(false) < 3) return Refuse(L"{} has fewer than 3 fields", kOut);
  const int entries = m_in->GetEntryCount();
  m_nClusters = Integer(kNClusters);
  if (m_nClusters < 1 || m_nClusters > entries) m_nClusters = 0;
  m_nMinM = std::max(Integer(kMinM), 2);
  // MaxM below MinM asks for no count (and no count of rows below 0).
  m_nMaxM = std::max(std::min(Integer(kMaxM), entries), m_nMinM - 1);
  m_nMethod = Integer(kMethod);
  m_dAlpha = Number(kAlpha);
  return true;
}

// Method 0: the squared difference of the points, each scaled by 0.7071068
// (about half the squared Euclidean distance). Method 1: twice the sum over
// the fields of log((x_if - x_jf)^2 / 4 + v), v the pooled variance of all
// fields, less 2 d ln v.
void ModClustAtom::Distances() {
  const int n = m_points.Rows(), d = m_points.Columns();
  const auto size = static_cast<size_t>(n);
  m_distances.assign(size * size, 0.0);
  double pooled = 0.0, offset = 0.0;
  if (m_nMethod == 1) {
    for (int f = 0; f < d; ++f) {
      const double* x = m_points.Column(f);
      double sum = 0.0;
      for (int i = 0; i < n; ++i) sum += x[i];
      const double mean = sum / n;
      for (int i = 0; i < n; ++i) pooled += (x[i] - mean) * (x[i] - mean);
    }
    pooled /= static_cast<double>(n) * d;
    offset = std::log(pooled) * d * 2.0;
  }
  const double logBase = std::log(2.718282);
  for (int j = 1; j < n; ++j)
    for (int i = 0; i < j; ++i) {
      double sum = 0.0;
      for (int f = 0; f < d; ++f) {
        const double xi = m_points.At(i, f), xj = m_points.At(j, f);
        if (m_nMethod == 0) {
          const double t = 0.7071068 * xi - 0.7071068 * xj;
          sum += t * t;
        } else {
          const double middle = (xi + xj) / 2.0;
          const double c = ((xi - middle) * (xi - middle) + (xj - middle) * (xj - middle)) / 2.0 + pooled;
          sum += std::log(c < DBL_MIN ? DBL_MIN : c) / logBase;
        }
      }
      const double distance = m_nMethod == 0 ? sum : 2.0 * sum - offset;
      m_distances[static_cast<size_t>(j) * size + static_cast<size_t>(i)] = distance;
      m_distances[static_cast<size_t>(i) * size + static_cast<size_t>(j)] = distance;
    }
}

// The BIC row of M = MinM + row from the tree cut into M clusters: a
// mixture started from that partition, one maximisation step and one
// posterior step. A fit that fails anywhere scores NaN, never chosen.
void ModClustAtom::Score(int row) {
  const int n = m_points.Rows(), d = m_points.Columns(), m = m_nMinM + row;
  double logLikelihood = NAN;
  if (m <= n) {
    m_labels.resize(static_cast<size_t>(n));
    CutLinkage(m_steps.data(), n - m, n, m_labels.data());
    NumberClusters(m_labels.data(), n, m);
    if (!m_training.Start(m_points, m_labels.data(), kMinVar, m_nMethod == 1) || !m_training.MaximisationStep() ||
        !m_training.PosteriorStep(logLikelihood))
      logLikelihood = NAN;
  }
  m_bicCells.At(row, 0) = m;
  m_bicCells.At(row, 1) = logLikelihood;
  m_bicCells.At(row, 2) =
      logLikelihood - std::log(static_cast<double>(n)) * static_cast<double>((2 * d + 1) * m - 1) * m_dAlpha * 0.5;
}

bool ModClustAtom::Compute() {
  ReadTableMatrix(*m_in, *GetOwner(), m_points);
  const int n = m_points.Rows();
  Distances();
  m_steps.resize(static_cast<size_t>(std::max(n - 1, 0)));
  if (AgglomerativeClustering(m_distances.data(), n, ELinkage::kWard, m_steps.data()) < n - 1)
    return Fail(L"GetMin() failed");
  const int rows = std::max(m_nMaxM - m_nMinM + 1, 0);
  m_bicCells.Resize(rows, 3);
  for (int r = 0; r < rows; ++r) Score(r);

  m_nChosen = m_nClusters;
  if (m_nClusters == 0) {
    double best = -DBL_MAX;
    for (int r = 0; r < rows; ++r)
      if (m_bicCells.At(r, 2) > best) best = m_bicCells.At(r, 2), m_nChosen = static_cast<int32_t>(m_bicCells.At(r, 0));
  }
  m_labels.resize(static_cast<size_t>(n));
  CutLinkage(m_steps.data(), std::clamp(n - m_nChosen, 0, std::max(n - 1, 0)), n, m_labels.data());
  NumberClusters(m_labels.data(), n, m_nChosen);

  m_mergeCells.Resize(std::max(n - 1, 0), 3);
  for (int s = 0; s < n - 1; ++s) {
    const SLinkageStep& step = m_steps[static_cast<size_t>(s)];
    m_mergeCells.At(s, 0) = step.m_nMerged;
    m_mergeCells.At(s, 1) = step.m_nSurvivor;
    m_mergeCells.At(s, 2) = step.m_dDistance;
  }
  m_labelCells.Resize(n, 1);
  std::copy(m_labels.begin(), m_labels.end(), m_labelCells.Column(0));
  if (!WriteTableMatrix(*m_merges, *GetOwner(), m_mergeCells) ||
      !WriteTableMatrix(*m_partition, *GetOwner(), m_labelCells) || !WriteTableMatrix(*m_bic, *GetOwner(), m_bicCells))
    return Fail(L"set table entry data failed");
  return true;
}

}  // namespace

void RegisterModelClusteringAtom() { RegisterAtom<ModClustAtom>(); }
