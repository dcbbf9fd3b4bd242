// RSIGIN, ASIGIN, CSIGIN and SSIGIN: frames of a WAVE item's samples, one
// frame per cycle, on one vector output per channel (or one matrix).
//
//   RSIGIN  the frame centred at the position POS, read anew every cycle;
//   ASIGIN  adjacent frames of L samples;
//   CSIGIN  frames advanced by S, centred on the samples 0, S, 2S, ...;
//   SSIGIN  frames advanced by S, the first ending at sample S, so that every
//           frame holding at least one sample is delivered.
//
// Samples are scaled by a gain per channel (K) and pass a one-pole filter
// y = k * x - D * y' when D is not 0.

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"
#include "atoms/elementary/elementary_atoms.h"
#include "spu/output_write.h"
#include "spu/wave_cursor.h"

namespace {

constexpr int kMaxChannels = 8;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr const wchar_t* kFrameOutputs[] = {L"X1", L"X2", L"X3", L"X4", L"X5", L"X6", L"X7", L"X8"};

// The inputs the keywords share; each keyword lists those it has.
// SIG names the WAVE item, taken in Setup.
constexpr SInputDecl kSig{L"SIG", EInputKind::kText, L"the name of the WAVE item read"};
constexpr SInputDecl kRev{L"REV", EInputKind::kSwitch, 0.0, L"yes: read the signal backwards, from its end"};
constexpr SInputDecl kL{L"L", EInputKind::kInteger, 1024.0, 4.0, kInf, {}, L"is no integer of 4 or more",
    L"the frame length in samples"};
constexpr SInputDecl kS{L"S", EInputKind::kInteger, kByAtom, -kInf, kInf, {}, L"out of range 1 to L",
    L"the step between frames in samples, 1 to L; not given: L / 4"};
// Read each cycle; a cycle without a number keeps the frame, and a POS that
// is no number at preparation reads as not given, as in a cycle.
constexpr SInputDecl kPos =
    SInputDecl{L"POS", EInputKind::kNumber, kByAtom,
               L"the sample at the centre of the frame, read every cycle; no number keeps the frame"}
        .ReadsUnreadableAs(kNotGiven);
constexpr SInputDecl kK{L"K", EInputKind::kNumeric, 1.0,
    L"the gain: one number for every channel, or a vector of one per channel"};
constexpr SInputDecl kD{L"D", EInputKind::kNumber, 0.0, 0.0, 1.0, {}, L"out of range 0 to 1",
    L"the one-pole filter y = K x - D y' (0: none)"};
constexpr SInputDecl kTyp{L"TYP", EInputKind::kSwitch, 0.0,
    L"yes: every channel in one matrix on X1, a column each (also for above 8 channels)"};

constexpr SInputDecl kRandomInputs[] = {kSig, kRev, kL, kPos, kK, kD, kTyp};
constexpr SInputDecl kAdjacentInputs[] = {kSig, kRev, kL, kK, kD, kTyp};
constexpr SInputDecl kSteppedInputs[] = {kSig, kRev, kL, kS, kK, kD, kTyp};

// The outputs the keywords share.
constexpr SOutputDecl kFrameRows[] = {
    {L"X1", L"the frame of channel 1, L samples (TYP yes: the matrix of every channel)"},
    {L"X2", L"the frame of channel 2, L samples"}, {L"X3", L"the frame of channel 3, L samples"},
    {L"X4", L"the frame of channel 4, L samples"}, {L"X5", L"the frame of channel 5, L samples"},
    {L"X6", L"the frame of channel 6, L samples"}, {L"X7", L"the frame of channel 7, L samples"},
    {L"X8", L"the frame of channel 8, L samples"}};
constexpr SOutputDecl kSrRow{L"SR", L"the sampling rate of SIG in Hz"};
constexpr SOutputDecl kXmaxRow{L"XMAX", L"the largest absolute sample delivered since preparation"};

constexpr SOutputDecl kRandomOutputs[] = {kFrameRows[0], kFrameRows[1], kFrameRows[2], kFrameRows[3], kFrameRows[4],
                                          kFrameRows[5], kFrameRows[6], kFrameRows[7], kSrRow,        kXmaxRow};
constexpr SOutputDecl kSequentialOutputs[] = {
    kFrameRows[0], kFrameRows[1], kFrameRows[2], kFrameRows[3], kFrameRows[4], kFrameRows[5], kFrameRows[6],
    kFrameRows[7], kSrRow,
    {L"N", L"the number of frames the signal gives; after the last the run ends with \"end of signal\""},
    {L"I", L"the index from 0 of the frame just delivered"}, kXmaxRow};

// The ports of one keyword, found at compile time.
struct SSignalInPorts {
  InputId m_sig, m_rev, m_l, m_s, m_pos, m_k, m_d, m_typ;
  OutputId m_frames[kMaxChannels];
  OutputId m_sr, m_n, m_i, m_xmax;
};

// Evaluated at compile time through the constexpr kPorts of each keyword;
// the ports only some keywords have are -1 where missing.
constexpr SSignalInPorts PortsOf(std::span<const SInputDecl> inputs, std::span<const SOutputDecl> outputs) {
  SSignalInPorts ports{Required(FindInput(inputs, L"SIG")), Required(FindInput(inputs, L"REV")),
                       Required(FindInput(inputs, L"L")),   FindInput(inputs, L"S"),
                       FindInput(inputs, L"POS"),           Required(FindInput(inputs, L"K")),
                       Required(FindInput(inputs, L"D")),   Required(FindInput(inputs, L"TYP")),
                       {},                                  Required(FindOutput(outputs, L"SR")),
                       FindOutput(outputs, L"N"),           FindOutput(outputs, L"I"),
                       Required(FindOutput(outputs, L"XMAX"))};
  for (int c = 0; c < kMaxChannels; ++c) ports.m_frames[c] = Required(FindOutput(outputs, kFrameOutputs[c]));
  return ports;
}

class SignalInAtom : public KitAtom {
 public:
  enum Mode { kRandom, kAdjacent, kCentred, kSliding };

