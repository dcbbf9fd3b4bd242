// MCLUST and KMEANS: clustering of the rows of a table, each row a point of
// as many coordinates as the table has fields, once per step over all rows.
// A cell without a number reads as the cell read before it (0 first).

#include "atoms/analysis/analysis_atoms.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "items/table/shell_table.h"
#include "spu/atom_registry.h"
#include "spu/item_share.h"
#include "spu/output_write.h"
#include "spu/track_atom.h"

namespace {

// The first nFields cells of every row, row by row, into values.
void ReadCells(const CShellTable& table, int nRows, int nFields, std::vector<double>& values) {
  values.resize(static_cast<size_t>(nRows) * static_cast<size_t>(nFields));
  double last = 0.0;
  size_t k = 0;
  for (int r = 0; r < nRows; ++r) {
    for (int f = 0; f < nFields; ++f, ++k) {
      double v = 0.0;
      if (table.GetCellNumber(r, f, &v)) last = v;
      values[k] = last;
    }
  }
}

double Distance(std::span<const double> a, std::span<const double> b) {
  double sum = 0.0;
  for (size_t d = 0; d < a.size(); ++d) sum += (a[d] - b[d]) * (a[d] - b[d]);
  return std::sqrt(sum);
}

// True when both have the same size and every element compares equal (a
// NaN never does).
bool MatricesEqual(std::span<const double> a, std::span<const double> b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// Centres by the mountain method: every point's potential is the sum of
// exp(-Alpha distance) to all points; the point of the highest potential
// becomes a centre and the potentials fall around it by its potential times
// exp(-Beta distance), until MaxIt centres are found or the peak falls to
// Threshold times the first peak.
class MClustAtom : public AtomOf<MClustAtom, TrackAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"InTable", EInputKind::kTable,
       L"name of an extended TABLE item of points, one row each, one field per coordinate"},
      {L"OutTable", EInputKind::kTable,
       L"name of an extended TABLE item that receives the centres found, one row each"},
      {L"Alpha", EInputKind::kNumber, 0.0, kAboveZero, kUnbounded, {}, L"is no number above 0",
       L"steepness of a point's potential, exp(-Alpha distance); must be given above 0"},
      {L"Beta", EInputKind::kNumber, 0.0, kAboveZero, kUnbounded, {}, L"is no number above 0",
       L"steepness of the potential removed around each centre found; must be given above 0"},
      {L"Threshold", EInputKind::kNumber, 0.0, 0.0,
       L"search stops when the highest potential falls to this share of the first; 0: only MaxIt stops it"},
      {L"MaxIt", EInputKind::kInteger, 0.0, 1.0, L"most centres to find; must be given, 1 or more"}};
  static constexpr SOutputDecl kOutputs[] = {{L"Iterations", L"number of centres found"}};
  static constexpr SAtomDescription kDescription{
      L"MCLUST", kInputs, kOutputs,
      L"cluster centres of a table's rows by the mountain method"};
  static constexpr InputId kIn = InputOf(kInputs, L"InTable");
  static constexpr InputId kOut = InputOf(kInputs, L"OutTable");
  static constexpr InputId kAlpha = InputOf(kInputs, L"Alpha");
  static constexpr InputId kBeta = InputOf(kInputs, L"Beta");
  static constexpr InputId kThreshold = InputOf(kInputs, L"Threshold");
  static constexpr InputId kMaxIt = InputOf(kInputs, L"MaxIt");
  static constexpr OutputId kIterations = OutputOf(kOutputs, L"Iterations");

 protected:
  bool Setup() override {
    ShapeScalar(kIterations, m_nCounter);
    if (IsTrial()) return true;
    if (!m_in.Take(*this, Value(kIn))) return Refuse(L"{} names no extended TABLE item", kIn);
    if (!m_in->AreFieldsNumeric(0, 2)) return Refuse(L"the fields 0 and 1 of {} are not both numeric", kIn);
    if (!m_out.Take(*this, Value(kOut))) return Refuse(L"{} names no extended TABLE item", kOut);
    if (!m_out->AreFieldsNumeric(0, 2)) return Refuse(L"the fields 0 and 1 of {} are not both numeric", kOut);
    m_alpha = Number(kAlpha);
    m_beta = Number(kBeta);
    m_threshold = Number(kThreshold);
    m_nMaxIt = Integer(kMaxIt);
    return true;
  }
  bool Compute() override;

 private:
  ItemShare<CShellTable> m_in, m_out;
  double m_alpha = 1.0, m_beta = 1.0, m_threshold = 0.0;
  int32_t m_nMaxIt = 1, m_nCounter = 0;
  std::vector<double> m_points, m_potentials, m_centres;
};

