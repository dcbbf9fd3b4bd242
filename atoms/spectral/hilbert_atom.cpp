// HILBERT: the Hilbert transform of a frame, or its envelope, by FFT or by
// a windowed FIR.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "atoms/spectral/spectral_atoms.h"
#include "dsp/kit/frame_fft.h"
#include "dsp/kit/window_functions.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"

namespace {

enum EMethod { kFft, kFirRectangle, kFirBlackman };
constexpr const wchar_t* kMethods[] = {L"FFT", L"FIRRectangle", L"FIRBlackman"};
enum EFormat { kSignal, kEnvelope };
constexpr const wchar_t* kFormats[] = {L"Signal", L"Envelope"};

class HilbertAtom : public AtomOf<HilbertAtom, KitAtom> {
 public:
  // NFIR is made odd (an even length grows by one); 2 and more.
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kVector, L"the frame of samples; keeps its length"},
      {L"TYP", EInputKind::kWord, kFft, 0.0, 0.0, kMethods,
       L"method: FFT of the whole frame, or a FIR with a rectangular (FIRRectangle) or Blackman (FIRBlackman) window"},
      {L"NFIR", EInputKind::kInteger, 31.0, 2.0, 65536.0,
       L"FIR length in samples for the FIR methods, made odd (an even one counts one more)"},
      {L"FMT", EInputKind::kWord, kSignal, 0.0, 0.0, kFormats,
       L"Signal: the Hilbert transform; Envelope: sqrt(x^2 + h^2)"}};
  static constexpr SOutputDecl kOutputs[] = {{L"Y", L"the Hilbert transform or the envelope, as long as X"}};
  static constexpr SAtomDescription kDescription{
      L"HILBERT", kInputs, kOutputs, L"the Hilbert transform of a frame, or its envelope"};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kTyp = InputOf(kInputs, L"TYP");
  static constexpr InputId kNfir = InputOf(kInputs, L"NFIR");
  static constexpr InputId kFmt = InputOf(kInputs, L"FMT");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");

 protected:
  bool Setup() override {
    const CShellData* pX = Value(kX);
    if (IsEmptyValue(pX)) return Refuse(L"{} missing", kX);
    m_nFrame = ElementsOf(*pX).size();
    if (ShapeVector(kY, static_cast<int32_t>(m_nFrame)).empty()) return Refuse(L"{} is empty", kX);
    m_method = Word(kTyp);
    m_format = Word(kFmt);
    if (m_method == kFft) {
      int order = 0;
      while ((size_t{1} << order) < m_nFrame) ++order;
      // One division by N over the forward and the inverse transform.
      if (!m_fft.Init(order, vec::FftScaling::kInverse)) return Refuse(L"{} is too long to transform", kX);
      return true;
    }
    MakeTaps(2 * (Integer(kNfir) / 2) + 1);
    m_work.assign(m_nFrame + m_taps.size() - 1, 0.0);
    return true;
  }

  bool Compute() override {
    if (!KeepsLength(kX, m_nFrame)) return false;
    const std::span<const double> x = ElementsOf(In(kX));
    const std::span<double> y = ElementsOf(Out(kY));
    if (m_method == kFft) TransformByFft(x, y);
    else TransformByFir(x, y);
    if (m_format == kEnvelope)
      for (size_t i = 0; i < y.size(); ++i) y[i] = std::sqrt(x[i] * x[i] + y[i] * y[i]);
    return true;
  }

 private:
  // The ideal Hilbert taps -2 / (pi m) at the odd offsets m from the
  // centre, times the window of the method.
  void MakeTaps(int32_t nTaps) {
    m_taps = WindowOf(m_method == kFirBlackman ? kWindowBlackman : kWindowRectangle, static_cast<size_t>(nTaps));
    const int32_t half = nTaps / 2;
    for (int32_t m = -half; m <= half; ++m)
      m_taps[static_cast<size_t>(half + m)] *= m % 2 != 0 ? -2.0 / (std::numbers::pi * m) : 0.0;
  }

  // The frame padded to N, its spectrum turned by -90 degrees (bin 0 and the
  // Nyquist bin cleared) and transformed back.
  void TransformByFft(std::span<const double> x, std::span<double> y) {
    const std::span<double> spectrum = m_fft.Forward(x);
    spectrum[0] = spectrum[1] = 0.0;
    for (size_t k = 2; k + 1 < spectrum.size(); k += 2) {
      const double re = spectrum[k];
      spectrum[k] = spectrum[k + 1];
      spectrum[k + 1] = -re;
    }
    const std::span<const double> signal = m_fft.Inverse();
    std::copy_n(signal.begin(), y.size(), y.begin());
  }

  // The frame between half a filter of zeros on each side, filtered.
  void TransformByFir(std::span<const double> x, std::span<double> y) {
    std::copy(x.begin(), x.end(), m_work.begin() + static_cast<ptrdiff_t>(m_taps.size() / 2));
    for (size_t i = 0; i < y.size(); ++i) {
      double sum = 0.0;
      for (size_t j = 0; j < m_taps.size(); ++j) sum += m_work[i + j] * m_taps[j];
      y[i] = sum;
    }
  }

  size_t m_nFrame = 0;
  int32_t m_method = kFft;
  int32_t m_format = kSignal;
  CFrameFft m_fft;  // FFT: the frame padded to N points
  std::vector<double> m_taps;
  std::vector<double> m_work;  // FIR: the padded frame
};

}  // namespace

void RegisterHilbertAtom() { RegisterAtom<HilbertAtom>(); }
