// FFANA cuts a mono WAVE item into frames and emits each frame's spectrum
// per cycle; FFSYN inverts such spectra and overlap-adds them into a mono
// WAVE item. Without overlap a frame of L samples sits centred in 2L points
// and the pair reproduces the signal sample for sample; with half overlap
// frames of L samples advance by L/2 under a Hann window and the pair gives
// the signal times the sum of the two overlapping windows.

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "atoms/spectral/frame_modes.h"
#include "atoms/spectral/spectral_atoms.h"
#include "dsp/kit/frame_fft.h"
#include "dsp/kit/window_functions.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"
#include "spu/wave_cursor.h"

namespace {

constexpr double kFrameMax = 1 << 20;
constexpr SInputDecl kFrameLength{L"L", EInputKind::kInteger, 512.0, 16.0, kFrameMax, {}, L"out of range 16 to 1048576",
    L"frame length in samples, rounded down to a power of 2; the transform N is 2L without overlap, L with"};
constexpr SInputDecl kOverlap{L"TYP", EInputKind::kWord, 0.0, 0.0, 0.0, kOverlapWords,
    L"NoOverlap: frames of L follow each other; HalfOverlap: Hann-windowed frames advance by L/2"};
constexpr SInputDecl kFormat{L"FMT", EInputKind::kWord, 0.0, 0.0, 0.0, kFormatWords,
    L"Complex: A real, B imaginary parts; Amplitude: A magnitudes, B phases; Power: A powers, B phases"};

// The frame length L (a power of two), the transform length N (2L without
// overlap, L with half overlap) and the hop H = N/2 both atoms derive from
// their parameters; K = N/2 + 1 bins.
struct SFrames {
  SFrames(int32_t nLength, int32_t nOverlap)
      : m_overlap(static_cast<EOverlap>(nOverlap)),
        m_nL(FloorPowerOfTwo(nLength)),
        m_nN(m_overlap == kHalfOverlap ? m_nL : 2 * m_nL),
        m_nHop(m_nN / 2) {}
  int32_t Bins() const { return m_nN / 2 + 1; }
  size_t L() const { return static_cast<size_t>(m_nL); }
  size_t N() const { return static_cast<size_t>(m_nN); }
  size_t Hop() const { return static_cast<size_t>(m_nHop); }

