/*
 * Drives an all-pole lattice from a table of frames, gliding between them sample by sample.
 * SetFrames builds the table and has to succeed before Generate or Filter writes anything. Both
 * pass each sample to LatticeStep, which also moves the frame values on and calls NextFrame at a
 * frame's end; Generate takes its input from NextExcitation. They share the lattice and the frame
 * position, so a call of either goes on where the last one stopped.
 */
#include "dsp/filters/lpc_synthesizer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>

CLpcSynthesizer::CLpcSynthesizer(uint32_t mode, double rate, int samplesPerFrame, double f0Parameter,
                                 double gainParameter)
    : m_nMode(mode),
      m_dRate(rate),
      m_nSamplesPerFrame(samplesPerFrame),
      m_dF0Parameter(f0Parameter),
      m_dGainParameter(gainParameter) {}

bool CLpcSynthesizer::SetFrames(int frameCount, const double* coefficients, int order, const double* f0Values,
                                const double* gainValues) {
  // The negated comparison also refuses a NaN rate. The members are untouched up to here, so a
  // refused call leaves a loaded table as it was.
  if (m_bLoaded || !(m_dRate > 0.0) || m_nSamplesPerFrame < 2 || frameCount < 1 || !coefficients || order < 2) {
    return false;
  }
  m_nFrameCount = frameCount;
  m_nOrder = order;
  // A missing array becomes a mode flag, which keeps the loop below from reading through the null
  // pointer.
  if (!f0Values) m_nMode |= kF0FromParameter;
  if (!gainValues) m_nMode |= kGainFromParameter;

  const size_t width = static_cast<size_t>(order) + 2;
  m_frames.assign(frameCount * width, 0.0);
  // Normalising gives way to the other two gain flags: with kScaleGain also set, the masked value
  // is 48, not 32.
  const bool normalise = (m_nMode & (kGainFromParameter | kScaleGain | kNormaliseGain)) == kNormaliseGain;
  double largestGain = 0.0;
  for (int k = 0; k < frameCount; ++k) {
    double* frame = &m_frames[k * width];
    if (m_nMode & kF0FromParameter) {
      frame[0] = m_dF0Parameter;
    } else {
      frame[0] = f0Values[k];
      if (m_nMode & kScaleF0) frame[0] *= m_dF0Parameter;
    }
    double gain = (m_nMode & kGainFromParameter) ? m_dGainParameter : gainValues[k];
    // The root comes before any scaling and applies to the parameter too: a gain of 100 scaled by
    // 2 gives 20.
    if (m_nMode & kSquareRootGain) gain = std::sqrt(gain);
    if (!(m_nMode & kGainFromParameter)) {
      if (m_nMode & kScaleGain) {
        gain *= m_dGainParameter;
      } else if (normalise) {
        largestGain = std::max(largestGain, gain);
      }
    }
    frame[1] = gain;
    std::copy(coefficients + k * static_cast<size_t>(order), coefficients + (k + 1) * static_cast<size_t>(order),
              frame + 2);
  }
  // The largest gain is known only after the loop, hence a second pass. Gains of 100, 200 and 400
  // with parameter 1 become 0.25, 0.5 and 1; when no gain is above 0 the division is skipped.
  if (normalise && largestGain > 0.0) {
    const double factor = m_dGainParameter / largestGain;
    for (int k = 0; k < frameCount; ++k) m_frames[k * width + 1] *= factor;
  }

  m_k.assign(order, 0.0);
  m_kStep.assign(order, 0.0);
  m_lattice.assign(order + 1, 0.0);
  m_nFrameIndex = 0;
  m_nFramePosition = 0;
  NextFrame();
  m_nNoiseState = static_cast<uint32_t>(std::time(nullptr) % 65536);
  m_dExcitation = 0.0;
  m_nPeriodLeft = 0;
  m_nPulseIndex = 0;
  m_bLoaded = true;
  return true;
}

