// GMMDENS scores frames fixed at preparation against a Gaussian mixture that
// it rereads from its tables every step: the log-likelihood (total or per
// frame) and the posterior of every component for every frame.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "atoms/analysis/mixture_atoms.h"
#include "atoms/analysis/mixture_model.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"
#include "spu/output_write.h"
#include "shell/values/num_matrix.h"

namespace {

// Setup copies the frames and takes shares of the four tables; Compute then builds m_model from
// three of them, scores m_frames against it and writes the posteriors to the fourth. The frames'
// column count is the dimension the model tables must fit.
class GmmDensityAtom : public AtomOf<GmmDensityAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"InTable", EInputKind::kAny,
       L"the frames, fixed at preparation: a matrix, one row per frame, or the name of a TABLE item of them"},
      {L"MeanTable", EInputKind::kText, L"name of the TABLE item of means, one row per component"},
      {L"SigmaTable", EInputKind::kText,
       L"name of the TABLE item of covariance matrices, d rows per component (as EM writes them)"},
      {L"WTable", EInputKind::kText, L"name of the TABLE item of weights, one row per component"},
      {L"APosterioriTable", EInputKind::kText,
       L"name of a TABLE item that receives each frame's component posteriors, one field per component"},
      {L"Diagonal", EInputKind::kInteger, 0.0, 0.0, 1.0,
       L"1: only the diagonals of the covariance matrices are used; 0: full matrices"},
      {L"DivByLength", EInputKind::kInteger, 0.0, 0.0, 1.0,
       L"1: the log-likelihood is divided by the number of frames"}};
  static constexpr SOutputDecl kOutputs[] = {{L"LogLikelihood", L"log-likelihood of the frames under the mixture"}};
  static constexpr SAtomDescription kDescription{
      L"GMMDENS", kInputs, kOutputs,
      L"log-likelihood and component posteriors of frames under a Gaussian mixture held in tables"};
  static constexpr InputId kIn = InputOf(kInputs, L"InTable");
  static constexpr InputId kMean = InputOf(kInputs, L"MeanTable");
  static constexpr InputId kSigma = InputOf(kInputs, L"SigmaTable");
  static constexpr InputId kWeight = InputOf(kInputs, L"WTable");
  static constexpr InputId kPosterior = InputOf(kInputs, L"APosterioriTable");
  static constexpr InputId kDiagonal = InputOf(kInputs, L"Diagonal");
  static constexpr InputId kDivByLength = InputOf(kInputs, L"DivByLength");
  static constexpr OutputId kLogLikelihood = OutputOf(kOutputs, L"LogLikelihood");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  bool LoadFrames(const CShellData* pValue);

  CTableMatrix m_frames;
  // Taken in Setup and held between steps, which is why Compute dereferences them unchecked.
  ItemShare<CShellTable> m_means, m_sigmas, m_weights, m_posteriors;
  // Kept as members so that their storage can serve again at the next step.
  CTableMatrix m_meanCells, m_sigmaCells, m_weightCells, m_posteriorCells;
  SMixtureModel m_model;
  SPosteriorWork m_work;
  // Outlives the step because the next Setup shapes the output from it.
  double m_dLogLikelihood = 0.0;
  bool m_bDiagonal = false;
  bool m_bDivByLength = false;
};

// A matrix value gives one frame per row; a text names a TABLE item whose
// entries are the frames (one entry is one frame of all its fields).
bool GmmDensityAtom::LoadFrames(const CShellData* pValue) {
  // A missing value counts as empty and so matches neither branch below.
  const int type = pValue ? pValue->GetType() : CShellData::TypeEmpty;
  if (type == CShellData::TypeMatrix || type == CShellData::TypeVector || type == CShellData::TypeScalar) {
    const CNumMatrix& x = *pValue->GetNumMatrix();
    m_frames.Resize(x.GetRows(), x.GetColumns());
    // Copied element by element into the atom's own matrix: columns {1, 0.5} and {-1, 0} become
    // the frames (1, -1) and (0.5, 0).
    for (int c = 0; c < x.GetColumns(); ++c)
      for (int r = 0; r < x.GetRows(); ++r) m_frames.At(r, c) = x.GetAt(r, c);
  } else if (type == CShellData::TypeString) {
    ItemShare<CShellTable> table;
    if (!table.Take(*this, pValue)) return false;
    ReadTableMatrix(*table, *GetOwner(), m_frames);
  }
  return m_frames.Rows() >= 1 && m_frames.Columns() >= 1;
}

bool GmmDensityAtom::Setup() {
  // Shows the whole part of the last step's result, 0 before the first step: -12.7 gives -12. It
  // precedes the trial return, so a trial shapes the output too.
  ShapeScalar(kLogLikelihood, std::trunc(m_dLogLikelihood));
  if (IsTrial()) return true;
  if (!LoadFrames(Value(kIn))) return Refuse(L"{} holds no frames", kIn);
  // Checked in this order, so the refusal names the first input that fails. The posterior table
  // needs a numeric first field as well, though it is only written.
  const std::pair<InputId, ItemShare<CShellTable>*> tables[] = {
      {kMean, &m_means}, {kSigma, &m_sigmas}, {kWeight, &m_weights}, {kPosterior, &m_posteriors}};
  for (const auto& table : tables)
    if (!TakeNumericTable(*this, *table.second, Value(table.first)))
      return Refuse(L"{} names no table with a numeric first field", table.first);
  m_bDiagonal = Integer(kDiagonal) == 1;
  m_bDivByLength = Integer(kDivByLength) == 1;
  return true;
}

bool GmmDensityAtom::Compute() {
  ReadTableMatrix(*m_means, *GetOwner(), m_meanCells);
  ReadTableMatrix(*m_sigmas, *GetOwner(), m_sigmaCells);
  ReadTableMatrix(*m_weights, *GetOwner(), m_weightCells);
  // For frames of 2 columns and two components this takes 2 weights, 2 rows of means and 4 rows of
  // covariances. Failing here, before anything is written, leaves the old posteriors in their
  // table.
  if (!ModelFromTables(m_weightCells, m_meanCells, m_sigmaCells, m_frames.Columns(), m_model))
    return Fail(L"the model tables do not fit the frames");
  double logLikelihood = 0.0;
  // With kZeroOnEmpty a frame of zero density under every component gets a row of zeros instead of
  // failing the step; a singular covariance does fail it.
  if (!MixturePosteriors(m_frames, m_model, m_bDiagonal, EPosteriorRows::kZeroOnEmpty, m_posteriorCells, m_work,
                         logLikelihood))
    return Fail(L"posterior step failed");
  // LoadFrames accepts no fewer than one frame, so the divisor is never 0. A total of -6 over 3
  // frames gives -2.
  if (m_bDivByLength) logLikelihood /= m_frames.Rows();
  // Clamping must follow the division: a sum of minus infinity ends at -DBL_MAX, whereas clamping
  // first would leave -DBL_MAX / 2 for two frames.
  m_dLogLikelihood = std::clamp(logLikelihood, -DBL_MAX, DBL_MAX);
  WriteScalar(Out(kLogLikelihood), m_dLogLikelihood);
  if (!WriteTableMatrix(*m_posteriors, *GetOwner(), m_posteriorCells)) return Fail(L"set table entry data failed");
  return true;
}

}  // namespace

void RegisterGmmDensityAtom() { RegisterAtom<GmmDensityAtom>(); }
