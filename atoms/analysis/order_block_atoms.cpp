// The order atoms of the angle domain: blocks of a signal resampled at equal
// steps of the shaft angle over 1/BO revolutions, transformed so that line k
// is order k x BO. ORDERFFT gives the order spectrum of one block per cycle;
// ORDERPHAS turns every line of overlapping blocks by the phase of its place
// and overlap-adds them back into a signal.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "atoms/analysis/order_line_format.h"
#include "atoms/analysis/order_recording.h"
#include "dsp/kit/angle_block_fft.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"
#include "spu/wave_cursor.h"

namespace {

// Lines beyond any order analysis, refused before their blocks exhaust memory.
constexpr double kMaxLines = 1e6;

// Both waves are read whole at preparation, so a cycle can analyse a block anywhere in them.
// m_nBlock is the one thing that moves the block on from cycle to cycle.
class OrderFftAtom : public AtomOf<OrderFftAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"WAVANG", EInputKind::kText,
       L"name of the mono WAVE item of the shaft angle in revolutions per sample (ORDERANGLE's)"},
      {L"WAVFILT", EInputKind::kText,
       L"name of the mono WAVE item of the signal, as long as WAVANG (ORDERFILT's, as a rule)"},
      {L"SAMPLES", EInputKind::kInteger, L"samples from one block's centre to the next, one block per cycle"},
      {L"BO", EInputKind::kNumber, L"base order: a block spans 1/BO revolutions and line k is order k BO"},
      {L"HO", EInputKind::kInteger, kRequired, 1.0, kMaxLines, L"number of order lines H; WS and WC hold H + 1"},
      {L"WINDOW", EInputKind::kInteger, L"window: 0 none, 1 Hann, 2 Hamming, 3 Blackman-Harris, 4 Kaiser, 5 triangle"},
      {L"OUTTYP", EInputKind::kInteger,
       L"output form (m magnitude, ph phase, ph' phase to the block's centre angle), WC / WS: 1 m / ph, 2 re, 3 im, "
       L"4 m, 5 ph, 6 m / ph', 7 dB / ph, 8 dB / ph', 9 ph', 10 as 1, other re / im"},
      {L"MAMI", EInputKind::kNumber, 0.0, 0.0, L"phases are kept where the magnitude is at least MAMI squared"},
      {L"MAMX", EInputKind::kNumber, 1.0, -INFINITY, 1.0, L"and at most MAMX squared, at most 1"},
      {L"MPV", EInputKind::kNumber, 0.0, L"value written in place of a phase outside MAMI to MAMX"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"WS", L"H + 1 values per line, the second of the pair OUTTYP chooses (the imaginary part by default)"},
      {L"WC", L"H + 1 values per line, the first of the pair OUTTYP chooses (the real part by default)"}};
  static constexpr SAtomDescription kDescription{
      L"ORDERFFT", kInputs, kOutputs,
      L"order spectrum of one block per cycle, resampled at equal steps of the shaft angle"};
  static constexpr InputId kWavang = InputOf(kInputs, L"WAVANG");
  static constexpr InputId kWavfilt = InputOf(kInputs, L"WAVFILT");
  static constexpr InputId kSamples = InputOf(kInputs, L"SAMPLES");
  static constexpr InputId kBo = InputOf(kInputs, L"BO");
  static constexpr InputId kHo = InputOf(kInputs, L"HO");
  static constexpr InputId kWindow = InputOf(kInputs, L"WINDOW");
  static constexpr InputId kOuttyp = InputOf(kInputs, L"OUTTYP");
  static constexpr InputId kMami = InputOf(kInputs, L"MAMI");
  static constexpr InputId kMamx = InputOf(kInputs, L"MAMX");
  static constexpr InputId kMpv = InputOf(kInputs, L"MPV");
  static constexpr OutputId kWs = OutputOf(kOutputs, L"WS");
  static constexpr OutputId kWc = OutputOf(kOutputs, L"WC");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  SWholeSignal m_angle, m_signal;
  CAngleBlockFft m_spectrum;
  SOrderLineFormat m_format;
  int64_t m_nBlock = 0;
};