bool MClustAtom::Compute() {
  int n = 0, d = 0;
  {
    CTableLock lock(*m_in, *GetOwner());
    n = std::max(m_in->GetRowCount(), 0);
    d = m_in->GetFieldCount(false);
    ReadCells(*m_in, n, d, m_points);
  }
  const auto dims = static_cast<size_t>(d);
  auto point = [&](int i) { return std::span<const double>(m_points).subspan(static_cast<size_t>(i) * dims, dims); };
  m_potentials.assign(static_cast<size_t>(n), 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) m_potentials[static_cast<size_t>(i)] += std::exp(-m_alpha * Distance(point(i), point(j)));
  if (static_cast<double>(m_nMaxIt) * static_cast<double>(dims) > 1 << 24)
    return Refuse(L"{} centres of the fields of {} take more than 16777216 values", kMaxIt, kIn);
  m_centres.assign(static_cast<size_t>(m_nMaxIt) * dims, 0.0);
  int found = 0;
  double reference = 0.0;
  if (m_threshold < 1.0 && n > 0) {
    for (;;) {
      const auto top = std::max_element(m_potentials.begin(), m_potentials.end());  // the first of equal ones
      const double peak = *top;
      const int c = static_cast<int>(top - m_potentials.begin());
      if (found == 0) reference = peak;
      std::copy_n(point(c).begin(), dims, m_centres.begin() + static_cast<ptrdiff_t>(found * dims));
      if (++found == m_nMaxIt) break;
      for (int i = 0; i < n; ++i)
        m_potentials[static_cast<size_t>(i)] -= peak * std::exp(-m_beta * Distance(point(i), point(c)));
      const double ratio = m_threshold == 0.0 ? 1.0 : peak / reference;
      if (!(ratio > m_threshold)) break;
    }
  }
  m_nCounter = found;
  WriteScalar(Out(kIterations), found);
  return ReplaceRows(*m_out, found, d, m_centres) || Fail(L"add/set table entry failed");
}

// K-means from the centres of CenterTable: every point joins its nearest
// centre (the first of equal ones), each centre moves to the mean of its
// points, until no centre moves or MaxIt passes (0: no limit) have run. A
// centre that loses all its points stays where it was, and its cluster
// stays empty for the rest of the step.
class KMeansAtom : public AtomOf<KMeansAtom, TrackAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"InTable", EInputKind::kTable,
       L"name of an extended TABLE item of points, one row each, one field per coordinate"},
      {L"CenterTable", EInputKind::kTable,
       L"name of an extended TABLE item of starting centres, one row each, at least one, with as many fields as "
       L"InTable; rewritten with the final ones: a centre that gets no point stays where it was"},
      {L"OutTable", EInputKind::kTable,
       L"name of an extended TABLE item that receives each point's cluster, the row of its centre from 0"},
      {L"ClusterSizeTable", EInputKind::kTable,
       L"name of an extended TABLE item that receives the number of points of each cluster"},
      {L"MaxIt", EInputKind::kInteger, 0.0, 0.0, L"most passes; 0: until no centre moves"}};
  static constexpr SOutputDecl kOutputs[] = {{L"Iterations", L"passes run"}};
  static constexpr SAtomDescription kDescription{
      L"KMEANS", kInputs, kOutputs,
      L"k-means clustering of a table's rows from given starting centres"};
  static constexpr InputId kMaxIt = InputOf(kInputs, L"MaxIt");
  static constexpr OutputId kIterations = OutputOf(kOutputs, L"Iterations");
  static constexpr InputId kTables[] = {InputOf(kInputs, L"InTable"), InputOf(kInputs, L"CenterTable"),
                                        InputOf(kInputs, L"OutTable"), InputOf(kInputs, L"ClusterSizeTable")};

 protected:
  bool Setup() override {
    ShapeScalar(kIterations, m_nCounter);
    if (IsTrial()) return true;
    for (size_t t = 0; t < 4; ++t) {
      if (!m_tables[t].Take(*this, Value(kTables[t]))) return Refuse(L"{} names no extended TABLE item", kTables[t]);
      if (!m_tables[t]->AreFieldsNumeric(0, 1)) return Refuse(L"the field 0 of {} is not numeric", kTables[t]);
    }
    // Every point needs a centre to join, of as many coordinates as it has.
    if (m_tables[1]->GetRowCount() < 1) return Refuse(L"{} holds no centre", kTables[1]);
    if (m_tables[1]->GetFieldCount(false) < m_tables[0]->GetFieldCount(false))
      return Refuse(L"{} has fewer fields than {}", kTables[1], kTables[0]);
    m_nMaxIt = Integer(kMaxIt);
    return true;
  }
  bool Compute() override;

 private:
  bool Converged() const;

  ItemShare<CShellTable> m_tables[4];  // points, centres, assignments, cluster sizes
  int32_t m_nMaxIt = 0, m_nCounter = 0;
  size_t m_nDims = 0;
  std::vector<double> m_points, m_centres, m_previous, m_labels, m_sizes;
  std::vector<char> m_emptied;  // clusters that lost all their points in this step
};