  EOverlap m_overlap;
  int32_t m_nL, m_nN, m_nHop;
};

class FfanaAtom : public AtomOf<FfanaAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"WIN", EInputKind::kWave, L"name of the mono WAVE item analysed"},
      kFrameLength,
      kOverlap,
      kFormat};
  static constexpr SOutputDecl kOutputs[] = {
      {L"A", L"per bin: the real part, magnitude or power by FMT; N/2 + 1 bins, bin k at k SR / N"},
      {L"B", L"per bin: the imaginary part, or the phase in radians"},
      {L"SR", L"sampling rate of the item in Hz"}};
  static constexpr SAtomDescription kDescription{
      L"FFANA", kInputs, kOutputs, L"the spectrum of the next frame of a WAVE item each cycle (zeros once the item "
      L"is used up)"};
  static constexpr InputId kWin = InputOf(kInputs, L"WIN");
  static constexpr InputId kL = InputOf(kInputs, L"L");
  static constexpr InputId kTyp = InputOf(kInputs, L"TYP");
  static constexpr InputId kFmt = InputOf(kInputs, L"FMT");
  static constexpr OutputId kA = OutputOf(kOutputs, L"A");
  static constexpr OutputId kB = OutputOf(kOutputs, L"B");
  static constexpr OutputId kSr = OutputOf(kOutputs, L"SR");

 protected:
  bool Setup() override {
    m_frames = SFrames(Integer(kL), Word(kTyp));
    m_format = static_cast<ESpectrumFormat>(Word(kFmt));
    if (ShapeVector(kA, m_frames.Bins()).empty() || ShapeVector(kB, m_frames.Bins()).empty())
      return Refuse(L"{} and {} cannot be shaped", kA, kB);
    if (IsTrial()) return true;
    if (!m_wave.Open(*this, Value(kWin), CWaveStream::kRead))
      return Refuse(L"{} names no readable mono WAVE item", kWin);
    ShapeScalar(kSr, m_wave.Stream().GetSamplingRate());
    // The transform's factor 2/L rides on the samples as they come in, under
    // the Hann window 0.5 - 0.5 cos(2 pi n / (L - 1)) with half overlap.
    m_fft.SetWindow(m_frames.m_overlap == kHalfOverlap ? kWindowHanning : kWindowRectangle, m_frames.L(),
                    2.0 / m_frames.m_nL);
    m_frame.assign(m_frames.L(), 0.0);
    m_block.assign(m_frames.L(), 0.0f);
    if (!m_fft.Init(std::countr_zero(static_cast<uint32_t>(m_frames.m_nN)))) return Fail(L"FFT cannot be set up");
    m_bFirst = true;
    return true;
  }

  bool Compute() override {
    const int nRead = ReadFrame();
    m_bFirst = false;
    if (nRead < 0) return Fail(L"read failed");
    const std::span<double> a = ElementsOf(Out(kA));
    const std::span<double> b = ElementsOf(Out(kB));
    if (nRead == 0) {
      std::fill(a.begin(), a.end(), 0.0);
      std::fill(b.begin(), b.end(), 0.0);
      return true;
    }
    const size_t nOffset = m_frames.m_overlap == kHalfOverlap ? 0 : m_frames.L() / 2;
    const std::span<const double> spectrum = m_fft.Forward(m_frame, nOffset);
    for (size_t k = 0; k < a.size(); ++k) {
      const double re = spectrum[2 * k];
      const double im = spectrum[2 * k + 1];
      switch (m_format) {
        case kComplexFormat: a[k] = re, b[k] = im; break;
        case kAmplitudeFormat: a[k] = std::sqrt(re * re + im * im), b[k] = std::atan2(im, re); break;
        case kPowerFormat: a[k] = re * re + im * im, b[k] = std::atan2(im, re); break;
      }
    }
    return true;
  }

 private:
  // Brings the next frame into m_frame: L new samples without overlap and
  // for the first frame, else the last half moved forward and L/2 new
  // samples behind it; samples past the end of the stream are 0. The new
  // samples read, or the stream's negative result.
  int ReadFrame() {
    const size_t nKeep = m_frames.m_overlap == kHalfOverlap && !m_bFirst ? m_frames.L() / 2 : 0;
    std::copy(m_frame.end() - static_cast<std::ptrdiff_t>(nKeep), m_frame.end(), m_frame.begin());
    const std::span<float> block = std::span<float>(m_block).first(m_frame.size() - nKeep);
    const int nRead = m_wave.Transfer(block);
    const size_t nGot = nRead > 0 ? static_cast<size_t>(nRead) : 0;
    std::copy_n(block.begin(), nGot, m_frame.begin() + static_cast<std::ptrdiff_t>(nKeep));
    std::fill(m_frame.begin() + static_cast<std::ptrdiff_t>(nKeep + nGot), m_frame.end(), 0.0);
    return nRead;
  }

  CWaveCursor m_wave;
  SFrames m_frames{512, kNoOverlap};
  ESpectrumFormat m_format = kComplexFormat;
  bool m_bFirst = true;
  std::vector<double> m_frame;  // the L samples of the frame
  std::vector<float> m_block;
  CFrameFft m_fft;  // N points
};

