// UCONV and CCONV: numbers or vectors converted between units and scales,
// and spectra between the forms SPECTRUM gives.

#include <algorithm>
#include <cmath>
#include <complex>

#include "atoms/spectral/spectral_atoms.h"
#include "dsp/numeric/bark_scale.h"
#include "dsp/scales/frequency_scales.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"

namespace {

// The values index kConversions and kParameterDefaults, and Word(TYP) is used as one of them
// without translation. A new conversion needs its entry at the same position in all three, and a
// case in Convert.
enum EConversion {
  kLinear, kHz2Cent, kCent2Hz, kHz2Bark, kBark2Hz, kLin2Log, kLog2Lin, kHz2Mel, kMel2Hz, kHz2Erb, kErb2Hz,
};

constexpr const wchar_t* kConversions[] = {L"Linear",  L"Hz2Cent", L"Cent2Hz", L"Hz2Bark", L"Bark2Hz", L"Lin2Log",
                                           L"Log2Lin", L"Hz2Mel",  L"Mel2Hz",  L"Hz2ERB",  L"ERB2Hz"};

// The A and B a conversion takes when they are not given; -1 where it
// takes no parameter.
struct SParameterDefaults {
  double m_a;
  double m_b;
};
// One row per conversion in the order of EConversion: the sixth, {1, 20}, belongs to Lin2Log, so
// 10 without A and B becomes 20 log10(10 / 1) = 20.
constexpr SParameterDefaults kParameterDefaults[] = {
    {1, 0}, {1, 0}, {1, 0}, {-1, -1}, {-1, -1}, {1, 20}, {1, 20}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1},
};
// Compares only the number of entries; two rows in the wrong order would still compile.
static_assert(std::size(kParameterDefaults) == std::size(kConversions));

// Converts one value. The default branch stands for kErb2Hz, so an enumerator without a case of
// its own would be converted as ERB2Hz. Scales without parameters ignore a and b, which then hold
// the -1 of the table unless given.
double Convert(int conversion, double x, double a, double b) {
  switch (conversion) {
    case kLinear: return a * x + b;
    case kHz2Cent: return Hz2Cent(x, a, b);
    case kCent2Hz: return Cent2Hz(x, a, b);
    case kHz2Bark: return HzToBark(x);
    case kBark2Hz: return BarkToHz(x);
    case kLin2Log: return Lin2Log(x, a, b);
    case kLog2Lin: return Log2Lin(x, a, b);
    case kHz2Mel: return Hz2Mel(x);
    case kMel2Hz: return Mel2Hz(x);
    case kHz2Erb: return Hz2ERB(x);
    default: return ERB2Hz(x);
  }
}

// The conversion and the length of X are fixed in Setup, while A and B are read anew each cycle
// and fall back to the defaults of the conversion chosen there.
class UConvAtom : public AtomOf<UConvAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kNumeric, L"the values to convert, a number or a vector; keeps its length"},
      {L"TYP", EInputKind::kWord, 0.0, 0.0, 0.0, kConversions,
       L"conversion: Linear (A x + B), Hz2Cent (1200 log2(x / A) + B), Cent2Hz, Hz2Bark, Bark2Hz, Lin2Log (B "
       L"log10(x / A)), Log2Lin (A 10^(x / B)), Hz2Mel, Mel2Hz, Hz2ERB, ERB2Hz"},
      // Read each cycle; each conversion's own when not given.
      {L"A", EInputKind::kNumber, kByAtom,
       L"read each cycle; Linear: factor (1); cents: reference frequency in Hz (1); Lin2Log, Log2Lin: reference "
       L"value (1); the others ignore it"},
      {L"B", EInputKind::kNumber, kByAtom,
       L"read each cycle; Linear: offset (0); cents: offset in cents (0); Lin2Log, Log2Lin: 20 for amplitudes, 10 "
       L"for powers (20); the others ignore it"}};
  static constexpr SOutputDecl kOutputs[] = {{L"Y", L"the converted values, as many as X has"}};
  static constexpr SAtomDescription kDescription{
      L"UCONV", kInputs, kOutputs, L"numbers converted between units and scales: cents, Bark, mel, ERB, dB"};
  static constexpr OutputId kOutY = OutputOf(kOutputs, L"Y");
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kTyp = InputOf(kInputs, L"TYP");
  static constexpr InputId kA = InputOf(kInputs, L"A");
  static constexpr InputId kB = InputOf(kInputs, L"B");

 protected:
  bool Setup() override {
    bool bVector = false;
    if (!ShapeElementWise(kOutY, {kX}, &bVector)) return false;
    // Y is shaped from X here once, so this length is what Compute holds every later X to.
    m_nLength = ElementsOf(*Value(kX)).size();
    m_conversion = Word(kTyp);
    m_defaults = kParameterDefaults[m_conversion];
    return true;
  }

  // Reads A and B, checks that X still has its length, then converts element by element.
  bool Compute() override {
    double a = 0.0;
    double b = 0.0;
    // An empty A or B reads the conversion's default.
    if (!ReadNumber(&In(kA), m_defaults.m_a, &a)) return Refuse(L"{} is no number", kA);
    if (!ReadNumber(&In(kB), m_defaults.m_b, &b)) return Refuse(L"{} is no number", kB);
    // The loop below runs over the length of Y, set in Setup; a shorter X would be read past its
    // end.
    if (!KeepsLength(kX, m_nLength)) return false;
    const std::span<const double> x = ElementsOf(In(kX));
    const std::span<double> y = ElementsOf(Out(kOutY));
    for (size_t i = 0; i < y.size(); ++i) y[i] = Convert(m_conversion, x[i], a, b);
    return true;
  }

 private:
  size_t m_nLength = 0;
  int m_conversion = kLinear;
  SParameterDefaults m_defaults{1, 0};
};

