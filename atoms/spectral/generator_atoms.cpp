// NOISE and TONE: one new sample per cycle, a random number or the sum of a
// bank of sine oscillators.

#include "atoms/spectral/generator_atoms.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <vector>

#include "atoms/spectral/spectral_atoms.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"
#include "spu/output_write.h"

namespace {

std::atomic<uint32_t> g_nNoiseSeeds{1};

// Y a uniform value between A and B ("linear"), or the sum of twelve
// uniform values around A, each within +-|B| ("gauss": standard deviation
// 2|B|). A 16-bit linear congruential generator, seeded at preparation.
class NoiseAtom : public AtomOf<NoiseAtom, KitAtom> {
 public:
  static constexpr const wchar_t* kTypes[] = {L"linear", L"gauss"};
  static constexpr SInputDecl kInputs[] = {
      {L"TYP", EInputKind::kWord, 0.0, 0.0, 0.0, kTypes,
       L"linear: uniform between A and B; gauss: nearly normal around A, standard deviation 2 |B|"},
      {L"A", EInputKind::kNumber, L"linear: one end of the range; gauss: the mean; read each cycle"},
      {L"B", EInputKind::kNumber,
       L"linear: the other end of the range; gauss: half the standard deviation; read each cycle"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"Y", L"a new random value each cycle; each atom draws its own sequence"}};
  static constexpr SAtomDescription kDescription{
      L"NOISE", kInputs, kOutputs, L"one random value per cycle, uniform or nearly normal"};
  static constexpr InputId kTyp = InputOf(kInputs, L"TYP");
  static constexpr InputId kA = InputOf(kInputs, L"A");
  static constexpr InputId kB = InputOf(kInputs, L"B");
  static constexpr OutputId kOut = OutputOf(kOutputs, L"Y");

 protected:
  bool Setup() override {
    ShapeScalar(kOut);
    m_bGauss = Word(kTyp) == 1;
    if (!IsTrial()) m_nState = TakeNoiseSeed();
    return true;
  }
  bool Compute() override {
    const double a = In(kA).GetScalar();
    const double b = In(kB).GetScalar();
    double y = 0.0;
    if (m_bGauss) {
      const double width = 2.0 * std::fabs(b);
      y = a;
      for (int i = 0; i < 12; ++i) y += -std::fabs(b) + Draw() * width;
    } else {
      const double lo = std::fmin(a, b);
      y = lo + Draw() * (std::fmax(a, b) - lo);
    }
    WriteScalar(Out(kOut), y);
    return true;
  }

 private:
  // Advances the generator; a value from 0 up to 65535/65536.
  double Draw() {
    m_nState = static_cast<uint16_t>(m_nState * 25173u + 13849u);
    return m_nState / 65536.0;
  }

  bool m_bGauss = false;
  uint16_t m_nState = 1;
};

// Y the next sample of n sine oscillators: harmonics of F with one
// amplitude A (A and F numbers, N components), harmonics with their own
// amplitudes (A a vector), or partials with their own amplitudes and
// frequencies (A and F vectors). P gives the start phases in radians, taken
// at the first cycle; a vector P sets the component count.
class ToneAtom : public AtomOf<ToneAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"A", EInputKind::kNumeric,
       L"amplitude of every component (a number) or one per component (a vector); read each cycle"},
      {L"F", EInputKind::kNumeric,
       L"fundamental in Hz, component i at (i + 1) F (a number), or one frequency per component (a vector, with a "
       L"vector A); a fundamental of 0 or below gives 0, a partial of 0 or below stays constant"},
      // The start phase, or one per component (which sets their count).
      {L"P", EInputKind::kNumeric, 0.0,
       L"start phase in radians of every component (a number) or of each (a vector, which sets their count); taken "
       L"at the first cycle"},
      // The count of harmonics of one amplitude (a number A).
      {L"N", EInputKind::kInteger, 1.0, 1.0, kLargestCount,
       L"number of harmonics of one amplitude, when A is a number"},
      {L"SR", EInputKind::kNumber, 1.0, L"sampling rate in Hz, above 0; with 1, frequencies count cycles per sample"}};
  static constexpr SOutputDecl kOutputs[] = {{L"Y", L"the sum of the components for this sample"}};
  static constexpr SAtomDescription kDescription{
      L"TONE", kInputs, kOutputs, L"one sample per cycle of a sum of sine oscillators: harmonics or free partials"};
  static constexpr InputId kA = InputOf(kInputs, L"A");
  static constexpr InputId kF = InputOf(kInputs, L"F");
  static constexpr InputId kP = InputOf(kInputs, L"P");
  static constexpr InputId kN = InputOf(kInputs, L"N");
  static constexpr InputId kRate = InputOf(kInputs, L"SR");
  static constexpr OutputId kOut = OutputOf(kOutputs, L"Y");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  // The routines: A and F numbers; A a vector; A and F vectors.
  bool Harmonics();
  bool WeightedHarmonics();
  bool Partials();
  // The phases from P, at the first cycle after preparation.
  bool StartPhases();

  static constexpr double kTwoPi = 2.0 * std::numbers::pi;
  std::vector<double> m_phases;
  size_t m_nLengthA = 0, m_nLengthF = 0, m_nLengthP = 0;  // vector lengths at preparation; 0 for numbers
  bool m_bStart = true;
  double m_w = 0.0;  // 2 pi / SR
};