 protected:
  SignalInAtom(Mode mode, const SSignalInPorts& ports) : m_mode(mode), m_ports(ports) {}
  bool Setup() override;
  bool ProcessRandom();
  bool ProcessSequential();

 private:
  // Converts n samples of channel c of the block into dst.
  void Convert(const float* pBlock, int c, int n, double* pDst) {
    const double k = m_gain.empty() ? 1.0 : m_gain[static_cast<size_t>(c)];
    double xmax = m_xmax;
    if (m_d == 0.0) {
      for (int i = 0; i < n; ++i) {
        pDst[i] = k * pBlock[static_cast<size_t>(i) * m_nChannels + c];
        xmax = std::max(xmax, std::fabs(pDst[i]));
      }
    } else {
      double p = m_state[static_cast<size_t>(c)];
      for (int i = 0; i < n; ++i) {
        p = k * pBlock[static_cast<size_t>(i) * m_nChannels + c] - m_d * p;
        pDst[i] = p;
        xmax = std::max(xmax, std::fabs(p));
      }
      m_state[static_cast<size_t>(c)] = p;
    }
    m_xmax = xmax;
  }
  // The frame of channel c in the outputs opened by the step; null when an
  // output no longer holds L elements for it.
  double* FrameOf(int c) const {
    const std::span<double> frame =
        m_bMatrix ? WriteColumn(Out(m_ports.m_frames[0]), c, m_nL) : ElementsOf(Out(m_ports.m_frames[c]));
    return frame.size() == static_cast<size_t>(m_nL) ? frame.data() : nullptr;
  }
  void WriteXmax() const { WriteScalar(Out(m_ports.m_xmax), m_xmax); }
  bool ShapeFrames();