// The forms of a spectrum, in the order of SPECTRUM's types.
enum EForm { kComplex, kPower, kAmplitude, kLevel };
// The order must be that of EForm, since the positions Word returns for XTYP and YTYP are compared
// with its values.
constexpr const wchar_t* kForms[] = {L"Complex", L"Power", L"LInear", L"LOgarithmic"};

using Complex = std::complex<double>;

// One value of the spectrum in the output form: the chain of elementary
// steps from the input form, each step applying the factor c once.
class CFormChain {
 public:
  CFormChain(int from, int to, double c) : m_from(from), m_to(to), m_c(c) {}

  // A complex input value (the input form is Complex).
  Complex FromComplex(Complex z) const {
    // Complex to Complex is a single step, so c applies once to both parts: 3 + 4i with c = 2
    // becomes 6 + 8i.
    if (m_to == kComplex) return m_c * z;
    // std::norm is the squared magnitude, 25 for 3 + 4i. With c = 2 the power is 4 * 25 = 100, and
    // an amplitude then takes c once more: sqrt(2 * 100).
    return FromPower(m_c * m_c * std::norm(z));
  }
  // A real input value in the input form (a complex one with 0 as its
  // imaginary part).
  Complex FromReal(double v) const {
    // Equal forms are one multiplication, also for levels: 4 dB with c = 2 gives 8 dB. The
    // branches below can therefore assume that the forms differ.
    if (m_from == m_to) return m_c * v;
    switch (m_from) {
      case kPower: return FromPower(v);
      case kAmplitude: return m_to == kPower ? Square(v) : m_to == kLevel ? AmplitudeLevel(v) : ToComplex(v);
      case kLevel: {
        // The step out of dB already uses c: 4 dB with c = 2 gives 10^(8 / 20), about 2.51. As an
        // amplitude that is the result; a power or a complex value takes c again in its own step.
        const double amplitude = std::pow(10.0, m_c * v / 20.0);
        return m_to == kPower ? Square(amplitude) : m_to == kAmplitude ? amplitude : ToComplex(amplitude);
      }
      default: return FromComplex(Complex(v, 0.0));
    }
  }

 private:
  // A power into the output form.
  Complex FromPower(double v) const {
    // v is a power that has had its c if it was computed from a complex value, so kPower returns
    // it unchanged. Power to Power does not come here, as FromReal settles equal forms first. The
    // way to Complex takes two steps: 4 with c = 2 gives 2 * sqrt(2 * 4).
    switch (m_to) {
      case kPower: return v;
      case kAmplitude: return Root(v);
      // The floor keeps log10 away from zero and negative products: 10 log10(1e-60) is -600 dB.
      case kLevel: return 10.0 * std::log10(std::max(m_c * v, 1e-60));
      default: return ToComplex(Root(v));
    }
  }
  double Square(double v) const { return (m_c * v) * (m_c * v); }
  // Needs a product c v that is not negative; the root of a negative one is NaN.
  double Root(double v) const { return std::sqrt(m_c * v); }
  // The floor is 1e-30 here because the factor is 20: 20 log10(1e-30) is the same -600 dB as for
  // powers.
  double AmplitudeLevel(double v) const { return 20.0 * std::log10(std::max(m_c * v, 1e-30)); }
  Complex ToComplex(double v) const { return Complex(m_c * v, 0.0); }

  int m_from;
  int m_to;
  double m_c;
};

