#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <span>
#include <string>

#include "atoms/analysis/analysis_atoms.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The generators' common ground: the sampling rate SR and the block length
// L (inputs 0 and 1), Y a number for L = 1 and a vector of L otherwise, and
// a bank of sine oscillators whose phases run on from block to block.
class SynthAtom : public KitAtom {
 protected:
  static constexpr InputId kRate{0};
  static constexpr InputId kBlock{1};
  static constexpr OutputId kY{0};

  // Shapes Y and sets the running time to 0.
  bool SetUpBlock() {
    m_rate = Number(kRate);
    m_time = 0.0;
    const int32_t nBlock = Integer(kBlock);
    if (nBlock == 1) ShapeScalar(kY);
    else if (ShapeVector(kY, nBlock).empty()) return Refuse(L"{} cannot hold {} samples", kY, kBlock);
    return true;
  }
  // One sample of the bank: each phase advances by 2 pi f / SR before its
  // sine is taken, so a start phase p begins with sin(p + 2 pi f / SR).
  double RenderSinusoids(std::span<const double> frequencies, std::span<const double> amplitudes,
                         std::span<double> phases) const {
    double sum = 0.0;
    for (size_t i = 0; i < phases.size(); ++i) {
      phases[i] = std::fmod(phases[i] + kTwoPi * frequencies[i] / m_rate, kTwoPi);
      sum += amplitudes[i] * std::sin(phases[i]);
    }
    return sum;
  }

  double m_rate = 1.0;
  double m_time = 0.0;
};

constexpr const wchar_t* kPhaseWords[] = {L"Sin", L"Cos", L"SinCos", L"CosSin"};

bool IsNumber(const CShellData* pValue) { return pValue && pValue->GetType() == CShellData::TypeScalar; }
bool IsVector(const CShellData* pValue) { return pValue && pValue->GetType() == CShellData::TypeVector; }

// Additive synthesis of n partials: from a fundamental F (a harmonic
// series, stretched by DF per partial) or from a vector of frequencies,
// with amplitudes from a first amplitude A (times DA per partial) or a
// vector; start phases from P.
class AddSynAtom : public AtomOf<AddSynAtom, SynthAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"SR", EInputKind::kNumber, 44100.0, 1.0, L"sampling rate in Hz"},
      {L"L", EInputKind::kInteger, 1.0, 1.0, 1e8, L"samples per cycle; 1: Y is a number"},
      {L"F", EInputKind::kNumeric,
       L"fundamental in Hz (partial i at i F DF^(i-1)), or a vector of the partials' frequencies in Hz"},
      {L"A", EInputKind::kNumeric,
       L"amplitude of the first partial (each next one DA times the one before), or a vector of amplitudes"},
      // The start phases: one for all, a vector of them, or a word of kPhaseWords.
      {L"P", EInputKind::kAny, L"start phases in radians: one for all, a vector, or Sin, Cos, SinCos, CosSin; none: 0"},
      {L"N", EInputKind::kInteger, 1.0, 1.0, 1e6, L"number of partials when neither F nor A is a vector"},
      // Read each cycle: the ratios of successive partials' frequencies and
      // amplitudes; a value that is no number takes the default.
      SInputDecl{L"DF", EInputKind::kNumber, 1.0, L"frequency stretch per partial, read each cycle; 1: harmonic"}
          .ScalarOnly(),
      SInputDecl{L"DA", EInputKind::kNumber, 1.0, L"amplitude ratio of successive partials, read each cycle"}
          .ScalarOnly()};
  static constexpr SOutputDecl kOutputs[] = {{L"Y", L"L samples of the sum of the partials"}};
  static constexpr SAtomDescription kDescription{
      L"ADDSYN", kInputs, kOutputs,
      L"additive synthesis: a sum of sine partials, L samples per cycle",
      L"Each partial's phase advances by 2 pi f / SR before its sine is taken, so the first sample is "
      L"sin(p + 2 pi f / SR), not sin(p): 440 Hz at 44100 Hz from phase 0 starts with 0.06265, where TONE starts with "
      L"0. The phases run on from cycle to cycle, so the blocks join without a seam."};
  static_assert(InputOf(kInputs, L"SR").m_nIndex == kRate.m_nIndex && InputOf(kInputs, L"L").m_nIndex == kBlock.m_nIndex);
  static constexpr InputId kF = InputOf(kInputs, L"F");
  static constexpr InputId kA = InputOf(kInputs, L"A");
  static constexpr InputId kP = InputOf(kInputs, L"P");
  static constexpr InputId kN = InputOf(kInputs, L"N");
  static constexpr InputId kDF = InputOf(kInputs, L"DF");
  static constexpr InputId kDA = InputOf(kInputs, L"DA");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  bool SetStartPhases();
  // The cycle's frequencies or amplitudes: a series from a number, the
  // first n values of a vector of the length fixed at preparation.
  bool FillSeries(InputId id, InputId factor, bool bVector, size_t nLength, bool bHarmonic, std::span<double> out);

  size_t m_nPartials = 0;
  bool m_bFrequencyVector = false, m_bAmplitudeVector = false;
  size_t m_nFrequencyLength = 0, m_nAmplitudeLength = 0;
  std::unique_ptr<double[]> m_pPhases, m_pFrequencies, m_pAmplitudes;
};

