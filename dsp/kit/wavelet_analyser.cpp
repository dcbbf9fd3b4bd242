/*
 * Computes a pair of values per frequency bin for each frame of a signal. InitRange and InitVector
 * check their input, fill the ascending bin frequencies and hand over to Setup, which prepares a
 * kernel per bin, assigns the bin to a version of the signal and sizes the frame queue for all of
 * them. After that the samples go through GetQueue, and each Step applies the kernels to the
 * current frame and moves the queue on. Until Setup has succeeded, m_bReady makes both refuse.
 */
#include "dsp/kit/wavelet_analyser.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/kit/analyser_errors.h"

// Leaves m_nError alone, so a failed Setup can be released and still report its reason.
void CWaveletAnalyser::Release() {
  m_bReady = false;
  m_options = 0;
  m_binVersion.clear();
  m_queue.Reset();
  m_kernels.Free();
  m_result.clear();
  m_frequencies.clear();
}

bool CWaveletAnalyser::InitRange(uint32_t options, int step, double rate, double f0, double aCut, double order,
                                 int nBins, double first, double second, int64_t maxSize, double f2, double f1) {
  Release();
  if (!(rate >= 1)) return Fail(kAnalyserBadRate);
  if (nBins < 1) return Fail(kAnalyserBadBinCount);
  m_rate = rate;
  // Guards the divisions by n - 1 and by first. Where it fails, a range's step stays 0 and the
  // checks below refuse it, so a range needs at least two bins, while a given difference or
  // quotient also works with one.
  const bool bValid = first > 0 && second > 0 && nBins > 1;
  // The last bin of a range lies on the given frequency, not a rounding beside it.
  const double n = nBins;
  switch (options & kBinDefinition) {
    case kRangeDelta:
    case kDelta: {
      const double d =
          (options & kBinDefinition) == kDelta ? second : (bValid ? (second - first) / (n - 1) : 0.0);
      if (!(first > 0)) return Fail(kAnalyserBadLowestBin);
      if (!(d > 0)) return Fail(kAnalyserBadDifference);
      const double last = (options & kBinDefinition) == kDelta ? first + (n - 1) * d : second;
      if (!(last <= rate / 2)) return Fail(kAnalyserBadHighestBin);
      for (int i = 0; i < nBins; ++i) m_frequencies.push_back(i + 1 < nBins ? first + i * d : last);
      break;
    }
    case kRangeQuotient:
    case kQuotient: {
      // From 100 to 800 Hz in 4 bins the ratio is 8^(1/3) = 2, giving 100, 200, 400 and 800.
      const double r = (options & kBinDefinition) == kQuotient ? second
                       : bValid ? std::pow(second / first, 1 / (n - 1))
                                : 0.0;
      if (!(first > 0)) return Fail(kAnalyserBadLowestBin);
      if (!(r > 1)) return Fail(kAnalyserBadRatio);
      const double last = (options & kBinDefinition) == kQuotient ? first * std::pow(r, n - 1) : second;
      if (!(last <= rate / 2)) return Fail(kAnalyserBadHighestBin);
      for (int i = 0; i < nBins; ++i) m_frequencies.push_back(i + 1 < nBins ? first * std::pow(r, i) : last);
      break;
    }
    default:
      return Fail(kAnalyserBadBinDefinition);
  }
  if (!Setup(options, step, f0, aCut, order, maxSize, f2, f1)) return Release(), false;
  return true;
}

bool CWaveletAnalyser::InitVector(uint32_t options, int step, double rate, double f0, double aCut, double order,
                                  std::span<const double> frequencies, int64_t maxSize, double f2, double f1) {
  Release();
  if (!(rate >= 1)) return Fail(kAnalyserBadRate);
  if (frequencies.empty()) return Fail(kAnalyserBadBinCount);
  m_rate = rate;
  for (size_t i = 0; i < frequencies.size(); ++i) {
    const double f = frequencies[i];
    if (!(f > 0 && f <= rate / 2)) return Fail(kAnalyserFrequencyOutside);
    // Strictly ascending, since Setup walks the bins from the top and never goes back to a finer
    // version.
    if (i > 0 && !(f > frequencies[i - 1])) return Fail(kAnalyserNotAscending);
  }
  m_frequencies.assign(frequencies.begin(), frequencies.end());
  options = (options & ~kBinDefinition) | kVector;
  if (!Setup(options, step, f0, aCut, order, maxSize, f2, f1)) return Release(), false;
  return true;
}

