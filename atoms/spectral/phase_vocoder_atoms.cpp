// PVANA and PVSYN: a phase vocoder over mono WAVE items. PVANA cuts the
// signal into frames of L samples advancing by D, windows each frame, folds
// it into LFFT points at its absolute time and gives per bin the complex
// value, or a magnitude (or power) with the phase difference to the last
// frame or the frequency it implies. PVSYN accumulates the phases again,
// inverts each spectrum, unfolds it at its own absolute time, advancing by
// I, and overlap-adds it into a mono WAVE item: I other than D stretches
// the time scale by I/D and keeps the frequencies.

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "atoms/spectral/frame_modes.h"
#include "atoms/spectral/spectral_atoms.h"
#include "dsp/kit/frame_fft.h"
#include "dsp/kit/window_functions.h"
#include "dsp/numeric/vector_math.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"
#include "spu/output_write.h"
#include "spu/wave_cursor.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kLengthMax = 1 << 20;
// The smallest normal float: bins whose power is at most 10^TYPE times it are silent.
constexpr double kSilenceUnit = 1.1754943508222875e-38;

enum EPhaseOutput { kFrequencies, kDifferences };
constexpr const wchar_t* kPhaseWords[] = {L"frequencies", L"differences"};
enum EWindowMode { kNormalWindow, kDualWindow, kTightWindow };

// The inputs both atoms share; D, I and LFFT default from L and each other.
constexpr SInputDecl kLength{L"L", EInputKind::kInteger, 512.0, 16.0, kLengthMax, {}, L"out of range 16 to 1048576",
    L"frame length in samples"};
constexpr SInputDecl kAnalysisHop{L"D", EInputKind::kInteger, kByAtom,
    L"analysis hop in samples: a divisor of L from 1 to L/2; not given: L/4"};
constexpr SInputDecl kSynthesisHop{L"I", EInputKind::kInteger, kByAtom,
    L"synthesis hop in samples, a divisor of L from 1 to L/2: I/D stretches the time scale; not given: D"};
constexpr SInputDecl kFftLength{L"LFFT", EInputKind::kInteger, kByAtom,
    L"transform length, at least L (not given: L), rounded down to a power of 2; a longer frame is folded"};
constexpr SInputDecl kFormatInput{L"FMT", EInputKind::kWord, 0.0, 0.0, 0.0, kFormatWords,
    L"Complex: A real, B imaginary parts; Amplitude: A magnitudes, B as PTYPE; Power: A powers, B as PTYPE"};
constexpr SInputDecl kWindow{L"WIN", EInputKind::kWord, kWindowHanning, 0.0, 0.0, kWindowNameWords, L"names no window",
    L"window shape"};
constexpr SInputDecl kWindowMode{L"WTYPE", EInputKind::kWord, kNormalWindow, 0.0, 0.0, kWindowModeWords,
    L"window scaling: normal (a sum of 2), dual (analysis times synthesis window overlap-adds to 1) or tight (its "
    L"square overlap-adds to 1)"};
constexpr SInputDecl kPhase{L"PTYPE", EInputKind::kWord, 0.0, 0.0, 0.0, kPhaseWords,
    L"B with Amplitude and Power: frequencies (each bin's instantaneous frequency in Hz) or differences (its phase "
    L"change since the last frame, radians in -pi to pi)"};

// x reduced into [0, n).
int32_t Wrap(int64_t x, int32_t n) {
  const int64_t r = x % n;
  return static_cast<int32_t>(r < 0 ? r + n : r);
}

// A phase difference reduced into [-pi, pi).
double ReducePhase(double d) { return d - kTwoPi * std::floor((d + std::numbers::pi) / kTwoPi); }

// The parameters both atoms read, checked: L, the hops D and I (divisors of
// L from 1 to L/2), LFFT (at least L, then floored to a power of two, so
// that a longer frame is folded), the format, the window and its mode, the
// phase form.
struct SVocoder {
  int32_t m_nL = 512, m_nD = 128, m_nI = 128, m_nFft = 512;
  ESpectrumFormat m_format = kComplexFormat;
  int32_t m_nWindow = kWindowHanning;
  EWindowMode m_mode = kNormalWindow;
  EPhaseOutput m_phase = kFrequencies;
  int32_t Bins() const { return m_nFft / 2 + 1; }
};

