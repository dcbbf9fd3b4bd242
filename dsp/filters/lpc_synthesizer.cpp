#include "dsp/filters/lpc_synthesizer.h"

#include <algorithm>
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
  if (m_bLoaded || !(m_dRate > 0.0) || m_nSamplesPerFrame < 2 || frameCount < 1 || !coefficients || order < 2) {
    return false;
  }
  m_nFrameCount = frameCount;
  m_nOrder = order;
  if (!f0Values) m_nMode |= kF0FromParameter;
  if (!gainValues) m_nMode |= kGainFromParameter;

  const size_t width = static_cast<size_t>(order) + 2;
  m_frames.assign(frameCount * width, 0.0);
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
  m_bLoaded = true;
  return true;
}
