// EM trains a Gaussian mixture on the frames of a table by expectation
// maximisation, from a starting assignment of frames to components, and
// writes weights, means, covariances and posteriors into tables. Each step
// is one complete training.

#include <cmath>

#include "atoms/analysis/mixture_atoms.h"
#include "atoms/analysis/mixture_model.h"
#include "dsp/statistics/covariance_regularisation.h"
#include "dsp/statistics/gaussian_mixture.h"
#include "spu/atom_registry.h"
#include "spu/kit_atom.h"
#include "spu/output_write.h"

namespace {

class EmAtom : public AtomOf<EmAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {{L"InTable"},
                                           {L"MeanTable"},
                                           {L"MemberTable"},
                                           {L"SigmaTable"},
                                           {L"WTable"},
                                           {L"APosterioriTable"},
                                           {L"MinVar", EInputKind::kNumber, 0.0, 0.0},
                                           {L"MaxIt", EInputKind::kInteger, 0.0, 0.0},
                                           {L"LikelihoodThreshold", EInputKind::kNumber, 0.0, 0.0},
                                           {L"Diagonal", EInputKind::kInteger, 0.0, 0.0, 1.0}};
  static constexpr const wchar_t* kOutputs[] = {L"Iterations", L"LogLikelihood"};
  static constexpr SAtomDescription kDescription{L"EM", kInputs, kOutputs};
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
  bool MaximisationStep();
  bool WriteTables();

  ItemShare<CShellTable> m_in, m_means, m_sigmas, m_members, m_weights, m_posteriors;
  CTableMatrix m_frames, m_squares, m_memberCells, m_P;
  CTableMatrix m_meanCells, m_sigmaCells, m_weightCells;
  SMixtureModel m_model;
  SDiagonalMixture m_fit;
  std::vector<const double*> m_columns, m_squareColumns;
  std::vector<double> m_work;
  double m_dMinVar = 0.0, m_dThreshold = 0.0, m_dLogLikelihood = 0.0;
  int32_t m_nMaxIt = 0, m_nIterations = 0;
  bool m_bDiagonal = false;
};

bool EmAtom::Setup() {
  ShapeScalar(kIterations, m_nIterations);
  ShapeScalar(kLogLikelihood, std::trunc(m_dLogLikelihood));
  if (IsTrial()) return true;
  const std::pair<InputId, ItemShare<CShellTable>*> tables[] = {{kIn, &m_in},           {kMean, &m_means},
                                                                {kSigma, &m_sigmas},    {kMember, &m_members},
                                                                {kWeight, &m_weights},  {kPosterior, &m_posteriors}};
  for (const auto& table : tables)
    if (!TakeModelTable(*this, *table.second, Value(table.first)))
      return Fail(std::wstring(kInputs[static_cast<size_t>(table.first.m_nIndex)].m_pszName) +
                  L" names no table with a numeric first field");
  m_dMinVar = Number(kMinVar);
  m_nMaxIt = Integer(kMaxIt);
  m_dThreshold = Number(kThreshold);
  m_bDiagonal = Integer(kDiagonal) == 1;
  return true;
}

// The starting estimates from the hard assignment of the member table: every
// component needs at least one member, and member indices start at 0.
bool EmAtom::Init() {
  ReadTableMatrix(*m_in, *GetOwner(), m_frames);
  ReadTableMatrix(*m_members, *GetOwner(), m_memberCells);
  const int n = m_frames.Rows(), d = m_frames.Columns();
  if (n == 0 || d == 0 || m_memberCells.Rows() < n) return false;
  double largest = 0.0;
  for (int i = 0; i < n; ++i) {
    const double member = std::trunc(m_memberCells.At(i, 0));
    if (!(member >= 0.0 && member < n)) return false;
    largest = std::max(largest, member);
  }
  const int k = 1 + static_cast<int>(largest);
  m_model.Resize(k, d);
  m_squares.Resize(n, d);
  m_columns.resize(static_cast<size_t>(d));
  m_squareColumns.resize(static_cast<size_t>(d));
  for (int c = 0; c < d; ++c) {
    m_columns[static_cast<size_t>(c)] = m_frames.Column(c);
    m_squareColumns[static_cast<size_t>(c)] = m_squares.Column(c);
    for (int i = 0; i < n; ++i) m_squares.At(i, c) = m_frames.At(i, c) * m_frames.At(i, c);
  }
  std::vector<double> counts(static_cast<size_t>(k), 0.0), member(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    member[static_cast<size_t>(i)] = std::trunc(m_memberCells.At(i, 0));
    counts[static_cast<size_t>(member[static_cast<size_t>(i)])] += 1.0;
  }
  for (int m = 0; m < k; ++m) {
    const double count = counts[static_cast<size_t>(m)];
    if (count == 0.0) return false;
    m_model.m_weights[static_cast<size_t>(m)] = count / n;
    double* mean = m_model.m_means.data() + static_cast<size_t>(m) * d;
    for (int i = 0; i < n; ++i)
      if (member[static_cast<size_t>(i)] == m)
        for (int c = 0; c < d; ++c) mean[c] += m_frames.At(i, c);
    for (int c = 0; c < d; ++c) mean[c] *= 1.0 / count;
    double* sigma = m_model.m_covariances.data() + static_cast<size_t>(m) * d * d;
    for (int a = 0; a < d; ++a)
      for (int b = a; b < d; ++b) {
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
          if (member[static_cast<size_t>(i)] == m) sum += (m_frames.At(i, b) - mean[b]) * (m_frames.At(i, a) - mean[a]);
        double v = sum * (1.0 / (count - 1.0));
        if (a == b && !(v > m_dMinVar)) v = m_dMinVar;
        if (a != b && m_bDiagonal) v = 0.0;
        sigma[static_cast<size_t>(b) * d + a] = sigma[static_cast<size_t>(a) * d + b] = v;
      }
    if (!RegulariseCovariance(sigma, d, true)) return false;
  }
  m_P.Resize(n, k);
  for (int i = 0; i < n; ++i) {
    const double value = m_memberCells.At(i, 0);
    if (value == std::trunc(value)) m_P.At(i, static_cast<int>(value)) = 1.0;
  }
  return true;
}

