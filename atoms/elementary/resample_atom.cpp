// RESAMPLE: converts a whole single-channel WAVE item (WI) into another
// (WO) of a different sampling rate by windowed-sinc interpolation, NBL
// output samples per cycle; the run is done when the floor(LI / r) output
// samples are written.
//
// The low-pass cutoff is the lower of the two Nyquist frequencies, so that
// down-sampling does not alias and up-sampling keeps the input's band; the
// centre tap of the sinc is its limit w / pi. For a ratio p / q input
// frames per output sample (whole-number rates, or a small q) the position
// is counted exactly in 1/q frames, and LO with whole-number rates in
// integers; where the q phases fit a table, each kernel is computed once.

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "dsp/kit/rate_fraction.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"
#include "atoms/elementary/elementary_atoms.h"
#include "spu/output_write.h"
#include "spu/wave_cursor.h"

namespace {

constexpr int64_t kMaxDenominator = 1000;
constexpr size_t kMaxKernelTable = size_t{1} << 22;  // floats

// The sum of a[i] * b[i] in independent lanes, so that it vectorises.
float Dot(const float* a, const float* b, int n) {
  constexpr int kLanes = 8;
  float lanes[kLanes] = {};
  int i = 0;
  for (; i + kLanes <= n; i += kLanes)
    for (int k = 0; k < kLanes; ++k) lanes[k] += a[i + k] * b[i + k];
  float sum = 0.0f;
  for (; i < n; ++i) sum += a[i] * b[i];
  for (float lane : lanes) sum += lane;
  return sum;
}

class ResampleAtom : public AtomOf<ResampleAtom, KitAtom> {
 public:
  // M below 16 selects the automatic tap count, WND other than 1 no window,
  // NIO is raised to 4 M + 1024 and NBL below 100 takes NIO.
  static constexpr SInputDecl kInputs[] = {
      {L"WI", EInputKind::kText, L"the name of the single-channel WAVE item read"},
      {L"WO", EInputKind::kText, L"the name of the single-channel WAVE item written, at its own sampling rate"},
      // An M that cannot be read selects the automatic tap count; a WND that
      // is no number is another value than 1: no window.
      SInputDecl{L"M", EInputKind::kInteger, 32.0, -kUnbounded, 1 << 20,
                 L"the taps on each side of the interpolation; below 16: chosen from the ratio of the rates"}
          .ReadsUnreadableAs(0.0),
      SInputDecl{L"WND", EInputKind::kInteger, 1.0, L"1: a Hann window on the taps; any other value: none"}
          .ReadsUnreadableAs(0.0),
      {L"NIO", EInputKind::kInteger, 4096.0, -kUnbounded, kLargestCount,
       L"the input buffer in frames, raised to at least 4 M + 1024"},
      {L"NBL", EInputKind::kInteger, 4096.0, -kUnbounded, kLargestCount,
       L"the output samples written per cycle; below 100: NIO"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"LI", L"the length of WI in frames"},
      {L"LO", L"the length the output will have, floor(LI / ratio): exact when both rates are whole numbers"},
      {L"LR", L"the input frames read so far"},
      {L"LW", L"the output frames written so far"},
      {L"PP", L"the progress, LW / LO in percent; the run ends at the end"}};
  static constexpr SAtomDescription kDescription{
      L"RESAMPLE", kInputs, kOutputs, L"Converts a whole WAVE item into another of a different sampling rate."};
  static constexpr InputId kWi = InputOf(kInputs, L"WI");
  static constexpr InputId kWo = InputOf(kInputs, L"WO");
  static constexpr InputId kM = InputOf(kInputs, L"M");
  static constexpr InputId kWnd = InputOf(kInputs, L"WND");
  static constexpr InputId kNio = InputOf(kInputs, L"NIO");
  static constexpr InputId kNbl = InputOf(kInputs, L"NBL");
  static constexpr OutputId kLi = OutputOf(kOutputs, L"LI");
  static constexpr OutputId kLo = OutputOf(kOutputs, L"LO");
  static constexpr OutputId kLr = OutputOf(kOutputs, L"LR");
  static constexpr OutputId kLw = OutputOf(kOutputs, L"LW");
  static constexpr OutputId kPp = OutputOf(kOutputs, L"PP");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  // The taps for the fraction f of a frame past the centre frame: element
  // j + M weights the input frame k + j.
  void ComputeKernel(double f, float* pKernel) const;
  // Makes the input frames k - M .. k + M available; false on a failed read.
  bool Cover(int64_t k);
  // Writes the output buffer; false when it did not fit whole.
  bool Flush();

