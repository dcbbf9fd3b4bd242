// CMR removes given means (and divides by given deviations) field by field
// from a numeric table in place; CONVERTLL2DIST turns a square table of
// log-likelihoods into the list of pairwise distances, the upper triangle
// with the diagonal, row by row, in one field of another table.

#include <utility>

#include "atoms/analysis/analysis_atoms.h"
#include "atoms/analysis/mixture_model.h"
#include "spu/atom_registry.h"
#include "spu/kit_atom.h"

namespace {

// Each cycle reads all three tables afresh, normalises the values in m_data and writes them back
// to InTable. A further cycle starts from the result of the last one, so the means are removed
// again.
class CmrAtom : public AtomOf<CmrAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"InTable", EInputKind::kText, L"the name of the numeric TABLE normalised in place, field by field"},
      {L"MeanTable", EInputKind::kText,
       L"the name of the TABLE whose row f, field 0, holds the mean removed from field f"},
      {L"SDTable", EInputKind::kText,
       L"the name of the TABLE whose row f, field 0, holds the deviation field f is divided by"},
      {L"DivSD", EInputKind::kInteger, 0.0,
       L"1: also divide by the deviations; any other number: remove the means only"}};
  static constexpr SAtomDescription kDescription{
      L"CMR", kInputs, {},
      L"Removes given means from a numeric TABLE field by field, optionally dividing by deviations."};
  static constexpr InputId kIn = InputOf(kInputs, L"InTable");
  static constexpr InputId kMean = InputOf(kInputs, L"MeanTable");
  static constexpr InputId kDeviation = InputOf(kInputs, L"SDTable");
  static constexpr InputId kDivSd = InputOf(kInputs, L"DivSD");

 protected:
  bool Setup() override {
    if (IsTrial()) return true;
    // All three tables must be there even when DivSD leaves the deviations unused, since Compute
    // reads each of them.
    const std::pair<InputId, ItemShare<CShellTable>*> tables[] = {
        {kIn, &m_in}, {kMean, &m_means}, {kDeviation, &m_deviations}};
    for (const auto& [id, pTable] : tables)
      if (!TakeNumericTable(*this, *pTable, Value(id)))
        return Refuse(L"{} names no table with a numeric first field", id);
    // Read at preparation alone, so a later change of DivSD has no effect until the next Setup.
    m_bDivide = Integer(kDivSd) == 1;
    return true;
  }
  bool Compute() override {
    ReadTableMatrix(*m_in, *GetOwner(), m_data);
    ReadTableMatrix(*m_means, *GetOwner(), m_meanCells);
    ReadTableMatrix(*m_deviations, *GetOwner(), m_deviationCells);
    const int fields = m_data.Columns();
    // The sizes are checked each cycle, before a value changes, so a refusal leaves InTable as it
    // was. Too few deviations matter when dividing and pass otherwise.
    if (m_meanCells.Rows() < fields) return Refuse(L"{} has fewer entries than {} has fields", kMean, kIn);
    if (m_bDivide && m_deviationCells.Rows() < fields)
      return Refuse(L"{} has fewer entries than {} has fields", kDeviation, kIn);
    for (int f = 0; f < fields; ++f) {
      double* x = m_data.Column(f);
      for (int e = 0; e < m_data.Rows(); ++e) {
        // Field f of the data goes with row f of the other tables. The mean goes first: 3 with
        // mean 2 and deviation 0.5 becomes (3 - 2) / 0.5 = 2.
        x[e] -= m_meanCells.At(f, 0);
        if (m_bDivide) x[e] /= m_deviationCells.At(f, 0);
      }
    }
    if (!WriteTableMatrix(*m_in, *GetOwner(), m_data)) return Fail(L"set table entry data failed");
    return true;
  }

 private:
  ItemShare<CShellTable> m_in, m_means, m_deviations;
  // Members rather than locals, so their storage can serve the next cycle.
  CTableMatrix m_data, m_meanCells, m_deviationCells;
  bool m_bDivide = false;
};

// Compute builds the whole list in m_distances before it writes, so a table refused there leaves
// OutTable untouched.
class ConvertLl2DistAtom : public AtomOf<ConvertLl2DistAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"InTable", EInputKind::kText, L"the name of the square TABLE of log-likelihoods s(i, j): row i, field j"},
      {L"OutTable", EInputKind::kText,
       L"the name of the TABLE that gets the distances s(i,i) + s(j,j) - s(i,j) - s(j,i), one per row in field 0: "
       L"(0,0), (0,1), ..., (1,1), ..."}};
  static constexpr SAtomDescription kDescription{
      L"CONVERTLL2DIST", kInputs, {}, L"Turns a square TABLE of log-likelihoods into the list of pairwise distances."};
  static constexpr InputId kIn = InputOf(kInputs, L"InTable");
  static constexpr InputId kOut = InputOf(kInputs, L"OutTable");

 protected:
  bool Setup() override {
    if (IsTrial()) return true;
    if (!TakeNumericTable(*this, m_in, Value(kIn))) return Refuse(L"{} names no table with a numeric first field", kIn);
    if (m_in->GetFieldCount(false) != m_in->GetEntryCount()) return Refuse(L"{} is not square", kIn);
    if (!TakeNumericTable(*this, m_out, Value(kOut)))
      return Refuse(L"{} names no table with a numeric first field", kOut);
    return true;
  }
  bool Compute() override {
    ReadTableMatrix(*m_in, *GetOwner(), m_scores);
    const int n = m_scores.Rows();
    // The table may have changed since Setup, and the loops reach column n - 1. More fields than
    // rows pass here, the extra ones unused.
    if (m_scores.Columns() < n) return Refuse(L"{} is not square", kIn);
    // Row i adds n - i pairs: 3 + 2 + 1 = 6 for n 3.
    m_distances.Resize(n * (n + 1) / 2, 1);
    // k counts on across the rows, giving (0,0), (0,1), (1,1) for n 2. With rows -1 -5 and -4 -2
    // the middle entry is ((-1 + 5) - 2) + 4 = 6. The diagonal is set to 0 directly, so it is
    // exact even for a score that is not finite.
    int k = 0;
    for (int i = 0; i < n; ++i)
      for (int j = i; j < n; ++j, ++k)
        m_distances.At(k, 0) = i == j ? 0.0
                                      : ((m_scores.At(i, i) - m_scores.At(i, j)) + m_scores.At(j, j)) - m_scores.At(j, i);
    if (!WriteTableMatrix(*m_out, *GetOwner(), m_distances)) return Fail(L"set table entry data failed");
    return true;
  }

 private:
  ItemShare<CShellTable> m_in, m_out;
  CTableMatrix m_scores, m_distances;
};

}  // namespace

void RegisterTableDistanceAtoms() {
  RegisterAtom<CmrAtom>();
  RegisterAtom<ConvertLl2DistAtom>();
}