class FfsynAtom : public AtomOf<FfsynAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"WOUT", EInputKind::kWave, L"name of the mono WAVE item written; the run ends when it takes no more samples"},
      kFrameLength,
      kOverlap,
      kFormat,
      {L"A", EInputKind::kVector,
       L"per bin: the real part, magnitude or power by FMT; N/2 + 1 bins, bin k at k SR / N"},
      {L"B", EInputKind::kVector, L"per bin: the imaginary part, or the phase in radians"}};
  static constexpr SAtomDescription kDescription{
      L"FFSYN", kInputs, {}, L"spectra such as FFANA gives turned back into frames and overlap-added into a WAVE "
      L"item"};
  static constexpr InputId kWout = InputOf(kInputs, L"WOUT");
  static constexpr InputId kL = InputOf(kInputs, L"L");
  static constexpr InputId kTyp = InputOf(kInputs, L"TYP");
  static constexpr InputId kFmt = InputOf(kInputs, L"FMT");
  static constexpr InputId kA = InputOf(kInputs, L"A");
  static constexpr InputId kB = InputOf(kInputs, L"B");

 protected:
  bool Setup() override {
    if (IsTrial()) return true;
    m_frames = SFrames(Integer(kL), Word(kTyp));
    m_format = static_cast<ESpectrumFormat>(Word(kFmt));
    const auto nBins = static_cast<size_t>(m_frames.Bins());
    if (ElementsOf(*Value(kA)).size() != nBins || ElementsOf(*Value(kB)).size() != nBins)
      return Refuse(L"{} and {} are no vectors of {} values", kA, kB, nBins);
    if (!m_wave.Open(*this, Value(kWout), CWaveStream::kWrite))
      return Refuse(L"{} names no writable mono WAVE item", kWout);
    m_overlap.assign(m_frames.Hop(), 0.0);
    m_block.assign(m_frames.Hop(), 0.0f);
    if (!m_fft.Init(std::countr_zero(static_cast<uint32_t>(m_frames.m_nN)))) return Fail(L"FFT cannot be set up");
    m_bFirst = true;
    return true;
  }

  bool Compute() override {
    const auto nBins = static_cast<size_t>(m_frames.Bins());
    if (!KeepsLength(kA, nBins) || !KeepsLength(kB, nBins)) return false;
    const std::span<const double> a = ElementsOf(In(kA));
    const std::span<const double> b = ElementsOf(In(kB));
    const std::span<double> spectrum = m_fft.Bins();
    for (size_t k = 0; k < nBins; ++k) {
      double re = a[k], im = b[k];
      if (m_format != kComplexFormat) {
        const double m = m_format == kPowerFormat ? (a[k] > 0.0 ? std::sqrt(a[k]) : 0.0) : a[k];
        re = m * std::cos(b[k]);
        im = m * std::sin(b[k]);
      }
      spectrum[2 * k] = re;
      spectrum[2 * k + 1] = im;
    }
    const std::span<const double> frame = m_fft.Inverse();
    // The inverse gives N times the frame; the pair's factor is L/2.
    const double scale = 0.5 * m_frames.m_nL / m_frames.m_nN;
    const size_t nHop = m_frames.Hop();
    for (size_t n = 0; n < nHop; ++n) {
      m_block[n] = Narrow(frame[n] * scale + m_overlap[n]);
      m_overlap[n] = frame[nHop + n] * scale;
    }
    // Without overlap the first frame's leading L/2 points are the zeros
    // FFANA put before the signal: they are not written.
    std::span<float> block = m_block;
    if (m_bFirst && m_frames.m_overlap == kNoOverlap) block = block.subspan(m_frames.L() / 2);
    m_bFirst = false;
    const int nWritten = m_wave.Transfer(block);
    if (nWritten < 0) return Fail(L"write failed");
    if (static_cast<size_t>(nWritten) < block.size()) GetOwner()->SetDone();
    return true;
  }

 private:
  static float Narrow(double v) {
    constexpr double kFloatMax = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(v, -kFloatMax, kFloatMax));
  }

  CWaveCursor m_wave;
  SFrames m_frames{512, kNoOverlap};
  ESpectrumFormat m_format = kComplexFormat;
  bool m_bFirst = true;
  std::vector<double> m_overlap;  // the second half of the last frame
  std::vector<float> m_block;
  CFrameFft m_fft;  // N points
};

}  // namespace

void RegisterFrameFftAtoms() {
  RegisterAtom<FfanaAtom>();
  RegisterAtom<FfsynAtom>();
}