bool AddSynAtom::Setup() {
  if (!SetUpBlock()) return false;
  const CShellData* pF = Value(kF);
  const CShellData* pA = Value(kA);
  m_bFrequencyVector = IsVector(pF);
  m_bAmplitudeVector = IsVector(pA);
  m_nFrequencyLength = m_bFrequencyVector ? static_cast<size_t>(pF->GetRows()) : 0;
  m_nAmplitudeLength = m_bAmplitudeVector ? static_cast<size_t>(pA->GetRows()) : 0;
  if (m_bFrequencyVector) {
    m_nPartials = m_nFrequencyLength;
    if (m_bAmplitudeVector && m_nAmplitudeLength < m_nPartials) return Refuse(L"{} is shorter than {}", kA, kF);
  } else {
    m_nPartials = m_bAmplitudeVector ? m_nAmplitudeLength : static_cast<size_t>(Integer(kN));
  }
  m_pPhases = std::make_unique<double[]>(m_nPartials);
  m_pFrequencies = std::make_unique<double[]>(m_nPartials);
  m_pAmplitudes = std::make_unique<double[]>(m_nPartials);
  return SetStartPhases();
}

bool AddSynAtom::SetStartPhases() {
  const CShellData* pP = Value(kP);
  const std::span<double> phases(m_pPhases.get(), m_nPartials);
  if (IsVector(pP)) {
    const std::span<const double> given = ElementsOf(*pP);
    if (given.size() < m_nPartials) return Refuse(L"{} is shorter than the partials", kP);
    std::copy_n(given.begin(), m_nPartials, phases.begin());
  } else if (IsNumber(pP)) {
    std::fill(phases.begin(), phases.end(), pP->GetScalar());
  } else if (pP && pP->GetType() == CShellData::TypeString) {
    int32_t nWord = 0;
    if (!ReadKeyword(pP, kPhaseWords, 0, &nWord)) return Refuse(L"{} is none of Sin/Cos/SinCos/CosSin: {}", kP, ValueText(pP));
    // (even partial, odd partial): sines, cosines, or alternating.
    const double pairs[4][2] = {{0, 0}, {kTwoPi / 4, kTwoPi / 4}, {0, kTwoPi / 4}, {kTwoPi / 4, 0}};
    for (size_t i = 0; i < m_nPartials; ++i) phases[i] = pairs[nWord][i % 2];
  }
  return true;
}

bool AddSynAtom::FillSeries(InputId id, InputId factor, bool bVector, size_t nLength, bool bHarmonic,
                            std::span<double> out) {
  const CShellData& value = In(id);
  if (bVector) {
    if (!KeepsLength(id, nLength)) return false;
    std::copy_n(ElementsOf(value).begin(), out.size(), out.begin());
  } else if (value.GetType() == CShellData::TypeScalar) {
    const double first = value.GetScalar();
    const double step = CycleNumber(factor);
    double power = 1.0;
    for (size_t i = 0; i < out.size(); ++i, power *= step) out[i] = first * (bHarmonic ? static_cast<double>(i + 1) : 1.0) * power;
  } else {
    std::fill(out.begin(), out.end(), 0.0);
  }
  return true;
}

bool AddSynAtom::Compute() {
  const std::span<double> frequencies(m_pFrequencies.get(), m_nPartials);
  const std::span<double> amplitudes(m_pAmplitudes.get(), m_nPartials);
  if (!FillSeries(kF, kDF, m_bFrequencyVector, m_nFrequencyLength, true, frequencies) ||
      !FillSeries(kA, kDA, m_bAmplitudeVector, m_nAmplitudeLength, false, amplitudes))
    return false;
  const std::span<double> phases(m_pPhases.get(), m_nPartials);
  for (double& y : ElementsOf(Out(kY))) y = RenderSinusoids(frequencies, amplitudes, phases);
  return true;
}

