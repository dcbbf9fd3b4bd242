// LPSPECTRUM and LPCOEFS: an all-pole model of order p fitted to one
// pre-emphasised frame per cycle, as its spectrum (scaled like SPECTRUM's,
// so that both can be drawn over each other) or as its coefficients.
//
// Pre-emphasis: value i = X[i + 1] - D X[i] for i < n - 1, and 0 at n - 1.
// A silent frame gives the zero model (error 0, coefficients 0).

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "atoms/spectral/spectral_atoms.h"
#include "atoms/spectral/spectrum_forms.h"
#include "dsp/kit/frame_fft.h"
#include "dsp/numeric/levinson_durbin.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"
#include "spu/output_write.h"

namespace {

constexpr double kMaxLength = 1 << 24;

bool IsNumber(const CShellData& value) { return value.GetType() == CShellData::TypeScalar; }

// The pre-emphasis coefficient, read each cycle: a value that is no number
// takes the default.
constexpr SInputDecl kEmphasis =
    SInputDecl{L"D", EInputKind::kNumber, 0.0,
               L"pre-emphasis x[i + 1] - D x[i], read each cycle; held to 0 (none) to 1"}
        .ScalarOnly();

// The pre-emphasis coefficient of a cycle: D limited to 0 .. 1, 0 when D
// holds no number.
double Emphasis(const CShellData& d) {
  if (!IsNumber(d)) return 0.0;
  const double v = d.GetScalar();
  return v > 1.0 ? 1.0 : (v > 0.0 ? v : 0.0);
}

// The base of both atoms: the frame length and the model order.
class LinearPredictionAtom : public KitAtom {
 protected:
  // The frame length *pN of the frame input and the order *pP that the
  // order input gives it, from 2 to half the frame; false after a refusal.
  bool ReadOrder(InputId frame, InputId order, int32_t* pN, int32_t* pP) {
    const CShellData* pX = Value(frame);
    if (IsEmptyValue(pX)) return Refuse(L"{} missing", frame);
    *pN = pX->GetRows();
    const double value = Number(order);
    if (!(value >= 2 && value <= *pN / 2)) return Refuse(L"{} out of range 2 to {}", order, *pN / 2);
    *pP = static_cast<int32_t>(value);
    return true;
  }
};

// What both atoms share: the model and the frame buffer, which grows when a
// longer frame comes.
class LinearPredictor {
 public:
  void Allocate(int32_t p, int32_t n) {
    m_nOrder = p;
    m_a.assign(static_cast<size_t>(p) + 1, 0.0);
    m_rc.assign(static_cast<size_t>(p), 0.0);
    m_r.assign(static_cast<size_t>(p) + 1, 0.0);
    m_frame.assign(static_cast<size_t>(std::max(n, 1)), 0.0);
  }

  // The model of the frame x, pre-emphasised by d and scaled by s; returns
  // the prediction error.
  double Fit(std::span<const double> x, double d, double s) {
    if (x.size() > m_frame.size()) m_frame.resize(x.size());
    const size_t n = x.size();
    for (size_t i = 0; i + 1 < n; ++i) m_frame[i] = s * x[i + 1] - d * s * x[i];
    if (n > 0) m_frame[n - 1] = 0.0;
    return LevinsonDurbin(m_frame.data(), m_a.data(), m_rc.data(), static_cast<int>(n), m_nOrder, m_r.data());
  }

  std::span<const double> A() const { return m_a; }
  std::span<const double> Rc() const { return m_rc; }
  int32_t Order() const { return m_nOrder; }

