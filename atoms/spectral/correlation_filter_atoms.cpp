// XCORR: the full cross-correlation of two vectors (or the autocorrelation
// of one) by direct dot products, each cycle. FFTFILTER1: a stream of
// sample blocks filtered by fast convolution with a real frequency response
// H over 0 .. SR/2: without overlap each block of L is centred in 2L points;
// with half overlap frames of L advance by L/2 under a Hann window.

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "atoms/spectral/frame_modes.h"
#include "atoms/spectral/spectral_atoms.h"
#include "dsp/kit/frame_fft.h"
#include "dsp/kit/window_functions.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"

namespace {

class XcorrAtom : public AtomOf<XcorrAtom, KitAtom> {
 public:
  // Without B, A with itself; MODE and M are accepted and not read.
  static constexpr SInputDecl kInputs[] = {
      {L"A", EInputKind::kVector, L"the first vector; keeps its length"},
      // A B that is no vector leaves A with itself.
      SInputDecl{L"B", EInputKind::kVector, kByAtom, L"the second vector; not given: A again, for the autocorrelation"}
          .ReadsUnreadableAs(kNotGiven),
      {L"MODE", EInputKind::kAny, L"accepted and not read"},
      {L"M", EInputKind::kAny, L"accepted and not read"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"Y", L"the sums of A[j] B[j - t] for the lags t from -(nB - 1) to nA - 1, not normalised"},
      {L"X", L"never written"}};
  static constexpr SAtomDescription kDescription{
      L"XCORR", kInputs, kOutputs, L"the full cross-correlation of two vectors, or the autocorrelation of one"};
  static constexpr InputId kA = InputOf(kInputs, L"A");
  static constexpr InputId kB = InputOf(kInputs, L"B");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");

 protected:
  bool Setup() override {
    const CShellData* pA = Value(kA);
    const CShellData* pB = Value(kB);
    if (IsEmptyValue(pA)) return Refuse(L"{} missing", kA);
    m_second = pB && pB->GetType() == CShellData::TypeVector ? kB : kA;
    m_nA = ElementsOf(*pA).size();
    m_nB = ElementsOf(*Value(m_second)).size();
    if (ShapeVector(kY, static_cast<int32_t>(m_nA + m_nB - 1)).empty()) return Refuse(L"{} cannot be shaped", kY);
    return true;
  }

  // Y[i] = the sum over j of A[j] B[j - t] for the lags t = i - (nB - 1),
  // from -(nB - 1) to nA - 1.
  bool Compute() override {
    if (!KeepsLength(kA, m_nA) || !KeepsLength(m_second, m_nB)) return false;
    const std::span<const double> a = ElementsOf(In(kA));
    const std::span<const double> b = ElementsOf(In(m_second));
    const std::span<double> y = ElementsOf(Out(kY));
    for (size_t i = 0; i < y.size(); ++i) {
      // Lag t = i - (nB - 1): A from max(t, 0), B from max(-t, 0).
      const size_t nFromA = i >= m_nB - 1 ? i - (m_nB - 1) : 0;
      const size_t nFromB = i >= m_nB - 1 ? 0 : m_nB - 1 - i;
      const size_t nTerms = std::min(m_nA - nFromA, m_nB - nFromB);
      double sum = 0.0;
      for (size_t j = 0; j < nTerms; ++j) sum += a[nFromA + j] * b[nFromB + j];
      y[i] = sum;
    }
    return true;
  }