bool OrderFftAtom::Setup() {
  const int32_t nLines = Integer(kHo) + 1;
  ShapeVector(kWs, nLines);
  ShapeVector(kWc, nLines);
  if (IsTrial()) return true;
  if (!ReadShaftAndSignal(*this, {kWavang, Value(kWavang)}, {kWavfilt, Value(kWavfilt)}, m_angle, m_signal))
    return false;
  // Tested before squaring, which would lose the sign: MAMI is at least 0, so a negative MAMX is
  // refused here, whereas -0.5 squared would pass as a limit of 0.25.
  if (Number(kMami) > Number(kMamx)) return Refuse(L"{} is above {}", kMami, kMamx);
  const double mami = Number(kMami), mamx = Number(kMamx);
  m_format = {Integer(kOuttyp), false, mami * mami, mamx * mamx, Number(kMpv)};
  // A real transform of 2 HO values has HO + 1 distinct lines, as many as WS and WC hold.
  m_spectrum.Init(Number(kBo), 2 * Integer(kHo), Integer(kWindow));
  m_nBlock = 0;
  return true;
}

bool OrderFftAtom::Compute() {
  // Both factors are widened before the product, so a long run of cycles does not overflow 32-bit
  // integers.
  const double s = static_cast<double>(Integer(kSamples)) * static_cast<double>(m_nBlock);
  const int n = static_cast<int>(m_angle.m_samples.size());
  const double centre = m_spectrum.Analyse(m_angle.m_samples.data(), m_signal.m_samples.data(), n, s);
  const std::span<double> ws = ElementsOf(Out(kWs)), wc = ElementsOf(Out(kWc));
  const std::span<const double> re = m_spectrum.Re(), im = m_spectrum.Im();
  const double bo = Number(kBo);
  // Stops at the shortest of the outputs and the spectrum, so none is indexed beyond its end.
  for (size_t k = 0; k < wc.size() && k < ws.size() && k < re.size(); ++k) {
    // The phase that order k BO has gathered at the block's centre angle. For k = 3, BO = 0.5 and
    // a centre at 2 revolutions it is 1.5 x 2 = 3 full turns.
    const double phi = 2 * std::numbers::pi * static_cast<double>(k) * bo * centre;
    FormatOrderLine(m_format, re[k], im[k], phi, &wc[k], &ws[k]);
  }
  ++m_nBlock;
  return true;
}

// Unlike ORDERFFT, a single cycle works through the whole signal and writes a complete result, so
// the atom carries no position from one cycle to the next.
class OrderPhasAtom : public AtomOf<OrderPhasAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"ANGLE", EInputKind::kText,
       L"name of the mono WAVE item of the shaft angle in revolutions per sample (ORDERANGLE's)"},
      {L"WAVSIG", EInputKind::kText, L"name of the mono WAVE item of the signal, as long as ANGLE"},
      {L"BO", EInputKind::kNumber, L"base order: a block spans 1/BO revolutions and line k is order k BO"},
      {L"HO", EInputKind::kInteger, kRequired, 1.0, kMaxLines, L"number of order lines H"},
      {L"WINDOW", EInputKind::kInteger,
       L"analysis window: 0 none, 1 Hann, 2 Hamming, 3 Blackman-Harris, 4 Kaiser, 5 triangle"},
      {L"OVERLAP", EInputKind::kNumber, L"block overlap, 0 to below 1; other values: 0.5"},
      {L"POWER", EInputKind::kNumber, L"exponent applied to every line's magnitude; 1 leaves it"},
      {L"FACTOR", EInputKind::kNumber, L"factor applied to every line's magnitude; 1 leaves it"},
      {L"SIGPHAS", EInputKind::kText, L"name of a mono WAVE item that receives the new signal"}};
  static constexpr SAtomDescription kDescription{
      L"ORDERPHAS", kInputs, {},
      L"turns every order line of overlapping angle-domain blocks by its phase and overlap-adds a new signal"};
  static constexpr InputId kAngle = InputOf(kInputs, L"ANGLE");
  static constexpr InputId kWavsig = InputOf(kInputs, L"WAVSIG");
  static constexpr InputId kBo = InputOf(kInputs, L"BO");
  static constexpr InputId kHo = InputOf(kInputs, L"HO");
  static constexpr InputId kWindow = InputOf(kInputs, L"WINDOW");
  static constexpr InputId kOverlap = InputOf(kInputs, L"OVERLAP");
  static constexpr InputId kPower = InputOf(kInputs, L"POWER");
  static constexpr InputId kFactor = InputOf(kInputs, L"FACTOR");
  static constexpr InputId kSigphas = InputOf(kInputs, L"SIGPHAS");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  // Line k (1 .. H - 1) of the block centred on sample c with the angle theta.
  void ChangeLine(int k, double c, double theta);

  SWholeSignal m_angle, m_signal;
  CAngleBlockFft m_spectrum;
  // The sum of the overlapping blocks, as long as the signal; it is cleared at the start of each
  // cycle.
  platform::LargeVector<double> m_result;
  CWaveOutput m_output;
};

