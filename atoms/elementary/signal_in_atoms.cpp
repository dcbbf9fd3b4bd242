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
#include <string>
#include <vector>

#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/checked_atom.h"
#include "atoms/elementary/elementary_atoms.h"
#include "spu/output_write.h"
#include "spu/item_share.h"

namespace {

constexpr int kMaxChannels = 8;
constexpr const wchar_t* kFrameOutputs[] = {L"X1", L"X2", L"X3", L"X4", L"X5", L"X6", L"X7", L"X8"};

class SignalInAtom : public CheckedAtom {
 public:
  enum Mode { kRandom, kAdjacent, kCentred, kSliding };

 protected:
  void PrepareFirst() override {
    if (int32_t nI = FindOutput(L"I")) SetOutputScalar(*this, nI, 0.0);
  }
  bool PrepareInputs() override;
  bool ProcessRandom();
  bool ProcessSequential();

  Mode m_mode = kRandom;  // set by the keyword's class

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
  // The frame of channel c in the outputs opened by the step.
  double* FrameOf(int c) const {
    return m_bMatrix ? WriteColumn(Out(m_nFrameOutput[0]), c) : ElementsOf(Out(m_nFrameOutput[c])).data();
  }
  void WriteXmax() const {
    if (m_nXmaxOutput >= 0) WriteScalar(Out(m_nXmaxOutput), m_xmax);
  }

  ItemShare<CShellWave> m_wave;  // before the cursor, which must go first
  std::unique_ptr<CWaveStreamCursor> m_pCursor;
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
  int32_t m_nFrameOutput[kMaxChannels] = {};  // 0-based output index per channel
  int32_t m_nPosInput = -1;
  int32_t m_nIOutput = -1;
  int32_t m_nXmaxOutput = -1;
};

bool SignalInAtom::PrepareInputs() {
  m_pCursor.reset();
  if (!FindInput(L"L") || !ReadInteger(InputValue(L"L"), 1024, &m_nL) || m_nL < 4) return Fail(L"L is no integer of 4 or more");
  if (FindInput(L"S") && (!ReadInteger(InputValue(L"S"), m_nL / 4, &m_nS) || m_nS < 1 || m_nS > m_nL)) return Fail(L"S out of range 1 to L");
  bool bReverse = false;
  if (FindInput(L"REV") && !ReadSwitch(InputValue(L"REV"), &bReverse)) return Fail(L"REV is no switch");
  if (FindInput(L"TYP") && !ReadSwitch(InputValue(L"TYP"), &m_bMatrix)) return Fail(L"TYP is no switch");
  m_d = 0.0;
  if (FindInput(L"D") && (!ReadNumber(InputValue(L"D"), 0.0, &m_d) || !(m_d >= 0.0 && m_d <= 1.0))) return Fail(L"D out of range 0 to 1");
  if (!m_wave.Take(*this, InputValue(L"SIG"))) return Fail(L"SIG names no readable WAVE item");
  m_nChannels = m_wave.Stream().GetChannels();

  m_gain.clear();
  const CShellData* pK = InputValue(L"K");
  if (pK && pK->GetType() == CShellData::TypeScalar) {
    m_gain.assign(static_cast<size_t>(m_nChannels), pK->GetScalar());
  } else if (pK && pK->GetType() == CShellData::TypeVector) {
    const std::span<const double> k = ElementsOf(*pK);
    if (k.size() < static_cast<size_t>(m_nChannels)) return Fail(L"K has fewer elements than SIG channels");
    m_gain.assign(k.begin(), k.begin() + m_nChannels);
  } else if (pK && pK->GetType() != CShellData::TypeEmpty) {
    return Fail(L"K is no number or vector");
  }

  m_pCursor = OpenWaveCursor(m_wave, CWaveStream::kRead | (bReverse ? CWaveStream::kReverse : 0));
  if (!m_pCursor) return Fail(L"SIG cannot be read");
  m_state.assign(m_d != 0.0 ? static_cast<size_t>(m_nChannels) : 0, 0.0);
  if (int32_t nSr = FindOutput(L"SR")) SetOutputScalar(*this, nSr, m_wave.Stream().GetSamplingRate());
  m_nXmaxOutput = FindOutput(L"XMAX") - 1;
  m_nIOutput = FindOutput(L"I") - 1;
  m_nPosInput = FindInput(L"POS") - 1;
  m_xmax = 0.0;
  if (m_nXmaxOutput >= 0) SetOutputScalar(*this, m_nXmaxOutput + 1, 0.0);

  const int nFrameOutputs = m_bMatrix ? 1 : m_nChannels;
  if (nFrameOutputs > kMaxChannels) return Fail(L"SIG has more channels than the atom has outputs");
  for (int c = 0; c < nFrameOutputs; ++c) {
    m_nFrameOutput[c] = FindOutput(kFrameOutputs[c]) - 1;
    CSPOut* pOutput = OutputAt(m_nFrameOutput[c] + 1);
    if (!pOutput || !pOutput->Lock()) return Fail(L"SIG has more channels than the atom has outputs");
    bool bShaped = false;
    if (m_bMatrix) {
      bShaped = WriteMatrix(pOutput->GetValue(), m_nL, m_nChannels);
      for (int k = 0; bShaped && k < m_nChannels; ++k) std::fill_n(WriteColumn(pOutput->GetValue(), k), m_nL, 0.0);
    } else if (double* pFrame = WriteVector(pOutput->GetValue(), m_nL)) {
      std::fill_n(pFrame, m_nL, 0.0);
      bShaped = true;
    }
    pOutput->Unlock(false);
    if (!bShaped) return Fail(L"the frame outputs cannot be shaped");
  }

  const int length = m_pCursor->GetLength();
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
      if (m_nL % m_nS != 0) return Fail(L"L is no multiple of S");
      m_nN = static_cast<int32_t>((static_cast<int64_t>(m_nL) + length) / m_nS - 1 + partial);
      break;
  }
  m_block.assign(static_cast<size_t>(m_nL) * m_nChannels, 0.0f);
  m_strEnd = L"atom " + std::wstring(GetKeyword()) + L", end of signal or read failed";
  m_nI = 0;
  if (int32_t nN = FindOutput(L"N")) SetOutputScalar(*this, nN, m_nN);
  if (m_nIOutput >= 0) SetOutputScalar(*this, m_nIOutput + 1, 0.0);
  return true;
}