bool EmAtom::MaximisationStep() {
  const int n = m_frames.Rows(), d = m_model.m_nDimensions, k = m_model.m_nComponents;
  m_fit.m_nComponents = k;
  m_fit.m_nDimensions = d;
  m_fit.m_means.resize(m_model.m_means.size());
  m_fit.m_variances.resize(m_model.m_means.size());
  m_fit.m_weights.resize(m_model.m_weights.size());
  const bool bShares = MixtureMaximisation(m_columns.data(), m_squareColumns.data(), n, m_fit, m_dMinVar, m_P.Column(0));
  m_model.m_weights = m_fit.m_weights;
  m_model.m_means = m_fit.m_means;
  if (!bShares) return false;
  for (int m = 0; m < k; ++m) {
    double* sigma = m_model.m_covariances.data() + static_cast<size_t>(m) * d * d;
    if (m_bDiagonal) {
      std::fill(sigma, sigma + static_cast<size_t>(d) * d, 0.0);
      for (int c = 0; c < d; ++c) sigma[static_cast<size_t>(c) * d + c] = m_fit.m_variances[static_cast<size_t>(m) * d + c];
    } else if (!MixtureFullCovariance(m_columns.data(), n, d, m_P.Column(m), m_model.m_means.data() + static_cast<size_t>(m) * d,
                                      m_dMinVar, sigma)) {
      return false;
    }
  }
  return true;
}

bool EmAtom::WriteTables() {
  ModelToTables(m_model, m_weightCells, m_meanCells, m_sigmaCells);
  return WriteTableMatrix(*m_means, *GetOwner(), m_meanCells) && WriteTableMatrix(*m_sigmas, *GetOwner(), m_sigmaCells) &&
         WriteTableMatrix(*m_weights, *GetOwner(), m_weightCells) &&
         WriteTableMatrix(*m_posteriors, *GetOwner(), m_P);
}

bool EmAtom::Compute() {
  m_dLogLikelihood = 0.0;
  m_nIterations = 0;
  if (!Init()) return Fail(L"Init() failed");
  double previous = 0.0;
  if (MaximisationStep()) {
    for (;;) {
      if (!MixturePosteriors(m_frames, m_model, m_bDiagonal, EPosteriorRows::kFailOnEmpty, m_P, m_work,
                             m_dLogLikelihood))
        break;
      const double change = std::fabs(m_dLogLikelihood - previous);
      if (change < m_dThreshold || change == 0.0) break;
      if (m_nMaxIt != 0 && m_nIterations == m_nMaxIt) break;
      // Without a limit, rounding can make the log-likelihood alternate for
      // ever: the training also ends when it stops rising.
      if (m_nMaxIt == 0 && m_nIterations > 0 && m_dLogLikelihood <= previous) break;
      ++m_nIterations;
      previous = m_dLogLikelihood;
      if (!MaximisationStep()) break;
    }
  }
  if (!WriteTables()) return Fail(L"set table entry data failed");
  WriteScalar(Out(kIterations), m_nIterations);
  WriteScalar(Out(kLogLikelihood), m_dLogLikelihood);
  return true;
}

}  // namespace

void RegisterEmAtom() { RegisterAtom<EmAtom>(); }
