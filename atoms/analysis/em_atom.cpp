// EM trains a Gaussian mixture on the frames of a table by expectation
// maximisation, from a starting assignment of frames to components, and
// writes weights, means, covariances and posteriors into tables. Each step
// is one complete training.

#include <cmath>

#include "atoms/analysis/mixture_atoms.h"
#include "atoms/analysis/mixture_model.h"
#include "atoms/analysis/mixture_training.h"
#include "spu/atom_registry.h"
#include "spu/kit_atom.h"
#include "spu/output_write.h"

namespace {

// Takes the six tables in Setup and, in Compute, reads frames and members afresh, trains and
// writes the results. Init passes the two matrices to m_training, which holds the model and the
// posteriors; Compute then alternates its maximisation and posterior steps, and WriteTables copies
// the outcome into the tables. The table shares and the settings come from a Setup that is no
// trial, so that has to succeed before Compute can run.
class EmAtom : public AtomOf<EmAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"InTable", EInputKind::kText,
       L"name of the TABLE item of feature frames, one row per frame, one field per dimension"},
      {L"MeanTable", EInputKind::kText, L"name of a TABLE item that receives the means, one row per component"},
      {L"MemberTable", EInputKind::kText,
       L"name of a TABLE item whose field 0 gives each frame's starting component, 0 to K - 1"},
      {L"SigmaTable", EInputKind::kText,
       L"name of a TABLE item that receives the covariance matrices, d rows per component"},
      {L"WTable", EInputKind::kText, L"name of a TABLE item that receives the weights, one row per component"},
      {L"APosterioriTable", EInputKind::kText,
       L"name of a TABLE item that receives each frame's component posteriors, one field per component"},
      {L"MinVar", EInputKind::kNumber, 0.0, 0.0, L"variance floor"},
      {L"MaxIt", EInputKind::kInteger, 0.0, 0.0, L"iteration limit; 0: until the log-likelihood stops rising"},
      {L"LikelihoodThreshold", EInputKind::kNumber, 0.0, 0.0,
       L"training stops when the log-likelihood changes by less"},
      {L"Diagonal", EInputKind::kInteger, 0.0, 0.0, 1.0, L"1: diagonal covariance matrices; 0: full ones"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"Iterations", L"iterations the training took"},
      {L"LogLikelihood", L"log-likelihood of the frames under the trained mixture"}};
  static constexpr SAtomDescription kDescription{
      L"EM", kInputs, kOutputs,
      L"trains a Gaussian mixture on the frames of a table by expectation maximisation, into tables"};
  // The ids are found by name, so the code below does not depend on the order of kInputs.
  static constexpr InputId kIn = InputOf(kInputs, L"InTable");
  static constexpr InputId kMean = InputOf(kInputs, L"MeanTable");
  static constexpr InputId kMember = InputOf(kInputs, L"MemberTable");
  static constexpr InputId kSigma = InputOf(kInputs, L"SigmaTable");
  static constexpr InputId kWeight = InputOf(kInputs, L"WTable");
  static constexpr InputId kPosterior = InputOf(kInputs, L"APosterioriTable");
  static constexpr InputId kMinVar = InputOf(kInputs, L"MinVar");
  static constexpr InputId kMaxIt = InputOf(kInputs, L"MaxIt");
  static constexpr InputId kThreshold = InputOf(kInputs, L"LikelihoodThreshold");
  static constexpr InputId kDiagonal = InputOf(kInputs, L"Diagonal");
  static constexpr OutputId kIterations = OutputOf(kOutputs, L"Iterations");
  static constexpr OutputId kLogLikelihood = OutputOf(kOutputs, L"LogLikelihood");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  bool Init();
  bool WriteTables();

  ItemShare<CShellTable> m_in, m_means, m_sigmas, m_members, m_weights, m_posteriors;
  // Members rather than locals, so that later steps can reuse their storage.
  CTableMatrix m_frames, m_memberCells;
  CTableMatrix m_meanCells, m_sigmaCells, m_weightCells;
  CMixtureTraining m_training;
  double m_dMinVar = 0.0, m_dThreshold = 0.0, m_dLogLikelihood = 0.0;
  int32_t m_nMaxIt = 0, m_nIterations = 0;
  bool m_bDiagonal = false;
};