 private:
  InputId m_second = kA;
  size_t m_nA = 0, m_nB = 0;
};

class FftFilter1Atom : public AtomOf<FftFilter1Atom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kVector, L"a block of L samples, L a power of 2 from 16; keeps its length"},
      {L"H", EInputKind::kVector,
       L"the real gains at the L/2 + 1 frequencies k SR / L from 0 to SR/2; read each cycle"},
      {L"TYP", EInputKind::kWord, 0.0, 0.0, 0.0, kOverlapWords,
       L"NoOverlap: each block filtered whole, the output delayed by L/2 samples; HalfOverlap: Hann-windowed "
       L"frames advancing by L/2, of each later block only its first L/2 samples"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"Y", L"the filtered signal: L samples a cycle without overlap, L/2 with half overlap"}};
  static constexpr SAtomDescription kDescription{
      L"FFTFILTER1", kInputs, kOutputs, L"a stream of sample blocks filtered with a real frequency response by fast "
      L"convolution"};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kH = InputOf(kInputs, L"H");
  static constexpr InputId kTyp = InputOf(kInputs, L"TYP");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");

 protected:
  bool Setup() override {
    const CShellData* pX = Value(kX);
    const size_t nLength = pX ? ElementsOf(*pX).size() : 0;
    if (nLength < 16 || !std::has_single_bit(nLength) || nLength > (size_t{1} << 24))
      return Refuse(L"{} is no vector of a power of two from 16 to 16777216 values", kX);
    m_nL = nLength;
    m_overlap = static_cast<EOverlap>(Word(kTyp));
    m_nN = m_overlap == kHalfOverlap ? m_nL : 2 * m_nL;
    if (ShapeVector(kY, static_cast<int32_t>(m_nN / 2)).empty()) return Refuse(L"{} cannot be shaped", kY);
    if (IsTrial()) return true;
    if (ElementsOf(*Value(kH)).size() != m_nL / 2 + 1)
      return Refuse(L"{} is no vector of {} values", kH, m_nL / 2 + 1);
    m_fft.SetWindow(m_overlap == kHalfOverlap ? WindowOf(kWindowHanning, m_nL) : std::vector<double>());
    m_frame.assign(m_overlap == kHalfOverlap ? m_nL : 0, 0.0);
    m_outputOverlap.assign(m_nN / 2, 0.0);
    if (!m_fft.Init(std::countr_zero(m_nN))) return Fail(L"FFT cannot be set up");
    m_bFirst = true;
    return true;
  }

  bool Compute() override {
    if (!KeepsLength(kX, m_nL) || !KeepsLength(kH, m_nL / 2 + 1)) return false;
    const std::span<const double> x = ElementsOf(In(kX));
    if (m_overlap == kNoOverlap) m_fft.Forward(x, m_nL / 2);
    else m_fft.Forward(NextFrame(x));
    m_bFirst = false;
    ApplyResponse(ElementsOf(In(kH)));
    const std::span<const double> filtered = m_fft.Inverse();
    const std::span<double> y = ElementsOf(Out(kY));
    const size_t nHop = m_nN / 2;
    for (size_t n = 0; n < nHop; ++n) {
      y[n] = m_outputOverlap[n] + filtered[n];
      m_outputOverlap[n] = filtered[nHop + n];
    }
    return true;
  }

 private:
  // With half overlap the frame (windowed on its way into the transform):
  // all of the first block, then the last frame's second half and the first
  // L/2 samples of the block. Without overlap the block goes in between L/2
  // zeros on each side.
  std::span<const double> NextFrame(std::span<const double> x) {
    const size_t nHalf = m_nL / 2;
    if (m_bFirst) {
      std::copy(x.begin(), x.end(), m_frame.begin());
    } else {
      std::copy_n(m_frame.begin() + static_cast<std::ptrdiff_t>(nHalf), nHalf, m_frame.begin());
      std::copy_n(x.begin(), nHalf, m_frame.begin() + static_cast<std::ptrdiff_t>(nHalf));
    }
    return m_frame;
  }

  // Bin k of N points lies at k SR/N and H[j] at j SR/L: the bin takes H at
  // k L/N, linearly interpolated, divided by N for the inverse transform.
  void ApplyResponse(std::span<const double> h) {
    const double scale = 1.0 / static_cast<double>(m_nN);
    const size_t nStep = m_nN / m_nL;  // 1 or 2 bins per point of H
    const std::span<double> spectrum = m_fft.Bins();
    for (size_t k = 0; k <= m_nN / 2; ++k) {
      const size_t j = k / nStep;
      const double gain = k % nStep == 0 ? h[j] : 0.5 * (h[j] + h[j + 1]);
      spectrum[2 * k] *= gain * scale;
      spectrum[2 * k + 1] *= gain * scale;
    }
  }

  EOverlap m_overlap = kNoOverlap;
  size_t m_nL = 0, m_nN = 0;
  bool m_bFirst = true;
  std::vector<double> m_frame;          // the L samples of the frame (half overlap)
  std::vector<double> m_outputOverlap;  // the filtered frame's second half
  CFrameFft m_fft;                 // N points
};

}  // namespace

void RegisterCorrelationFilterAtoms() {
  RegisterAtom<XcorrAtom>();
  RegisterAtom<FftFilter1Atom>();
}