bool ToneAtom::Setup() {
  ShapeScalar(kOut);
  // Only in the trial: A or F fed by an atom not yet prepared.
  if (!IsGiven(kA) || !IsGiven(kF)) return true;
  const CShellData& a = *Value(kA);
  const CShellData& f = *Value(kF);
  const bool bVectorA = a.GetType() == CShellData::TypeVector;
  const bool bVectorF = f.GetType() == CShellData::TypeVector;
  if (bVectorF && !bVectorA) return Refuse(L"{} is a vector but {} is none", kF, kA);
  m_nLengthA = bVectorA ? ElementsOf(a).size() : 0;
  m_nLengthF = bVectorF ? ElementsOf(f).size() : 0;
  size_t n = m_nLengthA;
  if (!bVectorA) n = static_cast<size_t>(Integer(kN));
  const CShellData* pP = Value(kP);
  m_nLengthP = 0;
  if (!IsEmptyValue(pP) && pP->GetType() == CShellData::TypeVector) {
    m_nLengthP = ElementsOf(*pP).size();
    n = m_nLengthP;
  }
  // A vector P sets the count; A and F must give a value for each component.
  if (bVectorA && n > m_nLengthA) return Refuse(L"{} is longer than {}", kP, kA);
  if (bVectorF && n > m_nLengthF)
    return m_nLengthP ? Refuse(L"{} is longer than {}", kP, kF) : Refuse(L"{} is shorter than {}", kF, kA);
  if (n < 1) return Refuse(L"{} is an empty vector", kP);
  const double rate = Number(kRate);
  if (!(rate > 0.0)) return Refuse(L"{} is no rate above 0", kRate);
  m_w = kTwoPi / rate;
  m_phases.assign(n, 0.0);
  m_bStart = true;
  if (bVectorF) Route(&ToneAtom::Partials);
  else if (bVectorA) Route(&ToneAtom::WeightedHarmonics);
  else Route(&ToneAtom::Harmonics);
  return true;
}

bool ToneAtom::Compute() {
  if (m_nLengthA && !KeepsLength(kA, m_nLengthA)) return false;
  if (m_nLengthF && !KeepsLength(kF, m_nLengthF)) return false;
  if (m_bStart && !StartPhases()) return false;
  return KitAtom::Compute();
}

bool ToneAtom::StartPhases() {
  const std::span<const double> p = ElementsOf(In(kP));
  if (m_nLengthP) {
    if (!KeepsLength(kP, m_nLengthP)) return false;
    std::copy(p.begin(), p.begin() + static_cast<ptrdiff_t>(m_phases.size()), m_phases.begin());
  } else {
    std::fill(m_phases.begin(), m_phases.end(), In(kP).GetScalar());
  }
  m_bStart = false;
  return true;
}

bool ToneAtom::Harmonics() {
  const double d = In(kF).GetScalar() * m_w;
  double y = 0.0;
  if (d > 0.0) {
    for (size_t i = 0; i < m_phases.size(); ++i) {
      y += std::sin(m_phases[i]);
      m_phases[i] = std::fmod(m_phases[i] + static_cast<double>(i + 1) * d, kTwoPi);
    }
    y *= In(kA).GetScalar();
  }
  WriteScalar(Out(kOut), y);
  return true;
}

bool ToneAtom::WeightedHarmonics() {
  const double d = In(kF).GetScalar() * m_w;
  const std::span<const double> a = ElementsOf(In(kA));
  double y = 0.0;
  if (d > 0.0) {
    for (size_t i = 0; i < m_phases.size(); ++i) {
      y += a[i] * std::sin(m_phases[i]);
      m_phases[i] = std::fmod(m_phases[i] + static_cast<double>(i + 1) * d, kTwoPi);
    }
  }
  WriteScalar(Out(kOut), y);
  return true;
}

bool ToneAtom::Partials() {
  const std::span<const double> a = ElementsOf(In(kA));
  const std::span<const double> f = ElementsOf(In(kF));
  double y = 0.0;
  for (size_t i = 0; i < m_phases.size(); ++i) {
    y += a[i] * std::sin(m_phases[i]);
    // A component without a positive frequency keeps its phase: a constant.
    if (f[i] > 0.0) m_phases[i] = std::fmod(m_phases[i] + m_w * f[i], kTwoPi);
  }
  WriteScalar(Out(kOut), y);
  return true;
}

}  // namespace

uint16_t TakeNoiseSeed() {
  const auto nSeed = static_cast<uint16_t>(g_nNoiseSeeds.fetch_add(1, std::memory_order_relaxed));
  return nSeed ? nSeed : 1;
}

void RegisterGeneratorAtoms() {
  RegisterAtom<NoiseAtom>();
  RegisterAtom<ToneAtom>();
}