void CLpcSynthesizer::NextFrame() {
  const size_t width = static_cast<size_t>(m_nOrder) + 2;
  // Zero gain makes the silence after the last frame, and LatticeStep lets the index go no
  // further.
  if (m_nFrameIndex >= m_nFrameCount) {
    std::fill(m_k.begin(), m_k.end(), 0.0);
    std::fill(m_kStep.begin(), m_kStep.end(), 0.0);
    m_dF0 = m_dF0Step = m_dGain = m_dGainStep = 0;
    return;
  }
  const double* frame = &m_frames[m_nFrameIndex * width];
  // Reloading from the table drops the rounding error gathered by the steps.
  m_dF0 = frame[0];
  m_dGain = frame[1];
  std::copy(frame + 2, frame + width, m_k.begin());
  if (m_nFrameIndex + 1 >= m_nFrameCount) {
    std::fill(m_kStep.begin(), m_kStep.end(), 0.0);
    m_dF0Step = m_dGainStep = 0;
    return;
  }
  const double* next = frame + width;
  const double samples = m_nSamplesPerFrame;
  for (int i = 0; i < m_nOrder; ++i) m_kStep[i] = (next[2 + i] - frame[2 + i]) / samples;
  m_dGainStep = (next[1] - frame[1]) / samples;
  // F0 glides only between two voiced frames; before an unvoiced one it holds its value instead of
  // sinking towards 0.
  m_dF0Step = frame[0] > 0 && next[0] > 0 ? (next[0] - frame[0]) / samples : 0;
}

double CLpcSynthesizer::NextExcitation() {
  static constexpr double kPulse[] = {0.0, 0.8, 0.1, -0.2, -0.05, -0.02, -0.01, 0.0};
  // F0 is read only when a period runs out, so a change within a period waits for the next.
  if (m_nPeriodLeft <= 0) {
    if (!(m_dF0 > 0)) {
      // A pulse index above 0 means the last period was voiced; its ringing is cleared before
      // noise starts.
      if (m_nPulseIndex > 0) std::fill(m_lattice.begin(), m_lattice.end(), 0.0);
      // Noise lasts to the end of the frame, so the next frame's F0 is looked at on its first
      // sample.
      m_nPeriodLeft = m_nSamplesPerFrame - m_nFramePosition;
      m_nPulseIndex = 0;
    } else {
      // At least one sample, and no overflow for an F0 near zero.
      const double period = std::trunc(m_dRate / m_dF0 + 0.5);
      m_nPeriodLeft = period < 1 ? 1 : period > INT_MAX ? INT_MAX : static_cast<int>(period);
      m_nPulseIndex = 1;
    }
  }
  if (m_nPulseIndex == 0) {
    m_nNoiseState = (m_nNoiseState * 25173u + 13849u) % 65536u;
    m_dExcitation = (m_nNoiseState / 65536.0 - 0.5) / std::sqrt(3.0);
  } else if (m_nMode & kPulseExcitation) {
    m_dExcitation = m_nPulseIndex <= 8 ? kPulse[m_nPulseIndex - 1] : 0.0;
  } else if (m_nPulseIndex == 1) {
    m_dExcitation = 1.0;
  } else if (m_nPulseIndex == 2) {
    // At 80 samples per period this is 1/79, held for the remaining 79 samples because no later
    // branch changes it. A period of 1 never gets here.
    m_dExcitation = 1.0 / m_nPeriodLeft;
  }
  if (m_nPulseIndex > 0 && m_nPulseIndex < INT_MAX) ++m_nPulseIndex;
  --m_nPeriodLeft;
  return m_dExcitation;
}

float CLpcSynthesizer::LatticeStep(double e, bool stepF0) {
  // Going down from the highest stage reads each m_lattice[i - 1] before it is overwritten, so it
  // is still the previous sample's value.
  for (int i = m_nOrder; i >= 1; --i) {
    e -= m_k[i - 1] * m_lattice[i - 1];
    m_lattice[i] = m_k[i - 1] * e + m_lattice[i - 1];
  }
  m_lattice[0] = e;
  // The gain is applied outside the recursion, so it does not colour the stored state.
  const float out = static_cast<float>(m_dGain * e);
  for (int i = 0; i < m_nOrder; ++i) m_k[i] += m_kStep[i];
  m_dGain += m_dGainStep;
  if (stepF0) m_dF0 += m_dF0Step;
  if (++m_nFramePosition >= m_nSamplesPerFrame) {
    if (m_nFrameIndex < m_nFrameCount) ++m_nFrameIndex;
    m_nFramePosition = 0;
    NextFrame();
  }
  return out;
}

void CLpcSynthesizer::Generate(float* out, int n) {
  if (!m_bLoaded) return;
  for (int i = 0; i < n; ++i) out[i] = LatticeStep(NextExcitation(), true);
}

void CLpcSynthesizer::Filter(const float* in, float* out, int n) {
  if (!m_bLoaded) return;
  for (int i = 0; i < n; ++i) out[i] = LatticeStep(in[i], false);
}