bool EmAtom::Setup() {
  // Both outputs are shaped before the trial check, so a trial gets them without needing the
  // tables.
  ShapeScalar(kIterations, m_nIterations);
  ShapeScalar(kLogLikelihood, std::trunc(m_dLogLikelihood));
  if (IsTrial()) return true;
  const std::pair<InputId, ItemShare<CShellTable>*> tables[] = {{kIn, &m_in},           {kMean, &m_means},
                                                                {kSigma, &m_sigmas},    {kMember, &m_members},
                                                                {kWeight, &m_weights},  {kPosterior, &m_posteriors}};
  // The result tables have to pass the same check as the sources; the first one that fails is
  // named in the refusal.
  for (const auto& table : tables)
    if (!TakeNumericTable(*this, *table.second, Value(table.first)))
      return Refuse(L"{} names no table with a numeric first field", table.first);
  m_dMinVar = Number(kMinVar);
  m_nMaxIt = Integer(kMaxIt);
  m_dThreshold = Number(kThreshold);
  m_bDiagonal = Integer(kDiagonal) == 1;
  return true;
}

// The starting estimates from the hard assignment of the member table: every
// component needs at least one member, and member indices start at 0.
bool EmAtom::Init() {
  // Read in each step, not in Setup, so changes made to the tables between steps count.
  ReadTableMatrix(*m_in, *GetOwner(), m_frames);
  ReadTableMatrix(*m_members, *GetOwner(), m_memberCells);
  // Surplus member rows are accepted, but every frame needs one, and Column(0) needs a field to
  // read.
  if (m_memberCells.Rows() < m_frames.Rows() || m_memberCells.Columns() < 1) return false;
  return m_training.Start(m_frames, m_memberCells.Column(0), m_dMinVar, m_bDiagonal);
}

bool EmAtom::WriteTables() {
  ModelToTables(m_training.Model(), m_weightCells, m_meanCells, m_sigmaCells);
  // The chain stops at the first write that fails, so the tables after it keep their former
  // contents.
  return WriteTableMatrix(*m_means, *GetOwner(), m_meanCells) && WriteTableMatrix(*m_sigmas, *GetOwner(), m_sigmaCells) &&
         WriteTableMatrix(*m_weights, *GetOwner(), m_weightCells) &&
         WriteTableMatrix(*m_posteriors, *GetOwner(), m_training.Posteriors());
}

bool EmAtom::Compute() {
  m_dLogLikelihood = 0.0;
  m_nIterations = 0;
  // Nothing has been written at this point, so a refused start leaves the result tables as they
  // were.
  if (!Init()) return Fail(L"Init() failed");
  // The first log-likelihood is compared with this 0 as well. It is often negative, which would
  // look like a fall; the test for m_nIterations > 0 below keeps that from ending the training
  // after one pass.
  double previous = 0.0;
  if (m_training.MaximisationStep()) {
    for (;;) {
      if (!m_training.PosteriorStep(m_dLogLikelihood)) break;
      const double change = std::fabs(m_dLogLikelihood - previous);
      // With the default threshold of 0 the first comparison is never true, so an unchanged value
      // needs the second one.
      if (change < m_dThreshold || change == 0.0) break;
      // Checked after the posterior step, so the posteriors and the log-likelihood belong to the
      // last estimates. A limit of 3 allows four maximisation steps: the one before the loop and
      // one per counted iteration.
      if (m_nMaxIt != 0 && m_nIterations == m_nMaxIt) break;
      // Without a limit, rounding can make the log-likelihood alternate for
      // ever: the training also ends when it stops rising.
      if (m_nMaxIt == 0 && m_nIterations > 0 && m_dLogLikelihood <= previous) break;
      ++m_nIterations;
      previous = m_dLogLikelihood;
      if (!m_training.MaximisationStep()) break;
    }
  }
  // Reached however the loop ended: a maximisation or posterior step that fails only stops the
  // training, and the model as it then stands is written. If the very first maximisation step
  // fails, both outputs are 0.
  if (!WriteTables()) return Fail(L"set table entry data failed");
  WriteScalar(Out(kIterations), m_nIterations);
  WriteScalar(Out(kLogLikelihood), m_dLogLikelihood);
  return true;
}

}  // namespace

void RegisterEmAtom() { RegisterAtom<EmAtom>(); }