bool SignalInAtom::ProcessRandom() {
  const CShellData& pos = In(m_nPosInput);
  if (pos.GetType() != CShellData::TypeScalar) return true;
  const double p = SaturatedTrunc(pos.GetScalar());
  const int length = m_pCursor->GetLength();
  if (!(p >= 0.0 && p <= length)) return true;
  const int start = static_cast<int>(p) - m_nL / 2;
  const int lead = start < 0 ? -start : 0;
  m_pCursor->Seek(std::max(start, 0));
  m_pCursor->SetBuffer(m_nL, m_block.data());
  const int got = m_pCursor->TransferBlock();
  if (got < 0) return FailWith(L"atom=RSIGIN, zero length signal frame");
  const int used = std::min(got, m_nL - lead);
  for (int c = 0; c < m_nChannels; ++c) {
    double* pFrame = FrameOf(c);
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
  if (m_pCursor->GetBufferFrames() != h) m_pCursor->SetBuffer(h, m_block.data());
  const int got = std::min(m_pCursor->TransferBlock(), h);
  if (got < 0) return FailWith(m_strEnd);
  for (int c = 0; c < m_nChannels; ++c) {
    double* pFrame = FrameOf(c);
    std::copy(pFrame + h, pFrame + m_nL, pFrame);
    Convert(m_block.data(), c, got, pFrame + m_nL - h);
    std::fill(pFrame + m_nL - h + got, pFrame + m_nL, 0.0);
  }
  if (m_nIOutput >= 0) WriteScalar(Out(m_nIOutput), m_nI);
  ++m_nI;
  WriteXmax();
  return true;
}

constexpr SInputSpec kRandomInputs[] = {{L"SIG"}, {L"REV"}, {L"L"}, {L"POS"}, {L"K"}, {L"D"}, {L"TYP"}};
constexpr const wchar_t* kRandomOutputs[] = {L"X1", L"X2", L"X3", L"X4", L"X5", L"X6",
                                             L"X7", L"X8", L"SR", L"XMAX"};
constexpr SInputSpec kAdjacentInputs[] = {{L"SIG"}, {L"REV"}, {L"L"}, {L"K"}, {L"D"}, {L"TYP"}};
constexpr SInputSpec kSteppedInputs[] = {{L"SIG"}, {L"REV"}, {L"L"}, {L"S"}, {L"K"}, {L"D"}, {L"TYP"}};
constexpr const wchar_t* kSequentialOutputs[] = {L"X1", L"X2", L"X3", L"X4", L"X5", L"X6",
                                                 L"X7", L"X8", L"SR", L"N",  L"I",  L"XMAX"};

class RSigInAtom : public AtomOf<RSigInAtom, SignalInAtom> {
 public:
  static constexpr SAtomDescription kDescription{L"RSIGIN", kRandomInputs, kRandomOutputs};
  RSigInAtom() { m_mode = kRandom; }
  bool Compute() override { return ProcessRandom(); }
};

class ASigInAtom : public AtomOf<ASigInAtom, SignalInAtom> {
 public:
  static constexpr SAtomDescription kDescription{L"ASIGIN", kAdjacentInputs, kSequentialOutputs};
  ASigInAtom() { m_mode = kAdjacent; }
  bool Compute() override { return ProcessSequential(); }
};

class CSigInAtom : public AtomOf<CSigInAtom, SignalInAtom> {
 public:
  static constexpr SAtomDescription kDescription{L"CSIGIN", kSteppedInputs, kSequentialOutputs};
  CSigInAtom() { m_mode = kCentred; }
  bool Compute() override { return ProcessSequential(); }
};

class SSigInAtom : public AtomOf<SSigInAtom, SignalInAtom> {
 public:
  static constexpr SAtomDescription kDescription{L"SSIGIN", kSteppedInputs, kSequentialOutputs};
  SSigInAtom() { m_mode = kSliding; }
  bool Compute() override { return ProcessSequential(); }
};

}  // namespace

void RegisterSignalInAtoms() {
  RegisterAtom<RSigInAtom>();
  RegisterAtom<ASigInAtom>();
  RegisterAtom<CSigInAtom>();
  RegisterAtom<SSigInAtom>();
}
