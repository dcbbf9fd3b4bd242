// GMMADAPT adapts a diagonal Gaussian mixture held in tables (variances one
// row per component) to the frames of another table by maximum-a-posteriori
// adaptation with one relevance factor: the means always, with Method 1 the
// weights and variances too. Its texts while it runs call it MMADAPT.

#include <cfloat>
#include <cmath>

#include "atoms/analysis/mixture_atoms.h"
#include "atoms/analysis/mixture_model.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"
#include "spu/output_write.h"

namespace {

// Setup takes the five tables and copies the settings; each Compute then reads the tables into
// matrices, builds the prior in m_model, lets Adapt replace it with the adapted mixture and writes
// that back. Because the prior is read from the same tables that receive the result, a second
// Compute adapts further from where the first one ended. The tables are written after Adapt has
// succeeded, so a failed adaptation leaves them as they were.
class GmmAdaptAtom : public AtomOf<GmmAdaptAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"InTable", EInputKind::kText,
       L"name of the TABLE item of frames to adapt to, one row per frame, one field per dimension"},
      {L"MeanTable", EInputKind::kText,
       L"name of the TABLE item of means, one row per component; read, then rewritten"},
      {L"SigmaTable", EInputKind::kText,
       L"name of the TABLE item of variances, one row per component; read, then rewritten"},
      {L"WTable", EInputKind::kText, L"name of the TABLE item of weights, one row per component; read, then rewritten"},
      {L"APosterioriTable", EInputKind::kText,
       L"name of a TABLE item that receives the frames' component posteriors (see GetAposterioriTable)"},
      {L"Diagonal", EInputKind::kInteger, 0.0, 0.0, 1.0,
       L"1: diagonal evaluation with the variances; 0 only for frames of one dimension"},
      // The default 0 is refused: the factor must be given.
      {L"RelevanceFactor", EInputKind::kNumber, 0.0, kAboveZero, kUnbounded, {}, L"is not above 0",
       L"relevance factor of the adaptation; must be given above 0 (e.g. 16)"},
      {L"GetAposterioriTable", EInputKind::kInteger, 0.0, 0.0, 1.0,
       L"1: APosterioriTable keeps the posteriors; 0: it is left with one row holding 0"},
      {L"Method", EInputKind::kInteger, 0.0, 0.0, 1.0,
       L"0: adapt the means only; 1: the weights, means and variances"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"LogLikelihood", L"log-likelihood per frame under the mixture before adaptation"}};
  static constexpr SAtomDescription kDescription{
      L"GMMADAPT", kInputs, kOutputs,
      L"maximum-a-posteriori adaptation of a diagonal Gaussian mixture held in tables to new frames"};
  // The ids are looked up by name at compile time, so the texts here must match those in kInputs,
  // while the order of the entries there is free.
  static constexpr InputId kIn = InputOf(kInputs, L"InTable");
  static constexpr InputId kMean = InputOf(kInputs, L"MeanTable");
  static constexpr InputId kSigma = InputOf(kInputs, L"SigmaTable");
  static constexpr InputId kWeight = InputOf(kInputs, L"WTable");
  static constexpr InputId kPosterior = InputOf(kInputs, L"APosterioriTable");
  static constexpr InputId kDiagonal = InputOf(kInputs, L"Diagonal");
  static constexpr InputId kRelevance = InputOf(kInputs, L"RelevanceFactor");
  static constexpr InputId kGetPosteriors = InputOf(kInputs, L"GetAposterioriTable");
  static constexpr InputId kMethod = InputOf(kInputs, L"Method");
  static constexpr OutputId kLogLikelihood = OutputOf(kOutputs, L"LogLikelihood");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  // A failure while running, in the atom's own text.
  bool FailRun(const std::wstring& what) { return FailWith(L"atom MMADAPT, " + what); }
  // Must hold before the cells are copied into m_model, as those loops take their bounds from the
  // rows of the means and the columns of the frames alone.
  bool TablesFit() const;
  bool Adapt();

  // Taken in Setup and held while the atom lives.
  ItemShare<CShellTable> m_in, m_means, m_sigmas, m_weights, m_posteriors;
  // m_P has one row per frame and one column per component.
  CTableMatrix m_frames, m_meanCells, m_sigmaCells, m_weightCells, m_P;
  // Means lie at m * d + c. Covariances have room for a full d by d block per component, of which
  // this atom fills and reads the diagonal at (m * d + c) * d + c: with d = 2, component 1 and
  // dimension 1 give index 7, the last of 8.
  SMixtureModel m_model;
  SPosteriorWork m_work;
  // Members rather than locals, so that later runs with the same sizes reuse their memory.
  std::vector<double> m_counts, m_alpha, m_adaptedMeans, m_adaptedVariances;  // the adaptation's statistics
  // m_dLogLikelihood is the sum over the frames when Adapt returns; Compute turns it into the
  // value per frame.
  double m_dRelevance = 0.0, m_dLogLikelihood = 0.0;
  int32_t m_nDiagonal = 0, m_nGetPosteriors = 0, m_nMethod = 0;
};