 private:
  int32_t m_nOrder = 2;
  std::vector<double> m_a;      // a[0 .. p], a[0] = 1
  std::vector<double> m_rc;     // rc[0 .. p-1]
  std::vector<double> m_r;      // the autocorrelation's room
  std::vector<double> m_frame;  // the pre-emphasised frame
};

// Y the model's power, amplitude or level spectrum on Nf/2 + 1 bins, ALPHA
// the prediction error, AI the predictor, RC the reflection coefficients.
class LpSpectrumAtom : public AtomOf<LpSpectrumAtom, LinearPredictionAtom> {
 public:
  static constexpr const wchar_t* kTypes[] = {L"Power", L"LInear", L"LOgarithmic"};
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kVector, L"the frame of samples"},
      {L"N", EInputKind::kNumber, 20.0, L"model order p, from 2 to half the frame length at preparation"},
      kEmphasis,
      {L"TYP", EInputKind::kWord, 2.0, 0.0, 0.0, kTypes, L"Power, LInear (amplitude) or LOgarithmic (level in dB)"},
      // Read each cycle: the factor (1) or the level offset (0); a value that
      // is no number takes the default.
      SInputDecl{L"C", EInputKind::kNumber, kByAtom,
                 L"read each cycle; Power, LInear: amplitude factor, 1 when not given (0 or below acts as 1e-12); "
                 L"LOgarithmic: dB added, 0 when not given"}
          .ScalarOnly(),
      // The frame length when not given.
      {L"LFFT", EInputKind::kNumber, kByAtom, 2.0, kMaxLength,
       L"transform length, rounded up to a power of 2; not given: the frame length"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"Y", L"the model's spectrum on LFFT/2 + 1 bins, scaled like SPECTRUM's so that both can be drawn together"},
      {L"ALPHA", L"the prediction error"},
      {L"AI", L"the inverse filter's coefficients a0 .. ap, a0 = 1"},
      {L"RC", L"the p reflection coefficients"}};
  static constexpr SAtomDescription kDescription{
      L"LPSPECTRUM", kInputs, kOutputs, L"spectrum of the all-pole model of order N fitted to one frame per cycle"};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kN = InputOf(kInputs, L"N");
  static constexpr InputId kD = InputOf(kInputs, L"D");
  static constexpr InputId kTyp = InputOf(kInputs, L"TYP");
  static constexpr InputId kC = InputOf(kInputs, L"C");
  static constexpr InputId kLfft = InputOf(kInputs, L"LFFT");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");
  static constexpr OutputId kAlpha = OutputOf(kOutputs, L"ALPHA");
  static constexpr OutputId kAi = OutputOf(kOutputs, L"AI");
  static constexpr OutputId kRc = OutputOf(kOutputs, L"RC");

 protected:
  bool Setup() override {
    int32_t n = 0, p = 0;
    if (!ReadOrder(kX, kN, &n, &p)) return false;
    m_form = static_cast<ESpectrumForm>(Word(kTyp));
    const double requested = NumberOr(kLfft, n);
    if (!(requested >= 2 && requested <= kMaxLength)) return Refuse(L"{} out of range 2 to 16777216", kLfft);
    int32_t nOrder = 1;
    while ((1 << nOrder) < requested) ++nOrder;
    const int32_t nf = 1 << nOrder;
    if (p + 1 > nf) return Refuse(L"{} + 1 exceeds the transform length", kN);
    ShapeVector(kY, nf / 2 + 1);
    ShapeScalar(kAlpha);
    ShapeVector(kAi, p + 1);
    ShapeVector(kRc, p);
    m_model.Allocate(p, n);
    if (!m_fft.Init(nOrder)) return Fail(L"FFT cannot be set up");
    return true;
  }

  bool Compute() override {
    double factor = 1.0;
    double offset = 0.0;
    if (IsNumber(In(kC))) {
      const double c = In(kC).GetScalar();
      if (m_form == ESpectrumForm::kLogarithmic) offset = c;
      else factor = c <= 0.0 ? 1e-12 : c;
    }
    const std::span<const double> x = ElementsOf(In(kX));
    const double scale = x.empty() ? 0.0 : 2.0 * factor / static_cast<double>(x.size());
    const double alpha = m_model.Fit(x, Emphasis(In(kD)), scale);
    WriteScalar(Out(kAlpha), alpha);
    const std::span<const double> a = m_model.A();
    std::copy(a.begin(), a.end(), ElementsOf(Out(kAi)).begin());
    std::copy(m_model.Rc().begin(), m_model.Rc().end(), ElementsOf(Out(kRc)).begin());
    const std::span<const double> s = m_fft.Forward(a);
    const std::span<double> y = ElementsOf(Out(kY));
    for (size_t k = 0; k < y.size(); ++k) y[k] = alpha / (s[2 * k] * s[2 * k] + s[2 * k + 1] * s[2 * k + 1]);
    ConvertPower(y, m_form, offset);
    return true;
  }

 private:
  ESpectrumForm m_form = ESpectrumForm::kLogarithmic;
  LinearPredictor m_model;
  CFrameFft m_fft;  // a[0 .. p] and zeros, Nf points
};