// Setup settles which of three layouts X has: a single number, re, im pairs or one value per bin,
// where the last also serves for real parts whose imaginary parts come in C. Compute then runs
// each value through a CFormChain.
class CConvAtom : public AtomOf<CConvAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kNumeric,
       L"the spectrum in the form XTYP: Complex as re, im pairs (only the real parts when C is a vector), else one "
       L"value per bin"},
      // A factor, or with a Complex X its imaginary parts.
      {L"C", EInputKind::kNumeric, 1.0,
       L"a factor applied at every step of the conversion; or, with a Complex vector X, the vector of the imaginary "
       L"parts"},
      {L"XTYP", EInputKind::kWord, kComplex, 0.0, 0.0, kForms,
       L"form of X: Complex, Power, LInear (amplitude) or LOgarithmic (level in dB)"},
      {L"YTYP", EInputKind::kWord, kLevel, 0.0, 0.0, kForms, L"form of Y, one of the same four"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"Y", L"the spectrum in the form YTYP, Complex as re, im pairs; levels floored at -600 dB"}};
  static constexpr SAtomDescription kDescription{
      L"CCONV", kInputs, kOutputs, L"a spectrum converted between the forms of SPECTRUM: complex, power, amplitude, "
      L"level in dB"};
  static constexpr OutputId kOutY = OutputOf(kOutputs, L"Y");
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kC = InputOf(kInputs, L"C");
  static constexpr InputId kXTyp = InputOf(kInputs, L"XTYP");
  static constexpr InputId kYTyp = InputOf(kInputs, L"YTYP");

 protected:
  bool Setup() override {
    const CShellData* pX = Value(kX);
    if (IsEmptyValue(pX)) return Refuse(L"{} missing", kX);
    m_from = Word(kXTyp);
    m_to = Word(kYTyp);
    m_nLength = ElementsOf(*pX).size();
    const CShellData* pC = Value(kC);
    // A C that is a vector carries imaginary parts and no factor, so the factor stays 1 in that
    // case.
    m_c = 1.0;
    m_bParts = false;
    if (pC && pC->GetType() == CShellData::TypeScalar) {
      m_c = pC->GetScalar();
    } else if (pC && pC->GetType() == CShellData::TypeVector) {
      if (pX->GetType() != CShellData::TypeVector) return Refuse(L"{} is a vector but {} is none", kC, kX);
      if (ElementsOf(*pC).size() != m_nLength) return Refuse(L"{} differs from {} in length", kC, kX);
      if (m_from != kComplex) return Refuse(L"{} is a vector but {} is not Complex", kC, kXTyp);
      m_bParts = true;
    }
    // From here on, whatever is not a vector is treated as one number.
    m_bScalar = pX->GetType() != CShellData::TypeVector;
    // A number gives a number even with YTYP Complex; Compute then stores the real part only, so a
    // power of 4 becomes 2.
    if (m_bScalar) {
      ShapeScalar(kOutY);
      return true;
    }
    // Out of Complex one value per complex value, into it one complex value
    // per value.
    const size_t nValues = m_bParts || m_from != kComplex ? m_nLength : m_nLength / 2;
    // A Complex Y takes two places per value: three powers fill six.
    const size_t nOut = m_to == kComplex ? 2 * nValues : nValues;
    if (nOut < 1) return Refuse(L"{} holds no complex value", kX);
    return !ShapeVector(kOutY, static_cast<int32_t>(nOut)).empty() || Refuse(L"{} cannot be allocated", kOutY);
  }

  bool Compute() override {
    // C must keep its length only while it holds the imaginary parts. As a factor it was read in
    // Setup and is not read again here, unlike A and B of UCONV.
    if (!KeepsLength(kX, m_nLength) || (m_bParts && !KeepsLength(kC, m_nLength))) return false;
    const std::span<const double> x = ElementsOf(In(kX));
    const std::span<double> y = ElementsOf(Out(kOutY));
    const CFormChain chain(m_from, m_to, m_c);
    if (m_bScalar) {
      y[0] = chain.FromReal(x[0]).real();
      return true;
    }
    const std::span<const double> im = m_bParts ? ElementsOf(In(kC)) : std::span<const double>();
    // Recovers the number of values from the shaped Y, undoing the doubling made for a Complex
    // output.
    const size_t nValues = m_to == kComplex ? y.size() / 2 : y.size();
    for (size_t i = 0; i < nValues; ++i) {
      Complex value;
      // The test for separate parts has to come first: the input form is kComplex in that case
      // too, and the next branch would read X as pairs, past its end.
      if (m_bParts) value = chain.FromComplex(Complex(x[i], im[i]));
      else if (m_from == kComplex) value = chain.FromComplex(Complex(x[2 * i], x[2 * i + 1]));
      else value = chain.FromReal(x[i]);
      // For the real forms the chain leaves its result in the real part, so only that is stored.
      if (m_to == kComplex) {
        y[2 * i] = value.real();
        y[2 * i + 1] = value.imag();
      } else {
        y[i] = value.real();
      }
    }
    return true;
  }

 private:
  int m_from = kComplex;
  int m_to = kLevel;
  // The factor for the chain; it stays 1 when C is a vector.
  double m_c = 1.0;
  bool m_bScalar = false;
  bool m_bParts = false;  // X the real and C the imaginary parts
  size_t m_nLength = 0;   // of X
};

}  // namespace

void RegisterConversionAtoms() {
  RegisterAtom<UConvAtom>();
  RegisterAtom<CConvAtom>();
}