// Fields count dimensions and entries count components. Five frames of one field fit two means,
// two variances and two weights. The number of frames is left to Adapt, and the posterior table is
// not compared, since it is written and not read.
bool GmmAdaptAtom::TablesFit() const {
  const int fields = m_in->GetFieldCount(false), components = m_means->GetEntryCount();
  return m_means->GetFieldCount(false) == fields && m_sigmas->GetFieldCount(false) == fields &&
         m_sigmas->GetEntryCount() == components && m_weights->GetEntryCount() == components;
}

bool GmmAdaptAtom::Setup() {
  // The output is shaped before the trial return, so a trial needs no tables. A new atom passes 0
  // here.
  ShapeScalar(kLogLikelihood, std::trunc(m_dLogLikelihood));
  if (IsTrial()) return true;
  const std::pair<InputId, ItemShare<CShellTable>*> tables[] = {
      {kIn, &m_in}, {kMean, &m_means}, {kSigma, &m_sigmas}, {kWeight, &m_weights}, {kPosterior, &m_posteriors}};
  // The loop stops at the first table that cannot be taken, so the refusal names that input.
  // TablesFit has to wait until all five are held, as it reads through the shares.
  for (const auto& table : tables)
    if (!TakeNumericTable(*this, *table.second, Value(table.first)))
      return Refuse(L"{} names no table with a numeric first field", table.first);
  if (!TablesFit()) return Fail(L"the tables do not fit each other");
  m_nDiagonal = Integer(kDiagonal);
  // The variance layout holds no full covariances.
  if (m_nDiagonal == 0 && m_in->GetFieldCount(false) > 1) return Refuse(L"{} 0 needs one dimension", kDiagonal);
  // Compute and Adapt work with these copies, so they keep the values found at Setup.
  m_dRelevance = Number(kRelevance);
  m_nGetPosteriors = Integer(kGetPosteriors);
  m_nMethod = Integer(kMethod);
  return true;
}

// The model in m_model is the prior; on success it holds the adapted one.
bool GmmAdaptAtom::Adapt() {
  const int n = m_frames.Rows(), d = m_model.m_nDimensions, k = m_model.m_nComponents;
  // Without frames the division by n in the weights and the one by the row count in Compute would
  // have no meaning.
  if (n == 0) return false;
  // Has to run while m_model still is the prior: both the posteriors and the log-likelihood belong
  // to the mixture before adaptation.
  if (!MixturePosteriors(m_frames, m_model, true, EPosteriorRows::kFailOnEmpty, m_P, m_work, m_dLogLikelihood))
    return false;
  std::vector<double>& counts = m_counts;
  std::vector<double>& alpha = m_alpha;
  counts.resize(static_cast<size_t>(k));
  alpha.resize(static_cast<size_t>(k));
  for (int m = 0; m < k; ++m) {
    double count = 0.0;
    for (int i = 0; i < n; ++i) count += m_P.At(i, m);
    if (!std::isfinite(count)) return false;
    // A component that no frame supports gets the smallest normal number instead of 0, so the
    // moments can be divided by it. Its alpha is then practically 0 and the prior stays.
    counts[static_cast<size_t>(m)] = count <= 0.0 ? DBL_MIN : count;
    // Share of the new data against the prior: a count of 16 with relevance factor 16 gives 0.5,
    // and a larger count moves it towards 1.
    alpha[static_cast<size_t>(m)] = counts[static_cast<size_t>(m)] / (counts[static_cast<size_t>(m)] + m_dRelevance);
  }
  // First and second order statistics, then the blend with the prior.
  std::vector<double>& means = m_adaptedMeans;
  std::vector<double>& variances = m_adaptedVariances;
  means.resize(m_model.m_means.size());
  variances.resize(m_model.m_means.size());
  for (int m = 0; m < k; ++m) {
    const double a = alpha[static_cast<size_t>(m)], count = counts[static_cast<size_t>(m)];
    const double* p = m_P.Column(m);
    for (int c = 0; c < d; ++c) {
      const double* x = m_frames.Column(c);
      double first = 0.0, second = 0.0;
      for (int i = 0; i < n; ++i) {
        first += x[i] * p[i];
        second += p[i] * x[i] * x[i];
      }
      first /= count;
      // A second moment of 0, as from frames that are all 0, is lifted to 1e-9 before the
      // division. NaN fails the comparison and so passes on to the check below.
      second = (second <= 0.0 ? 1e-9 : second) / count;
      if (!std::isfinite(second)) return false;
      const size_t at = static_cast<size_t>(m) * d + c;
      const double priorMean = m_model.m_means[at];
      const double priorVariance = m_model.m_covariances[(static_cast<size_t>(m) * d + c) * d + c];
      // With a = 0.5, a first moment of 4 and a prior mean of 2 the new mean is 3.
      means[at] = a * first + (1.0 - a) * priorMean;
      // Blends second moments about zero, then takes off the square of the new mean. With a = 0.5,
      // second = 17, prior mean 2, prior variance 1 and new mean 3 this gives 8.5 + 2.5 - 9 = 2.
      // It needs the prior mean, which is why the results go to buffers of their own and not
      // straight into m_model.
      variances[at] = m_nMethod == 1 ? a * second + (1.0 - a) * (priorVariance + priorMean * priorMean) - means[at] * means[at]
                                     : priorVariance;
    }
  }
  // No failure return follows from here on, so m_model is either the whole prior or the whole
  // adapted mixture.
  if (m_nMethod == 1) {
    double sum = 0.0;
    for (int m = 0; m < k; ++m) {
      double& w = m_model.m_weights[static_cast<size_t>(m)];
      const double a = alpha[static_cast<size_t>(m)];
      w = counts[static_cast<size_t>(m)] * a / n + (1.0 - a) * w;
      sum += w;
    }
    // Alpha differs between components, so the blended weights need not sum to 1. Counts 3 and 1
    // of 4 frames, relevance 1 and prior weights of 0.5 give 0.6875 and 0.375, scaled by 1 /
    // 1.0625.
    for (double& w : m_model.m_weights) w *= 1.0 / sum;
  }
  // Copied, not moved, so that m_adaptedMeans keeps its memory for the next run.
  m_model.m_means = means;
  for (int m = 0; m < k; ++m)
    for (int c = 0; c < d; ++c)
      m_model.m_covariances[(static_cast<size_t>(m) * d + c) * d + c] = variances[static_cast<size_t>(m) * d + c];
  return true;
}