// Y the predictor a[0 .. p], the reflection coefficients, or the area
// function (or its square roots); ALPHA the prediction error; RC the
// reflection coefficients.
class LpCoefsAtom : public AtomOf<LpCoefsAtom, LinearPredictionAtom> {
 public:
  static constexpr const wchar_t* kTypes[] = {L"Ai", L"RC", L"AREA", L"LOGAREA"};
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kVector, L"the frame of samples"},
      {L"N", EInputKind::kNumber, 20.0, L"model order p, from 2 to half the frame length at preparation"},
      kEmphasis,
      {L"TYP", EInputKind::kWord, 1.0, 0.0, 0.0, kTypes,
       L"what Y holds: Ai (a0 .. ap), RC (reflection coefficients), AREA (relative areas of the tube sections) or "
       L"LOGAREA (square roots of AREA)"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"Y", L"by TYP: p + 1 coefficients with a0 = 1 for Ai, else p values"},
      {L"ALPHA", L"the prediction error"},
      {L"RC", L"the p reflection coefficients"}};
  static constexpr SAtomDescription kDescription{
      L"LPCOEFS", kInputs, kOutputs, L"coefficients of the all-pole model of order N fitted to one frame per cycle"};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kN = InputOf(kInputs, L"N");
  static constexpr InputId kD = InputOf(kInputs, L"D");
  static constexpr InputId kTyp = InputOf(kInputs, L"TYP");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");
  static constexpr OutputId kAlpha = OutputOf(kOutputs, L"ALPHA");
  static constexpr OutputId kRc = OutputOf(kOutputs, L"RC");
  enum Type : int32_t { kAi, kReflection, kArea, kLogArea };

 protected:
  bool Setup() override {
    int32_t n = 0, p = 0;
    if (!ReadOrder(kX, kN, &n, &p)) return false;
    m_nType = Word(kTyp);
    ShapeVector(kY, m_nType == kAi ? p + 1 : p);
    ShapeScalar(kAlpha);
    ShapeVector(kRc, p);
    m_model.Allocate(p, n);
    return true;
  }

  bool Compute() override {
    WriteScalar(Out(kAlpha), m_model.Fit(ElementsOf(In(kX)), Emphasis(In(kD)), 1.0));
    const std::span<const double> rc = m_model.Rc();
    std::copy(rc.begin(), rc.end(), ElementsOf(Out(kRc)).begin());
    const std::span<double> y = ElementsOf(Out(kY));
    switch (m_nType) {
      case kAi:
        std::copy(m_model.A().begin(), m_model.A().end(), y.begin());
        break;
      case kReflection:
        std::copy(rc.begin(), rc.end(), y.begin());
        break;
      default: {
        double area = 1.0;
        for (size_t i = rc.size(); i-- > 0;) {
          area = area * (1.0 + rc[i]) / (1.0 - rc[i]);
          y[i] = m_nType == kArea ? area : std::sqrt(area);
        }
        break;
      }
    }
    return true;
  }

 private:
  int32_t m_nType = kReflection;
  LinearPredictor m_model;
};

}  // namespace

void RegisterLinearPredictionAtoms() {
  RegisterAtom<LpSpectrumAtom>();
  RegisterAtom<LpCoefsAtom>();
}