bool OrderPhasAtom::Setup() {
  if (IsTrial()) return true;
  if (!ReadShaftAndSignal(*this, {kAngle, Value(kAngle)}, {kWavsig, Value(kWavsig)}, m_angle, m_signal))
    return false;
  m_spectrum.Init(Number(kBo), 2 * Integer(kHo), Integer(kWindow));
  m_result.assign(m_signal.m_samples.size(), 0.0);
  if (!m_output.Open(*this, Value(kSigphas)))
    return Refuse(L"{} names no WAVE item of one channel", kSigphas);
  return true;
}

// Changes the line in place in m_spectrum, so it must run between Analyse and Synthesise for the
// same block.
void OrderPhasAtom::ChangeLine(int k, double c, double theta) {
  const int L = m_spectrum.Length();
  // The first term is the phase line k gathers from sample 0 to the block's first sample, the
  // second takes away its phase at the centre angle. With L = 64, c = 64, k = 1, BO = 1 and theta
  // = 1.25 this is 0.5 - 1.25 = -0.75 turns.
  const double psi =
      2 * std::numbers::pi * k * ((c - std::floor((L + 1) / 2.0)) / L - Number(kBo) * theta);
  double& re = m_spectrum.Re()[static_cast<size_t>(k)];
  double& im = m_spectrum.Im()[static_cast<size_t>(k)];
  double m = std::sqrt(re * re + im * im);
  const double phase = std::atan2(im, re) + psi;
  // The factor comes before the exponent: a magnitude of 2 with FACTOR 3 and POWER 2 becomes 36,
  // not 12.
  if (Number(kFactor) != 1.0) m *= Number(kFactor);
  // A magnitude of 0 skips the power, since an exponent of 0 would make it 1 and a negative one
  // infinite.
  if (Number(kPower) != 1.0 && m > 0.0) m = std::pow(m, Number(kPower));
  re = m * std::cos(phase);
  im = m * std::sin(phase);
}

bool OrderPhasAtom::Compute() {
  const int n = static_cast<int>(m_result.size());
  const int L = m_spectrum.Length(), H = Integer(kHo);
  const int hop = OverlapHop(Number(kOverlap), L);
  // Centres run from 0 in steps of hop up to n at most: 1000 samples at a hop of 32 give 32
  // blocks, the last centred on sample 992.
  const int64_t frames = n / hop + 1;
  const int64_t lead = (L + 1) / 2;
  // Blocks are added to what is there, so the sum of an earlier cycle has to go first.
  std::fill(m_result.begin(), m_result.end(), 0.0);
  for (int64_t f = 0; f < frames; ++f) {
    const int64_t c = f * hop;
    const double theta =
        m_spectrum.Analyse(m_angle.m_samples.data(), m_signal.m_samples.data(), n, static_cast<double>(c));
    for (int k = 1; k < H; ++k) ChangeLine(k, static_cast<double>(c), theta);
    const std::span<const double> block = m_spectrum.Synthesise();
    // Value j of the block belongs to sample c - lead + j, and the limits drop what falls outside
    // the signal. For c = 0 and L = 64, j starts at 32, which lands on sample 0.
    for (int64_t j = std::max<int64_t>(0, lead - c); j < L && c - lead + j < n; ++j)
      m_result[static_cast<size_t>(c - lead + j)] += block[static_cast<size_t>(j)];
  }
  // About L / hop blocks cover each sample, and the gain evens that out: L = 64 with a hop of 32
  // adds two blocks and halves the sum.
  const double gain = static_cast<double>(hop) / L;
  for (double& v : m_result) v *= gain;
  if (!m_output.Write(m_result)) return Fail(L"create output buffer failed");
  return true;
}

}  // namespace

void RegisterOrderBlockAtoms() {
  RegisterAtom<OrderFftAtom>();
  RegisterAtom<OrderPhasAtom>();
}