struct SVocoderPorts {
  InputId m_l, m_d, m_i, m_fft, m_format, m_window, m_mode, m_phase;
};
constexpr SVocoderPorts PortsOf(std::span<const SInputDecl> inputs) {
  return {Required(FindInput(inputs, L"L")),    Required(FindInput(inputs, L"D")),
          Required(FindInput(inputs, L"I")),    Required(FindInput(inputs, L"LFFT")),
          Required(FindInput(inputs, L"FMT")),  Required(FindInput(inputs, L"WIN")),
          Required(FindInput(inputs, L"WTYPE")), Required(FindInput(inputs, L"PTYPE"))};
}

// The window of one side of the pair: the type over L points; "normal" and
// "dual" scaled to a sum of 2; "dual" and "tight" then divided point by
// point by the sum of the squares of the points one hop apart ("tight": its
// root); the synthesis window in "normal" divided by the sum of the squares
// of the points 0, hop, 2 hop, ...
std::vector<double> VocoderWindow(const SVocoder& v, int32_t nHop, bool bSynthesis) {
  const auto nLength = static_cast<size_t>(v.m_nL);
  const auto hop = static_cast<size_t>(nHop);
  std::vector<double> w = WindowOf(v.m_nWindow, nLength);
  if (v.m_mode != kTightWindow) {
    double sum = 0.0;
    for (double x : w) sum += x;
    for (double& x : w) x *= 2.0 / sum;
  }
  if (v.m_mode == kNormalWindow) {
    if (!bSynthesis) return w;
    double squares = 0.0;
    for (size_t n = 0; n < nLength; n += hop) squares += w[n] * w[n];
    for (double& x : w) x /= squares;
    return w;
  }
  std::vector<double> residues(hop, 0.0);
  for (size_t n = 0; n < nLength; ++n) residues[n % hop] += w[n] * w[n];
  if (v.m_mode == kTightWindow)
    for (double& s : residues) s = std::sqrt(s);
  for (size_t n = 0; n < nLength; ++n) w[n] /= residues[n % hop];
  return w;
}

// What the two atoms share: the parameters, read and checked alike.
class VocoderAtom : public KitAtom {
 protected:
  explicit VocoderAtom(const SVocoderPorts& ports) : m_ports(ports) {}

  // Reads and checks the parameters into m_v; false after Fail.
  bool ReadParameters() {
    SVocoder v;
    v.m_nL = Integer(m_ports.m_l);
    v.m_nD = IntegerOr(m_ports.m_d, v.m_nL / 4);
    if (!IsDivisor(v.m_nD, v.m_nL))
      return Refuse(L"{} is no divisor of {} from 1 to {}/2", m_ports.m_d, m_ports.m_l, m_ports.m_l);
    v.m_nI = IntegerOr(m_ports.m_i, v.m_nD);
    if (!IsDivisor(v.m_nI, v.m_nL))
      return Refuse(L"{} is no divisor of {} from 1 to {}/2", m_ports.m_i, m_ports.m_l, m_ports.m_l);
    const int32_t nFft = IntegerOr(m_ports.m_fft, v.m_nL);
    if (nFft < v.m_nL || nFft > kLengthMax) return Refuse(L"{} out of range {} to 1048576", m_ports.m_fft, m_ports.m_l);
    v.m_nFft = FloorPowerOfTwo(nFft);
    v.m_format = static_cast<ESpectrumFormat>(Word(m_ports.m_format));
    v.m_nWindow = Word(m_ports.m_window);
    v.m_mode = static_cast<EWindowMode>(Word(m_ports.m_mode));
    v.m_phase = static_cast<EPhaseOutput>(Word(m_ports.m_phase));
    m_v = v;
    return true;
  }

  // Sets up the transform of LFFT points; false after Fail.
  bool InitFft() {
    if (m_fft.Init(std::countr_zero(static_cast<uint32_t>(m_v.m_nFft)))) return true;
    return Fail(L"FFT cannot be set up");
  }

  SVocoder m_v;
  CFrameFft m_fft;  // LFFT points

 private:
  static bool IsDivisor(int32_t nHop, int32_t nLength) { return nHop >= 1 && nHop <= nLength / 2 && nLength % nHop == 0; }

  const SVocoderPorts& m_ports;
};