bool CWaveletAnalyser::Setup(uint32_t options, int step, double f0, double aCut, double order, int64_t maxSize,
                             double f2, double f1) {
  const int nBins = static_cast<int>(m_frequencies.size());
  if (!m_kernels.Init(&m_nError, options, nBins, f0, aCut, order)) return false;
  m_binVersion.assign(static_cast<size_t>(nBins), 0);
  int nSteps = 0;
  if (options & kDownsampling) {
    if (CheckDecimatorEdges(&m_nError, f2, f1) < 0) return false;
    // From the highest bin down, each bin on the coarsest version whose
    // band still holds it comfortably.
    int v = 0;
    // A bin moves on to version v + 1 while it lies below f1 times that version's rate. At rate
    // 48000 and f1 = 0.2 the limits are 4800, 2400, 1200 and 600 Hz, so a bin at 1000 Hz ends on
    // version 3. The lowest bin therefore has the coarsest version, which becomes nSteps.
    for (int i = nBins - 1; i >= 0; --i) {
      while (v < 24 && m_frequencies[static_cast<size_t>(i)] < f1 * m_rate / std::ldexp(1.0, v + 1)) ++v;
      m_binVersion[static_cast<size_t>(i)] = v;
      if (!m_kernels.SetBin(&m_nError, i, std::ldexp(m_rate, -v), m_frequencies[static_cast<size_t>(i)]))
        return false;
    }
    nSteps = v;
  } else {
    for (int i = 0; i < nBins; ++i)
      if (!m_kernels.SetBin(&m_nError, i, m_rate, m_frequencies[static_cast<size_t>(i)])) return false;
  }
  // The frame of each version spans its longest kernel (that of its lowest
  // bin) and, below the coarsest, what the next version's frame needs
  // through the decimator: 2(L + h_d) - 1. Odd lengths keep the centres of
  // all versions on one sample.
  const int hd = nSteps > 0 ? CheckDecimatorEdges(&m_nError, f2, f1) : 0;
  // Worked from the coarsest version to the finest, as each length depends on the one below. A
  // longest half length of 50 gives 101 there; with hd = 10 the next version needs at least 2 x
  // 111 - 1 = 221. The near doubling per step is why this is 64 bits wide until checked.
  int64_t length = 0;
  for (int v = nSteps; v >= 0; --v) {
    int64_t needed = v < nSteps ? 2 * (length + hd) - 1 : 1;
    for (int i = 0; i < nBins; ++i)
      if (m_binVersion[static_cast<size_t>(i)] == v)
        needed = std::max<int64_t>(needed, 2 * int64_t{m_kernels.GetHalfLength(i)} + 1);
    length = needed;
  }
  if (length > INT32_MAX / 2) return Fail(kAnalyserBadFrameLength);
  if (!m_queue.Init(options & kCentred, static_cast<int>(length), step, maxSize, nSteps, f2, f1))
    return Fail(m_queue.GetError());
  // The frame's middle sample, in the stream's own samples (centring zeros
  // taken off).
  m_nCentreOffset = length / 2 - m_queue.GetStoredCount();
  m_result.assign(2 * static_cast<size_t>(nBins), 0.0);
  m_options = options;
  m_bReady = true;
  return true;
}

CFrameQueue* CWaveletAnalyser::GetQueue() {
  if (!m_bReady) return Fail(kAnalyserBadState), nullptr;
  return &m_queue;
}

bool CWaveletAnalyser::ProcessFrame() {
  if (!m_bReady) return Fail(kAnalyserBadState);
  std::span<const double> frame = m_queue.Frame(0);
  if (frame.empty()) return Fail(m_queue.GetError());
  int version = 0;
  const double* centre = frame.data() + frame.size() / 2;
  // Downwards through the bins the version never decreases, so each version's frame is fetched at
  // most once after the first.
  for (int i = static_cast<int>(m_frequencies.size()) - 1; i >= 0; --i) {
    const int binVersion = m_binVersion[static_cast<size_t>(i)];
    if (binVersion != version) {
      version = binVersion;
      frame = m_queue.Frame(version);
      if (frame.empty()) return Fail(m_queue.GetError());
      centre = frame.data() + frame.size() / 2;
    }
    m_kernels.Apply(i, &m_result[2 * static_cast<size_t>(i)], &m_result[2 * static_cast<size_t>(i) + 1], centre);
  }
  if (m_options & kAmplitudePhase) {
    // The pair is turned as the complex number a + ib by the angle w that the bin's frequency
    // covers up to the frame's middle sample t. With a = 1, b = 0, a quarter of the rate and t =
    // 1, w is pi/2 and so is the phase. Turning leaves the amplitude unchanged, so it comes
    // straight from a and b.
    const double t = static_cast<double>(m_queue.GetFramePosition(0) + m_nCentreOffset);
    for (size_t i = 0; i < m_frequencies.size(); ++i) {
      const double a = m_result[2 * i], b = m_result[2 * i + 1];
      const double w = 2 * std::numbers::pi * m_frequencies[i] * t / m_rate;
      const double s = std::sin(w), c = std::cos(w);
      m_result[2 * i] = std::sqrt(a * a + b * b);
      m_result[2 * i + 1] = std::atan2(a * s + b * c, a * c - b * s);
    }
  }
  // Last, because the frames and the position above belong to the current frame; a failure returns
  // earlier and does not advance.
  m_queue.AdvanceFrame();
  return true;
}

// Either output may be null to skip it; on failure neither is written.
bool CWaveletAnalyser::Step(double* first, double* second) {
  if (!ProcessFrame()) return false;
  for (size_t i = 0; i < m_frequencies.size(); ++i) {
    if (first) first[i] = m_result[2 * i];
    if (second) second[i] = m_result[2 * i + 1];
  }
  return true;
}