  CWaveCursor m_in;
  CWaveCursor m_out;
  double m_ratio = 1.0;   // input frames per output sample
  double m_cutoff = 0.0;  // radians per input frame
  int32_t m_nM = 32;
  bool m_bWindow = true;
  int32_t m_nIO = 4096;
  int32_t m_nBlock = 4096;
  int64_t m_nInputLength = 0;
  int64_t m_nOutputLength = 0;  // floor(LI / r)
  int64_t m_nProduced = 0;
  // Input frames m_nFirst .. m_nFirst + m_input.size() - 1 in a window of
  // the signal, zeros outside it; m_nHeld frames of it are filled.
  std::vector<float> m_input;
  int64_t m_nFirst = 0;
  int32_t m_nHeld = 0;
  bool m_bInputEnded = false;
  std::vector<float> m_output;
  int32_t m_nOutput = 0;
  // Exact positions: t = m_nT / m_nQ input frames, advancing by m_nP.
  int64_t m_nP = 0;
  int64_t m_nQ = 0;
  int64_t m_nT = 0;
  double m_t = 0.0;  // the position when the ratio is no fraction
  bool m_bKernelTable = false;
  std::vector<float> m_kernels;  // m_nQ phases of 2M+1 taps, or one scratch kernel
};

void ResampleAtom::ComputeKernel(double f, float* pKernel) const {
  const double pi = std::numbers::pi;
  for (int j = -m_nM; j <= m_nM; ++j) {
    const double x = f - j;
    const double sinc = x == 0.0 ? m_cutoff / pi : std::sin(m_cutoff * x) / (pi * x);
    const double window = m_bWindow ? 0.5 * (1.0 + std::cos(pi * -x / (m_nM + 1))) : 1.0;
    pKernel[j + m_nM] = static_cast<float>(sinc * window);
  }
}

bool ResampleAtom::Setup() {
  if (IsTrial()) return true;
  m_out.Close();  // nothing held from the last preparation when WI fails
  if (!m_in.Open(*this, Value(kWi), CWaveStream::kRead, 0)) return Refuse(L"{} names no readable WAVE item", kWi);
  if (!m_out.Open(*this, Value(kWo), CWaveStream::kWrite, 0))
    return Refuse(L"{} names no WAVE item that can be written", kWo);
  if (m_in.Stream().GetChannels() != 1 || m_out.Stream().GetChannels() != 1)
    return Refuse(L"{} or {} is not mono", kWi, kWo);
  const double inRate = m_in.Stream().GetSamplingRate();
  const double outRate = m_out.Stream().GetSamplingRate();
  if (!(inRate > 0.0 && outRate > 0.0)) return Refuse(L"{} or {} has no sampling rate", kWi, kWo);
  m_ratio = inRate / outRate;
  m_cutoff = std::numbers::pi / std::max(m_ratio, 1.0);

  m_bWindow = Integer(kWnd) == 1;
  m_nM = Integer(kM);
  if (m_nM < 16) {
    const double k = m_bWindow ? 20.0 : 100.0;
    m_nM = std::max(16, static_cast<int32_t>(SaturatedTrunc(k * m_ratio / std::numbers::pi + 1.0)));
  }
  if (m_nM > 1 << 20) return Fail(L"the ratio of the rates is too fine");
  m_nIO = std::max(Integer(kNio), 4 * m_nM + 1024);
  m_nBlock = Integer(kNbl) < 100 ? m_nIO : Integer(kNbl);
  if (m_nIO > 1 << 24 || m_nBlock > 1 << 24) return Refuse(L"{} or {} is above 16777216", kNio, kNbl);

  m_nInputLength = m_in.GetLength();
  if (m_nInputLength < 1) return Refuse(L"{} is empty", kWi);
  const SRateFraction fraction = FindRateFraction(inRate, outRate, kMaxDenominator);
  // Positions up to LI q must fit the counter, else they are counted in doubles.
  const bool bCounted =
      fraction.m_nQ && m_nInputLength <= (std::numeric_limits<int64_t>::max() - fraction.m_nP) / fraction.m_nQ;
  m_nP = bCounted ? fraction.m_nP : 0;
  m_nQ = bCounted ? fraction.m_nQ : 0;
  const size_t nTaps = static_cast<size_t>(2 * m_nM + 1);
  m_bKernelTable = m_nQ && static_cast<size_t>(m_nQ) * nTaps <= kMaxKernelTable;
  if (m_bKernelTable) {
    m_kernels.assign(static_cast<size_t>(m_nQ) * nTaps, 0.0f);
    for (int64_t phase = 0; phase < m_nQ; ++phase)
      ComputeKernel(static_cast<double>(phase) / static_cast<double>(m_nQ), &m_kernels[phase * nTaps]);
  } else {
    m_kernels.assign(nTaps, 0.0f);
  }

  // The window keeps M frames of history before the frames it reads.
  m_input.assign(static_cast<size_t>(m_nIO) + nTaps, 0.0f);
  m_output.assign(static_cast<size_t>(m_nIO), 0.0f);
  m_nFirst = -m_nM;
  m_nHeld = m_nM;
  m_bInputEnded = false;
  if (!Cover(0)) return Fail(L"read failed");
  m_nOutputLength = fraction.OutputLength(m_nInputLength, m_ratio);
  m_nProduced = 0;
  m_nOutput = 0;
  m_nT = 0;
  m_t = 0.0;
  ShapeScalar(kLi, static_cast<double>(m_nInputLength));
  ShapeScalar(kLo, static_cast<double>(m_nOutputLength));
  ShapeScalar(kLr);
  ShapeScalar(kLw);
  ShapeScalar(kPp);
  return true;
}

bool ResampleAtom::Cover(int64_t k) {
  const int64_t nNeeded = k + m_nM + 1 - m_nFirst;  // frames from m_nFirst through k + M
  if (nNeeded <= m_nHeld) return true;
  // Keep the M frames before k; read after them.
  const int64_t nDrop = std::max<int64_t>(0, k - m_nM - m_nFirst);
  std::copy(m_input.begin() + nDrop, m_input.begin() + m_nHeld, m_input.begin());
  m_nFirst += nDrop;
  m_nHeld -= static_cast<int32_t>(nDrop);
  const int nRoom = static_cast<int>(m_input.size()) - m_nHeld;
  int got = 0;
  if (!m_bInputEnded) {
    got = m_in.Transfer({m_input.data() + m_nHeld, static_cast<size_t>(nRoom)});
    if (got < 0) return false;
    m_bInputEnded = got == 0 || m_in.Cursor().GetPosition() >= m_in.GetLength();
  }
  // Past the end of the input the window holds zeros.
  std::fill(m_input.begin() + m_nHeld + got, m_input.end(), 0.0f);
  m_nHeld = m_bInputEnded ? static_cast<int32_t>(m_input.size()) : m_nHeld + got;
  return true;
}

bool ResampleAtom::Flush() {
  if (m_nOutput == 0) return true;
  if (m_out.Transfer({m_output.data(), static_cast<size_t>(m_nOutput)}) != m_nOutput) return false;
  m_nOutput = 0;
  return true;
}

bool ResampleAtom::Compute() {
  const int nTaps = 2 * m_nM + 1;
  bool bEnded = false;
  for (int32_t n = 0; n < m_nBlock; ++n) {
    // Frame and phase side by side: one division gives both.
    const int64_t k = m_nQ ? m_nT / m_nQ : static_cast<int64_t>(m_t);
    const int64_t phase = m_nQ ? m_nT % m_nQ : 0;
    if (k >= m_nInputLength || m_nProduced == m_nOutputLength) {
      bEnded = true;
      break;
    }
    if (!Cover(k)) return Fail(L"read failed");
    const float* pKernel = m_kernels.data();
    if (m_bKernelTable) pKernel += phase * nTaps;
    else if (m_nQ) ComputeKernel(static_cast<double>(phase) / static_cast<double>(m_nQ), m_kernels.data());
    else ComputeKernel(m_t - static_cast<double>(k), m_kernels.data());
    ++m_nProduced;
    m_output[static_cast<size_t>(m_nOutput++)] = Dot(m_input.data() + (k - m_nM - m_nFirst), pKernel, nTaps);
    if (m_nOutput == m_nIO && !Flush()) return Fail(L"write failed");
    if (m_nQ) m_nT += m_nP;
    else m_t += m_ratio;
  }
  if (bEnded) {
    if (!Flush()) return Fail(L"write failed");
    GetOwner()->SetDone();
  }
  const auto lo = static_cast<double>(m_nOutputLength);
  const double written = m_out.Cursor().GetPosition();
  WriteScalar(Out(kLr), m_in.Cursor().GetPosition());
  WriteScalar(Out(kLw), written);
  WriteScalar(Out(kPp), lo > 0.0 ? written / lo * 100.0 : 100.0);
  return true;
}

}  // namespace

void RegisterResampleAtom() { RegisterAtom<ResampleAtom>(); }