bool GmmAdaptAtom::Compute() {
  // Checked again on each run, since the tables are shared items whose row counts may have changed
  // since Setup.
  if (!TablesFit()) return FailRun(L"the tables do not fit each other");
  ReadTableMatrix(*m_in, *GetOwner(), m_frames);
  ReadTableMatrix(*m_means, *GetOwner(), m_meanCells);
  ReadTableMatrix(*m_sigmas, *GetOwner(), m_sigmaCells);
  ReadTableMatrix(*m_weights, *GetOwner(), m_weightCells);
  const int k = m_meanCells.Rows(), d = m_frames.Columns();
  m_model.Resize(k, d);
  for (int m = 0; m < k; ++m) {
    m_model.m_weights[static_cast<size_t>(m)] = m_weightCells.At(m, 0);
    for (int c = 0; c < d; ++c) {
      m_model.m_means[static_cast<size_t>(m) * d + c] = m_meanCells.At(m, c);
      m_model.m_covariances[(static_cast<size_t>(m) * d + c) * d + c] = m_sigmaCells.At(m, c);
    }
  }
  if (!Adapt()) return FailRun(L"AdaptGMM() failed");
  // Adapt has refused an empty frame table, so the divisor is at least 1.
  m_dLogLikelihood /= m_frames.Rows();
  WriteScalar(Out(kLogLikelihood), m_dLogLikelihood);
  // With Method 0 the weights and variances go back with the values just read.
  for (int m = 0; m < k; ++m) {
    m_weightCells.At(m, 0) = m_model.m_weights[static_cast<size_t>(m)];
    for (int c = 0; c < d; ++c) {
      m_meanCells.At(m, c) = m_model.m_means[static_cast<size_t>(m) * d + c];
      m_sigmaCells.At(m, c) = m_model.m_covariances[(static_cast<size_t>(m) * d + c) * d + c];
    }
  }
  // Shrinks the matrix to a single cell, so the table gets one row instead of one per frame.
  if (!m_nGetPosteriors) m_P.Resize(1, 1);
  // Written in the order means, variances, weights, posteriors; the first failure skips the rest.
  if (!WriteTableMatrix(*m_means, *GetOwner(), m_meanCells) || !WriteTableMatrix(*m_sigmas, *GetOwner(), m_sigmaCells) ||
      !WriteTableMatrix(*m_weights, *GetOwner(), m_weightCells) || !WriteTableMatrix(*m_posteriors, *GetOwner(), m_P))
    return FailRun(L"set table entry data failed");
  return true;
}

}  // namespace

void RegisterGmmAdaptAtom() { RegisterAtom<GmmAdaptAtom>(); }