// No centre of a cluster with points has moved (an empty one stays where it
// was, a centre without a number too).
bool KMeansAtom::Converged() const {
  for (size_t k = 0; k < m_sizes.size(); ++k) {
    const std::span<const double> now = std::span<const double>(m_centres).subspan(k * m_nDims, m_nDims);
    const std::span<const double> before = std::span<const double>(m_previous).subspan(k * m_nDims, m_nDims);
    if (m_sizes[k] > 0.0 && !MatricesEqual(now, before)) return false;
  }
  return true;
}

bool KMeansAtom::Compute() {
  int n = 0, d = 0, clusters = 0;
  // One table lock at a time: a circuit holding the other table and
  // waiting for this one cannot deadlock with us.
  {
    CTableLock points(*m_tables[0], *GetOwner());
    n = std::max(m_tables[0]->GetRowCount(), 0);
    d = m_tables[0]->GetFieldCount(false);
    ReadCells(*m_tables[0], n, d, m_points);
  }
  {
    CTableLock centres(*m_tables[1], *GetOwner());
    clusters = std::max(m_tables[1]->GetRowCount(), 0);
    ReadCells(*m_tables[1], clusters, d, m_centres);
  }
  m_nDims = static_cast<size_t>(d);
  const size_t dims = m_nDims;
  auto row = [&](std::vector<double>& m, size_t i) { return std::span<double>(m).subspan(i * dims, dims); };
  m_labels.assign(static_cast<size_t>(n), 0.0);
  m_sizes.assign(static_cast<size_t>(clusters), 0.0);
  m_emptied.assign(static_cast<size_t>(clusters), 0);
  int passes = 0;
  while (clusters > 0) {
    ++passes;
    std::fill(m_sizes.begin(), m_sizes.end(), 0.0);
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
      double nearest = std::numeric_limits<double>::infinity();
      for (size_t k = 0; k < static_cast<size_t>(clusters); ++k) {
        if (m_emptied[k]) continue;
        const double distance = Distance(row(m_points, i), row(m_centres, k));
        if (distance < nearest) {
          nearest = distance;
          m_labels[i] = static_cast<double>(k);
        }
      }
      if (i > 0 && std::isinf(nearest)) m_labels[i] = m_labels[i - 1];
      m_sizes[static_cast<size_t>(m_labels[i])] += 1.0;
    }
    m_previous = m_centres;
    std::fill(m_centres.begin(), m_centres.end(), 0.0);
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
      const std::span<double> centre = row(m_centres, static_cast<size_t>(m_labels[i]));
      const std::span<double> x = row(m_points, i);
      for (size_t j = 0; j < dims; ++j) centre[j] += x[j];
    }
    for (size_t k = 0; k < static_cast<size_t>(clusters); ++k) {
      if (m_sizes[k] > 0.0) {
        for (double& v : row(m_centres, k)) v /= m_sizes[k];
      } else {
        std::ranges::copy(row(m_previous, k), row(m_centres, k).begin());
        m_emptied[k] = 1;
      }
    }
    if ((m_nMaxIt >= 1 && passes >= m_nMaxIt) || Converged()) break;
  }
  m_nCounter = passes;
  WriteScalar(Out(kIterations), passes);
  const bool bWritten = ReplaceRows(*m_tables[1], clusters, d, m_centres) &&
                        ReplaceRows(*m_tables[2], n, 1, m_labels) && ReplaceRows(*m_tables[3], clusters, 1, m_sizes);
  return bWritten || Fail(L"add/set table entry failed");
}

}  // namespace

void RegisterClusteringAtoms() {
  RegisterAtom<MClustAtom>();
  RegisterAtom<KMeansAtom>();
}