  const Mode m_mode;
  const SSignalInPorts& m_ports;
  CWaveCursor m_wave;
  std::vector<float> m_block;  // L frames of interleaved samples
  std::vector<double> m_state;  // filter state per channel (D not 0)
  std::vector<double> m_gain;   // per channel; empty for 1
  std::wstring m_strEnd;        // the end-of-signal text with the keyword
  double m_d = 0.0;
  double m_xmax = 0.0;
  int32_t m_nL = 1024;
  int32_t m_nS = 256;
  bool m_bMatrix = false;
  int m_nChannels = 0;
  int32_t m_nN = 0;
  int32_t m_nI = 0;
};

bool SignalInAtom::Setup() {
  if (IsTrial()) {
    if (m_ports.m_i.m_nIndex >= 0) ShapeScalar(m_ports.m_i);
    return true;
  }
  m_wave.Close();
  m_nL = Integer(m_ports.m_l);
  if (m_ports.m_s.m_nIndex >= 0) {
    m_nS = IntegerOr(m_ports.m_s, m_nL / 4);
    if (m_nS < 1 || m_nS > m_nL) return Refuse(L"{} out of range 1 to {}", m_ports.m_s, m_ports.m_l);
  }
  const bool bReverse = Switch(m_ports.m_rev);
  m_bMatrix = Switch(m_ports.m_typ);
  m_d = Number(m_ports.m_d);
  if (!m_wave.Open(*this, Value(m_ports.m_sig), CWaveStream::kRead | (bReverse ? CWaveStream::kReverse : 0), 0))
    return Refuse(L"{} names no readable WAVE item", m_ports.m_sig);
  m_nChannels = m_wave.Stream().GetChannels();

  m_gain.clear();
  const CShellData* pK = Value(m_ports.m_k);
  if (pK && pK->GetType() == CShellData::TypeScalar) {
    m_gain.assign(static_cast<size_t>(m_nChannels), pK->GetScalar());
  } else if (pK && pK->GetType() == CShellData::TypeVector) {
    const std::span<const double> k = ElementsOf(*pK);
    if (k.size() < static_cast<size_t>(m_nChannels))
      return Refuse(L"{} has fewer elements than {} channels", m_ports.m_k, m_ports.m_sig);
    m_gain.assign(k.begin(), k.begin() + m_nChannels);
  }

  m_state.assign(m_d != 0.0 ? static_cast<size_t>(m_nChannels) : 0, 0.0);
  ShapeScalar(m_ports.m_sr, m_wave.Stream().GetSamplingRate());
  m_xmax = 0.0;
  ShapeScalar(m_ports.m_xmax);
  if (!ShapeFrames()) return false;

  const int length = m_wave.Cursor().GetLength();
  const int partial = length % m_nS != 0 ? 1 : 0;
  switch (m_mode) {
    case kRandom:
      m_nN = 0;
      break;
    case kAdjacent:
      m_nN = static_cast<int32_t>((static_cast<int64_t>(length) + m_nL - 1) / m_nL);
      break;
    case kCentred:
      m_nN = length / m_nS + 1 + partial;
      break;
    case kSliding:
      if (m_nL % m_nS != 0) return Refuse(L"{} is no multiple of {}", m_ports.m_l, m_ports.m_s);
      m_nN = static_cast<int32_t>((static_cast<int64_t>(m_nL) + length) / m_nS - 1 + partial);
      break;
  }
  m_block.assign(static_cast<size_t>(m_nL) * m_nChannels, 0.0f);
  m_strEnd = L"atom " + std::wstring(GetKeyword()) + L", end of signal or read failed";
  m_nI = 0;
  if (m_ports.m_n.m_nIndex >= 0) ShapeScalar(m_ports.m_n, m_nN);
  if (m_ports.m_i.m_nIndex >= 0) ShapeScalar(m_ports.m_i);
  return true;
}

// One vector of L zeros per channel, or one L x channels matrix.
bool SignalInAtom::ShapeFrames() {
  if (m_bMatrix) {
    if (!ShapeMatrix(m_ports.m_frames[0], m_nL, m_nChannels)) return Fail(L"the frame outputs cannot be shaped");
    return true;
  }
  if (m_nChannels > kMaxChannels) return Refuse(L"{} has more channels than the atom has outputs", m_ports.m_sig);
  for (int c = 0; c < m_nChannels; ++c)
    if (ShapeVector(m_ports.m_frames[c], m_nL).empty()) return Fail(L"the frame outputs cannot be shaped");
  return true;
}

bool SignalInAtom::ProcessRandom() {
  const CShellData& pos = In(m_ports.m_pos);
  if (pos.GetType() != CShellData::TypeScalar) return true;
  const double p = SaturatedTrunc(pos.GetScalar());
  const int length = m_wave.Cursor().GetLength();
  if (!(p >= 0.0 && p <= length)) return true;
  const int start = static_cast<int>(p) - m_nL / 2;
  const int lead = start < 0 ? -start : 0;
  m_wave.Cursor().Seek(std::max(start, 0));
  m_wave.Cursor().SetBuffer(m_nL, m_block.data());
  const int got = m_wave.Cursor().TransferBlock();
  if (got < 0) return FailWith(L"atom=RSIGIN, zero length signal frame");
  const int used = std::min(got, m_nL - lead);
  for (int c = 0; c < m_nChannels; ++c) {
    double* pFrame = FrameOf(c);
    if (!pFrame) return Fail(L"the frame outputs cannot be written");
    std::fill_n(pFrame, lead, 0.0);
    if (!m_state.empty()) m_state[static_cast<size_t>(c)] = 0.0;
    Convert(m_block.data(), c, used, pFrame + lead);
    std::fill(pFrame + lead + used, pFrame + m_nL, 0.0);
  }
  WriteXmax();
  return true;
}

bool SignalInAtom::ProcessSequential() {
  if (m_nI >= m_nN) return FailWith(m_strEnd);
  // New samples per step; CSIGIN's first frame is centred on sample 0.
  const int h = m_mode == kAdjacent ? m_nL : (m_mode == kCentred && m_nI == 0 ? m_nL / 2 : m_nS);
  if (m_wave.Cursor().GetBufferFrames() != h) m_wave.Cursor().SetBuffer(h, m_block.data());
  const int got = std::min(m_wave.Cursor().TransferBlock(), h);
  if (got < 0) return FailWith(m_strEnd);
  for (int c = 0; c < m_nChannels; ++c) {
    double* pFrame = FrameOf(c);
    if (!pFrame) return Fail(L"the frame outputs cannot be written");
    std::copy(pFrame + h, pFrame + m_nL, pFrame);
    Convert(m_block.data(), c, got, pFrame + m_nL - h);
    std::fill(pFrame + m_nL - h + got, pFrame + m_nL, 0.0);
  }
  WriteScalar(Out(m_ports.m_i), m_nI);
  ++m_nI;
  WriteXmax();
  return true;
}

class RSigInAtom : public AtomOf<RSigInAtom, SignalInAtom> {
 public:
  static constexpr SAtomDescription kDescription{
      L"RSIGIN", kRandomInputs, kRandomOutputs,
      L"The frame of L samples of a WAVE item centred at the position POS, read anew every cycle."};
  static constexpr SSignalInPorts kPorts = PortsOf(kRandomInputs, kRandomOutputs);
  RSigInAtom() : AtomOf(kRandom, kPorts) {}
  bool Compute() override { return ProcessRandom(); }
};

class ASigInAtom : public AtomOf<ASigInAtom, SignalInAtom> {
 public:
  static constexpr SAtomDescription kDescription{L"ASIGIN", kAdjacentInputs, kSequentialOutputs,
                                                 L"Adjacent frames of L samples of a WAVE item, one per cycle."};
  static constexpr SSignalInPorts kPorts = PortsOf(kAdjacentInputs, kSequentialOutputs);
  ASigInAtom() : AtomOf(kAdjacent, kPorts) {}
  bool Compute() override { return ProcessSequential(); }
};

class CSigInAtom : public AtomOf<CSigInAtom, SignalInAtom> {
 public:
  static constexpr SAtomDescription kDescription{
      L"CSIGIN", kSteppedInputs, kSequentialOutputs,
      L"Frames of L samples of a WAVE item advanced by S, centred on the samples 0, S, 2S, ...",
      L"A signal of n samples gives ceil(n / S) + 1 frames. Frame k ends with sample k S + trunc(L / 2) - 1: for "
      L"an even L it runs from sample k S - L / 2. The first frame is L - trunc(L / 2) zeros followed by the "
      L"samples 0 to trunc(L / 2) - 1, and samples past the end read as zeros."};
  static constexpr SSignalInPorts kPorts = PortsOf(kSteppedInputs, kSequentialOutputs);
  CSigInAtom() : AtomOf(kCentred, kPorts) {}
  bool Compute() override { return ProcessSequential(); }
};

class SSigInAtom : public AtomOf<SSigInAtom, SignalInAtom> {
 public:
  static constexpr SAtomDescription kDescription{
      L"SSIGIN", kSteppedInputs, kSequentialOutputs,
      L"Frames of L samples of a WAVE item advanced by S, the first ending at sample S."};
  static constexpr SSignalInPorts kPorts = PortsOf(kSteppedInputs, kSequentialOutputs);
  SSigInAtom() : AtomOf(kSliding, kPorts) {}
  bool Compute() override { return ProcessSequential(); }
};

}  // namespace

void RegisterSignalInAtoms() {
  RegisterAtom<RSigInAtom>();
  RegisterAtom<ASigInAtom>();
  RegisterAtom<CSigInAtom>();
  RegisterAtom<SSigInAtom>();
}