class PvanaAtom : public AtomOf<PvanaAtom, VocoderAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"SIG", EInputKind::kWave, L"name of the mono WAVE item analysed"},
      kLength,
      kAnalysisHop,
      kSynthesisHop.Means(L"synthesis hop of the PVSYN that follows; only checked here: a divisor of L from 1 to L/2"),
      kFftLength,
      kFormatInput,
      // A silence exponent that cannot be read counts as 0, as one below 1 does.
      SInputDecl{L"TYPE", EInputKind::kInteger, 0.0,
                 L"silence: bins of power up to 10^TYPE x 1.18e-38 carry their power and the phase difference 0, "
                 L"keeping their last phase; 0 or below: only bins of power 0"}
          .ReadsUnreadableAs(0.0),
      kWindow,
      kWindowMode,
      kPhase};
  static constexpr SOutputDecl kOutputs[] = {
      {L"A", L"per bin: the real part, magnitude or power by FMT; LFFT/2 + 1 bins, bin k at k SR / LFFT"},
      {L"B", L"per bin: the imaginary part, or by PTYPE the frequency in Hz or the phase difference in radians"},
      {L"SR", L"sampling rate of the item in Hz"},
      {L"N", L"number of frames the item gives: the cycles to run (zeros after them)"}};
  static constexpr SAtomDescription kDescription{
      L"PVANA", kInputs, kOutputs,
      L"phase-vocoder analysis of a WAVE item: per frame and bin a magnitude with its frequency or phase change, or "
      L"the complex value",
      L"With the normal window a tone of amplitude a at a bin's centre reads a/L in A: amplitude 0.5 reads 0.0004883 "
      L"at L = 1024. The WTYPE pairs of PVANA and PVSYN that give the signal back (L = 1024, D = I = 256, a tone of "
      L"0.5): normal to dual and tight to tight exactly, normal to normal within 4.411e-05 (the ripple of the "
      L"windows' overlap); dual multiplies A by 4.365e+04 at L = 1024, D = 256, which no PVSYN window takes back. "
      L"Frames are taken at their absolute time, so that a steady tone at a bin's centre keeps its phase there: the "
      L"differences are each bin's phase change beyond that, reduced into -pi to pi (a tone 4/D radians per sample "
      L"above a bin's centre reads 4 - 2 pi there). A silent bin (TYPE) has the difference 0 and keeps its last "
      L"phase, as PVSYN does."};
  static constexpr SVocoderPorts kPorts = PortsOf(kInputs);
  static constexpr InputId kSig = InputOf(kInputs, L"SIG");
  static constexpr InputId kType = InputOf(kInputs, L"TYPE");
  static constexpr OutputId kA = OutputOf(kOutputs, L"A");
  static constexpr OutputId kB = OutputOf(kOutputs, L"B");
  static constexpr OutputId kSr = OutputOf(kOutputs, L"SR");
  static constexpr OutputId kN = OutputOf(kOutputs, L"N");

  PvanaAtom() : AtomOf(kPorts) {}

 protected:
  bool Setup() override {
    if (!ReadParameters()) return false;
    if (ShapeVector(kA, m_v.Bins()).empty() || ShapeVector(kB, m_v.Bins()).empty())
      return Refuse(L"{} and {} cannot be shaped", kA, kB);
    if (IsTrial()) return true;
    // A silence exponent below 1 counts as 0.
    const int32_t nType = std::max(Integer(kType), 0);
    m_silence = nType == 0 ? 0.0 : std::pow(10.0, nType) * kSilenceUnit;
    if (!m_wave.Open(*this, Value(kSig), CWaveStream::kRead))
      return Refuse(L"{} names no readable mono WAVE item", kSig);
    const double rate = m_wave.Stream().GetSamplingRate();
    const int64_t nFrames = (int64_t{m_wave.GetLength()} + m_v.m_nD - 1) / m_v.m_nD + m_v.m_nL / m_v.m_nD - 1;
    ShapeScalar(kSr, rate);
    ShapeScalar(kN, static_cast<double>(nFrames));
    m_binSpacing = rate / m_v.m_nFft;
    m_frequencyFactor = rate / (kTwoPi * m_v.m_nD);
    // The transform's factor 1/L rides on the window.
    m_window = VocoderWindow(m_v, m_v.m_nD, false);
    for (double& w : m_window) w /= m_v.m_nL;
    m_frame.assign(static_cast<size_t>(m_v.m_nL), 0.0);
    m_phases.assign(static_cast<size_t>(m_v.Bins()), 0.0);
    m_re.assign(static_cast<size_t>(m_v.Bins()), 0.0);
    m_im.assign(static_cast<size_t>(m_v.Bins()), 0.0);
    m_phasesNow.assign(static_cast<size_t>(m_v.Bins()), 0.0);
    m_block.assign(static_cast<size_t>(m_v.m_nD), 0.0f);
    m_nFill = m_v.m_nL;
    m_nTime = -m_v.m_nL;
    return InitFft();
  }

  bool Compute() override {
    m_nTime += m_v.m_nD;
    if (!NextFrame()) return Fail(L"read failed");
    const std::span<double> a = ElementsOf(Out(kA));
    const std::span<double> b = ElementsOf(Out(kB));
    if (m_nFill <= 0) {
      std::fill(a.begin(), a.end(), 0.0);
      std::fill(b.begin(), b.end(), 0.0);
      return true;
    }
    Fold();
    const std::span<const double> spectrum = m_fft.Forward();
    if (m_v.m_format == kComplexFormat) {
      for (size_t k = 0; k < a.size(); ++k) a[k] = spectrum[2 * k], b[k] = spectrum[2 * k + 1];
      return true;
    }
    for (size_t k = 0; k < a.size(); ++k) m_re[k] = spectrum[2 * k], m_im[k] = spectrum[2 * k + 1];
    VectorAtan2(m_im.data(), m_re.data(), m_phasesNow.data(), static_cast<int>(a.size()));
    for (size_t k = 0; k < a.size(); ++k) {
      const double power = m_re[k] * m_re[k] + m_im[k] * m_im[k];
      double difference = 0.0;
      a[k] = power;
      // A silent bin keeps its last phase, as the synthesis, which adds the
      // difference 0, does: the first frame after a silence then turns it
      // by no more than the signal did.
      if (power > m_silence) {
        if (m_v.m_format == kAmplitudeFormat) a[k] = std::sqrt(power);
        const double phase = m_phasesNow[k];  // atan2(im, re)
        difference = ReducePhase(phase - m_phases[k]);
        m_phases[k] = phase;
      }
      b[k] = m_v.m_phase == kDifferences ? difference : difference * m_frequencyFactor + k * m_binSpacing;
    }
    return true;
  }

 private:
  // Moves the frame on by D: while the stream lasts D new samples enter at
  // the end; after it zeros do, until the last sample has passed the first
  // D points (m_nFill, the samples of the frame, then drops to 0). False
  // when the stream cannot be read.
  bool NextFrame() {
    const auto nLength = static_cast<size_t>(m_v.m_nL);
    const auto nHop = static_cast<size_t>(m_v.m_nD);
    if (m_nFill <= 0) return true;
    std::copy(m_frame.begin() + static_cast<std::ptrdiff_t>(nHop), m_frame.end(), m_frame.begin());
    if (m_nFill == m_v.m_nL) {
      const int nRead = m_wave.Transfer(m_block);
      if (nRead < 0) return false;
      std::copy_n(m_block.begin(), nRead, m_frame.begin() + static_cast<std::ptrdiff_t>(nLength - nHop));
      m_nFill += nRead;
    }
    m_nFill -= m_v.m_nD;
    if (m_nFill > 0 && m_nFill < m_v.m_nL) std::fill(m_frame.begin() + m_nFill, m_frame.end(), 0.0);
    return true;
  }

  // The windowed frame added into LFFT points from its absolute time on,
  // wrapping, so that a frame longer than LFFT is folded.
  void Fold() {
    const auto nFft = static_cast<size_t>(m_v.m_nFft);
    const std::span<double> points = m_fft.Points();
    std::fill(points.begin(), points.end(), 0.0);
    size_t p = static_cast<size_t>(Wrap(m_nTime, m_v.m_nFft));
    for (size_t n = 0; n < m_frame.size();) {
      const size_t nRun = std::min(m_frame.size() - n, nFft - p);
      for (size_t i = 0; i < nRun; ++i) points[p + i] += m_window[n + i] * m_frame[n + i];
      n += nRun;
      p = 0;
    }
  }

  CWaveCursor m_wave;
  double m_silence = 0.0;
  double m_binSpacing = 0.0;
  double m_frequencyFactor = 0.0;  // Hz per radian of phase difference
  int64_t m_nTime = 0;             // the absolute time of the frame's first point
  int32_t m_nFill = 0;
  std::vector<double> m_window;  // times 1/L
  std::vector<double> m_frame;
  std::vector<double> m_phases;     // of the last frame
  std::vector<double> m_re, m_im;   // the bins of this frame
  std::vector<double> m_phasesNow;  // of this frame
  std::vector<float> m_block;
};

