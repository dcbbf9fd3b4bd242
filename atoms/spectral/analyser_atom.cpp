/*
 * Feeds a mono wave into an analyser's frame queue, block by block, for the atoms built on
 * AnalyserAtom. PrepareInputs opens the wave and reads the framing inputs; once the analyser is
 * set up on its queue, PrepareOutputs counts the frames and fixes the block size. In each cycle
 * FillQueue then reads until a frame is ready, and CountFrame closes the cycle. m_nRemaining ties
 * these steps together: it starts as the samples to read and falls to 0 at the end of the signal.
 */
#include "atoms/spectral/analyser_atom.h"

#include <algorithm>
#include <cmath>

#include "atoms/spectral/spectral_atoms.h"
#include "dsp/kit/analyser_errors.h"
#include "spu/output_write.h"

namespace {

// Samples read per transfer when MAXSIZE sets none.
constexpr int64_t kDefaultBlock = 100000;

}  // namespace

void ScaleVector(std::span<double> values, double factor) {
  for (double& v : values) v *= factor;
}

void AmplitudeToDb(std::span<double> values, double reference) {
  // The test also sends NaN to -1000, as it compares false, and keeps log10 away from zero and
  // negative values.
  for (double& v : values) v = v > 0 ? 20 * std::log10(v / reference) : -1000.0;
}

bool AnalyserAtom::PrepareInputs(double* pRate, uint32_t* pFlags, int* pStep) {
  if (!m_wave.Open(*this, Value(m_ports.m_wave), CWaveStream::kRead))
    return Refuse(L"{} names no readable mono WAVE item", m_ports.m_wave);
  *pStep = Integer(m_ports.m_hopSize);
  // The flag is only added, so the caller has to pass *pFlags already initialised.
  if (Word(m_ports.m_itype) == 1) *pFlags |= CFrameQueue::kCentred;
  m_nMaxSize = Integer(m_ports.m_maxSize);
  m_amax = Number(m_ports.m_amax);
  m_aref = Number(m_ports.m_aref);
  // Written as a negation so that NaN is refused too.
  if (!(m_amax > 0)) return Refuse(L"{} is not above 0", m_ports.m_amax);
  if (!(m_aref > 0)) return Refuse(L"{} is not above 0", m_ports.m_aref);
  m_rate = m_wave.Stream().GetSamplingRate();
  *pRate = m_rate;
  return true;
}

bool AnalyserAtom::PrepareOutputs(CFrameQueue& queue) {
  // An empty wave is counted as one sample and its counts are then set to 0, so preparation
  // succeeds and the first FillQueue returns false.
  if (!queue.CountFrames(std::max(m_wave.GetLength(), 1), &m_nRemaining, &m_nFrames))
    return FailSetUp(queue.GetError());
  if (m_wave.GetLength() < 1) m_nRemaining = m_nFrames = 0;
  // The queue takes blocks of whole multiples of its coarsest step only.
  const int64_t multiple = int64_t{1} << queue.GetSteps();
  const int64_t block = std::min(m_nRemaining, m_nMaxSize >= 1 ? m_nMaxSize : kDefaultBlock);
  // With 6 steps the multiple is 64 and 100000 becomes 99968. A signal of 40 samples would round
  // to 0 and is raised to 64; FillQueue cuts the block to what is left.
  m_nBlock = static_cast<int>(std::max(block / multiple * multiple, multiple));
  m_block.assign(static_cast<size_t>(m_nBlock), 0.0f);
  m_nI = 0;
  ShapeScalar(m_ports.m_lmax, queue.GetFrameLength(0));
  ShapeScalar(m_ports.m_n, static_cast<double>(m_nFrames));
  ShapeScalar(m_ports.m_i);
  ShapeScalar(m_ports.m_sr, m_rate);
  return true;
}

bool AnalyserAtom::FillQueue(CFrameQueue& queue) {
  // One block can complete several frames, so a waiting frame is used up before more is read.
  if (queue.GetFrameCount() > 0) return true;
  for (;;) {
    if (m_nRemaining <= 0) return false;
    m_nBlock = static_cast<int>(std::min<int64_t>(m_nBlock, m_nRemaining));
    m_wave.Cursor().SetBuffer(m_nBlock, m_block.data());
    if (m_wave.Cursor().TransferBlock() < m_nBlock) return false;
    if (!queue.AddBuffer(m_block.data(), m_nBlock)) return false;
    m_nRemaining -= m_nBlock;
    // The padding comes once, after the last block and before the frame check, so that frames it
    // completes still count.
    if (m_nRemaining == 0 && !queue.PadCentered()) return false;
    if (queue.GetFrameCount() > 0) return true;
  }
}

void AnalyserAtom::CountFrame() { WriteScalar(Out(m_ports.m_i), ++m_nI); }

bool AnalyserAtom::FailFillQueue() { return Fail(L"FillQueue() failed"); }
bool AnalyserAtom::FailAnalyser() { return Fail(L"analyser object failed"); }
bool AnalyserAtom::FailSetUp(int code) { return Fail(AnalyserErrorText(code)); }

void RegisterAnalyserAtoms() {
  RegisterWlanaAtom();
  RegisterCcanaAtom();
}