// A Shepard glissando: n components a ratio Q apart slide up (F2 above F1)
// or down by one step of Q every T seconds under a raised-cosine envelope
// over the range on a log scale; when the glide has moved a whole step the
// components are renamed (a wrap), each keeping its phase, so the tone
// goes on for ever without a seam.
class ShepardAtom : public AtomOf<ShepardAtom, SynthAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"SR", EInputKind::kNumber, 44100.0, 1.0, L"sampling rate in Hz"},
      {L"L", EInputKind::kInteger, 1.0, 1.0, 1e8, L"samples per cycle; 1: Y is a number"},
      {L"F1", EInputKind::kNumber, 440.0, kAboveZero,
       L"one end of the range in Hz, where the glide starts; at most SR/2"},
      {L"F2", EInputKind::kNumber, 4400.0, kAboveZero,
       L"other end of the range in Hz, at most SR/2: above F1 the tone rises, below it falls"},
      {L"A", EInputKind::kNumber, 1.0, kAboveZero, L"peak amplitude of the components' raised-cosine envelope"},
      {L"T", EInputKind::kNumber, 1.0, kAboveZero, L"seconds the glide takes for one step of Q"},
      {L"Q", EInputKind::kNumber, 2.0, 1.0, L"frequency ratio of neighbouring components, above 1 (2: octaves)"}};
  static constexpr SOutputDecl kOutputs[] = {{L"Y", L"L samples of the tone"}};
  static constexpr SAtomDescription kDescription{
      L"SHEPARD", kInputs, kOutputs,
      L"Shepard glissando: an endlessly rising or falling tone, L samples per cycle"};
  static_assert(InputOf(kInputs, L"SR").m_nIndex == kRate.m_nIndex && InputOf(kInputs, L"L").m_nIndex == kBlock.m_nIndex);
  static constexpr InputId kF1 = InputOf(kInputs, L"F1");
  static constexpr InputId kF2 = InputOf(kInputs, L"F2");
  static constexpr InputId kA = InputOf(kInputs, L"A");
  static constexpr InputId kT = InputOf(kInputs, L"T");
  static constexpr InputId kQ = InputOf(kInputs, L"Q");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  double m_lower = 0, m_upper = 0, m_amplitude = 1, m_step = 1, m_logRange = 1, m_ratio = 2;
  bool m_bFalling = false;
  size_t m_nComponents = 0;
  int64_t m_nWraps = 0;
  std::unique_ptr<double[]> m_pPhases, m_pFrequencies, m_pAmplitudes;
};

bool ShepardAtom::Setup() {
  if (!SetUpBlock()) return false;
  const double f1 = Number(kF1), f2 = Number(kF2);
  m_amplitude = Number(kA);
  m_step = Number(kT);
  m_ratio = Number(kQ);
  if (f1 > m_rate / 2) return Refuse(L"{} above {}/2", kF1, kRate);
  if (f2 > m_rate / 2) return Refuse(L"{} above {}/2", kF2, kRate);
  if (f1 == f2) return Refuse(L"{} equals {}", kF1, kF2);
  if (m_ratio <= 1.0) return Refuse(L"{} not above 1", kQ);
  m_bFalling = f1 > f2;
  // The whole steps of Q from F1 that stay within F2.
  size_t n = 1;
  double edge = f1;
  for (;; ++n) {
    const double next = m_bFalling ? edge / m_ratio : edge * m_ratio;
    if (m_bFalling ? next <= f2 : next >= f2) break;
    edge = next;
    if (n > 1000) return Refuse(L"{} too close to 1 for {} and {}", kQ, kF1, kF2);
  }
  if (n < 2) return Refuse(L"{} and {} span one step of {} only", kF1, kF2, kQ);
  m_nComponents = n;
  m_lower = m_bFalling ? edge : f1;
  m_upper = m_bFalling ? f1 : edge;
  m_logRange = std::log((m_upper + 1.0) / (m_lower + 1.0));
  m_nWraps = 0;
  m_pPhases = std::make_unique<double[]>(n);
  m_pFrequencies = std::make_unique<double[]>(n);
  m_pAmplitudes = std::make_unique<double[]>(n);
  return true;
}

bool ShepardAtom::Compute() {
  const std::span<double> phases(m_pPhases.get(), m_nComponents);
  const std::span<double> frequencies(m_pFrequencies.get(), m_nComponents);
  const std::span<double> amplitudes(m_pAmplitudes.get(), m_nComponents);
  for (double& y : ElementsOf(Out(kY))) {
    const double steps = m_time / m_step - static_cast<double>(m_nWraps);
    double edge = m_bFalling ? m_upper / std::pow(m_ratio, steps) : m_lower * std::pow(m_ratio, steps);
    if (m_bFalling ? edge <= m_upper / m_ratio : edge >= m_lower * m_ratio) {
      edge = m_bFalling ? edge * m_ratio : edge / m_ratio;
      ++m_nWraps;
      // Component i + 1 now sits where component i was: it takes its phase.
      for (size_t i = m_nComponents - 1; i > 0; --i) phases[i] = phases[i - 1];
      phases[0] = 0.0;
    }
    double f = edge;
    for (size_t i = 0; i < m_nComponents; ++i, f = m_bFalling ? f / m_ratio : f * m_ratio) {
      frequencies[i] = f;
      const bool bOutside = m_bFalling ? f < m_lower : f > m_upper;
      const double x = std::log((f + 1.0) / (m_lower + 1.0)) / m_logRange;
      amplitudes[i] = bOutside ? 0.0 : m_amplitude * (1.0 - std::cos(kTwoPi * x)) / 2.0;
    }
    y = RenderSinusoids(frequencies, amplitudes, phases);
    m_time += 1.0 / m_rate;
  }
  return true;
}

}  // namespace

void RegisterAdditiveSynthesisAtoms() {
  RegisterAtom<AddSynAtom>();
  RegisterAtom<ShepardAtom>();
}