class PvsynAtom : public AtomOf<PvsynAtom, VocoderAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"SIGOUT", EInputKind::kWave, L"name of the mono WAVE item written; the run ends when it takes no more samples"},
      kLength,
      kAnalysisHop,
      kSynthesisHop,
      kFftLength,
      kFormatInput,
      {L"A", EInputKind::kVector,
       L"per bin: the real part, magnitude or power by FMT; LFFT/2 + 1 bins, bin k at k SR / LFFT"},
      {L"B", EInputKind::kVector,
       L"per bin: the imaginary part, or by PTYPE the frequency in Hz or the phase difference in radians"},
      kWindow,
      kWindowMode,
      kPhase};
  static constexpr SOutputDecl kOutputs[] = {
      {L"N", L"number of blocks of I samples the output item holds"},
      {L"I", L"blocks written so far; -1 and 0 before the first"}};
  static constexpr SAtomDescription kDescription{
      L"PVSYN", kInputs, kOutputs,
      L"phase-vocoder synthesis: spectra such as PVANA gives overlap-added into a WAVE item, with the hop I",
      L"Differences and frequencies are taken as given, not reduced, and added up per bin. The WTYPE pairs that give "
      L"the signal back are under PVANA: normal there with dual here, tight with tight, or normal with normal."};
  static constexpr SVocoderPorts kPorts = PortsOf(kInputs);
  static constexpr InputId kSigOut = InputOf(kInputs, L"SIGOUT");
  static constexpr InputId kA = InputOf(kInputs, L"A");
  static constexpr InputId kB = InputOf(kInputs, L"B");
  static constexpr OutputId kN = OutputOf(kOutputs, L"N");
  static constexpr OutputId kI = OutputOf(kOutputs, L"I");

  PvsynAtom() : AtomOf(kPorts) {}

 protected:
  bool Setup() override {
    ShapeScalar(kN);
    ShapeScalar(kI, -1.0);
    if (IsTrial()) return true;
    if (!ReadParameters()) return false;
    const auto nBins = static_cast<size_t>(m_v.Bins());
    if (ElementsOf(*Value(kA)).size() != nBins || ElementsOf(*Value(kB)).size() != nBins)
      return Refuse(L"{} and {} are no vectors of {} values", kA, kB, nBins);
    if (!m_wave.Open(*this, Value(kSigOut), CWaveStream::kWrite))
      return Refuse(L"{} names no writable mono WAVE item", kSigOut);
    const double rate = m_wave.Stream().GetSamplingRate();
    ShapeScalar(kN, static_cast<double>((int64_t{m_wave.GetLength()} + m_v.m_nI - 1) / m_v.m_nI));
    m_binSpacing = rate / m_v.m_nFft;
    m_radiansPerHz = kTwoPi * m_v.m_nD / rate;
    // The inverse gives LFFT times the frame; the pair's factor is L.
    m_window = VocoderWindow(m_v, m_v.m_nI, true);
    for (double& w : m_window) w *= static_cast<double>(m_v.m_nL) / m_v.m_nFft;
    m_sum.assign(static_cast<size_t>(m_v.m_nL), 0.0);
    m_phases.assign(nBins, 0.0);
    m_magnitudes.assign(nBins, 0.0);
    m_angles.assign(nBins, 0.0);
    m_cos.assign(nBins, 0.0);
    m_sin.assign(nBins, 0.0);
    m_block.assign(static_cast<size_t>(m_v.m_nI), 0.0f);
    m_nTime = -(int64_t{m_v.m_nI} * m_v.m_nL) / m_v.m_nD;
    m_nAnalysisTime = -m_v.m_nL;
    return InitFft();
  }

  bool Compute() override {
    const auto nBins = static_cast<size_t>(m_v.Bins());
    if (!KeepsLength(kA, nBins) || !KeepsLength(kB, nBins)) return false;
    m_nTime += m_v.m_nI;
    m_nAnalysisTime += m_v.m_nD;
    Spectrum(ElementsOf(In(kA)), ElementsOf(In(kB)));
    Unfold(m_fft.Inverse());
    const auto nHop = static_cast<size_t>(m_v.m_nI);
    if (m_nTime >= 0) {
      constexpr double kFloatMax = std::numeric_limits<float>::max();
      for (size_t n = 0; n < nHop; ++n) m_block[n] = static_cast<float>(std::clamp(m_sum[n], -kFloatMax, kFloatMax));
      const int nWritten = m_wave.Transfer(m_block);
      if (nWritten < 0) return Fail(L"write failed");
      if (static_cast<size_t>(nWritten) < nHop) GetOwner()->SetDone();
    }
    std::copy(m_sum.begin() + static_cast<std::ptrdiff_t>(nHop), m_sum.end(), m_sum.begin());
    std::fill(m_sum.end() - static_cast<std::ptrdiff_t>(nHop), m_sum.end(), 0.0);
    const int64_t nNext = m_nTime + m_v.m_nI;
    WriteScalar(Out(kI), nNext < 0 ? -1.0 : static_cast<double>(nNext / m_v.m_nI));
    return true;
  }

 private:
  // The bins from A and B: as they are, or from magnitudes and phases. The
  // differences add up to the phases of the analysis at its own time; each
  // bin's frequency (its difference over D samples) carries its phase on to
  // this frame's time, so that with I other than D the grain lies centred
  // in this frame's window and overlaps the others in phase. Carried anew
  // from every frame, the phases keep no error of the first, partly empty
  // frames.
  void Spectrum(std::span<const double> a, std::span<const double> b) {
    const std::span<double> spectrum = m_fft.Bins();
    if (m_v.m_format == kComplexFormat) {
      for (size_t k = 0; k < a.size(); ++k) spectrum[2 * k] = a[k], spectrum[2 * k + 1] = b[k];
      return;
    }
    const double ahead = static_cast<double>(m_nTime - m_nAnalysisTime) / m_v.m_nD;
    for (size_t k = 0; k < a.size(); ++k) {
      m_magnitudes[k] = m_v.m_format == kPowerFormat ? (a[k] > 0.0 ? std::sqrt(a[k]) : 0.0) : a[k];
      const double difference = m_v.m_phase == kDifferences ? b[k] : (b[k] - k * m_binSpacing) * m_radiansPerHz;
      m_phases[k] += difference;
      m_angles[k] = m_phases[k] + difference * ahead;
    }
    const int nBins = static_cast<int>(a.size());
    VectorCos(m_angles.data(), m_cos.data(), nBins);
    VectorSin(m_angles.data(), m_sin.data(), nBins);
    for (size_t k = 0; k < a.size(); ++k) {
      spectrum[2 * k] = m_magnitudes[k] * m_cos[k];
      spectrum[2 * k + 1] = m_magnitudes[k] * m_sin[k];
    }
  }

  // The inverse, windowed, added into the sum from the frame's absolute
  // time on; bins taken as they are hold the grain at the analysis time.
  void Unfold(std::span<const double> frame) {
    const auto nFft = static_cast<size_t>(m_v.m_nFft);
    const int64_t grain = m_v.m_format == kComplexFormat ? m_nAnalysisTime : m_nTime;
    size_t p = static_cast<size_t>(Wrap(grain, m_v.m_nFft));
    for (size_t n = 0; n < m_sum.size();) {
      const size_t nRun = std::min(m_sum.size() - n, nFft - p);
      for (size_t i = 0; i < nRun; ++i) m_sum[n + i] += m_window[n + i] * frame[p + i];
      n += nRun;
      p = 0;
    }
  }

  CWaveCursor m_wave;
  double m_binSpacing = 0.0;
  double m_radiansPerHz = 0.0;      // phase difference over D samples per Hz off the bin
  int64_t m_nTime = 0;              // the absolute time of the frame's first point
  int64_t m_nAnalysisTime = 0;      // the same of the analysis frame, D apart
  std::vector<double> m_window;     // times L/LFFT
  std::vector<double> m_sum;        // the overlap-added output, from the next sample on
  std::vector<double> m_phases;     // of the analysis, accumulated, in radians
  std::vector<double> m_magnitudes;  // of this frame
  std::vector<double> m_angles;      // the phases carried on to this frame's time
  std::vector<double> m_cos, m_sin;  // of the angles
  std::vector<float> m_block;
};

}  // namespace

void RegisterPhaseVocoderAtoms() {
  RegisterAtom<PvanaAtom>();
  RegisterAtom<PvsynAtom>();
}
