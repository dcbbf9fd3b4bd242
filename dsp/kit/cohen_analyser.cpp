/*
 * Turns each frame of a signal into one spectrum of a time-frequency distribution: products of
 * samples equally far before and after a centre are weighted and summed over neighbouring centres
 * into a lag vector, which the transform turns into m_result. Both set-ups run Begin, then fix the
 * sizes and m_kind, then call SetUpQueue, which relies on them. Afterwards AddBuffer feeds the
 * queue and ProcessFrame consumes it one step at a time, with GetFrame adding a copy. A set-up
 * that fails leaves the analyser cleared, with the cause in m_nError.
 */
#include "dsp/kit/cohen_analyser.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "dsp/kit/analyser_errors.h"
#include "dsp/vec/wide_clones.h"

namespace {

constexpr uint32_t kQueueFlags = CFrameQueue::kFilterModes | CFrameQueue::kCentred;
// Even when both lengths are doubled to 2^27, N and M stay near 2^26 and the total 2 * (M + N) - 3
// near 2^28, which fits an int.
constexpr int kMaxLength = 1 << 26;

// r_k = s_k s_-k + sum over m = 1 .. reach of g_m (s_(m+k) s_(m-k) + s_(-m+k) s_(-m-k)),
// k < n, s pointing at the frame's centre: the terms of m and -m share
// their weight, and two weights share each pass over the lags.
ZEQ_WIDE_CLONES
void RealLagProducts(const double* s, int n, const double* g, int reach, double* r) {
  // This pass assigns, so r needs no clearing first. The caller must provide n - 1 + reach
  // readable values on each side of s.
  for (int k = 0; k < n; ++k) r[k] = s[k] * s[-k];
  int m = 1;
  for (; m + 1 <= reach; m += 2) {
    const double g1 = g[m - 1], g2 = g[m];
    const double *later1 = s + m, *earlier1 = s - m, *later2 = s + m + 1, *earlier2 = s - m - 1;
    for (int k = 0; k < n; ++k)
      r[k] += g1 * (later1[k] * later1[-k] + earlier1[k] * earlier1[-k]) +
              g2 * (later2[k] * later2[-k] + earlier2[k] * earlier2[-k]);
  }
  // Takes the last weight when reach is odd: with reach 5 the loop above handles m = 1, 2 and 3,
  // 4, and this one m = 5.
  for (; m <= reach; ++m) {
    const double* later = s + m;
    const double* earlier = s - m;
    for (int k = 0; k < n; ++k) r[k] += g[m - 1] * (later[k] * later[-k] + earlier[k] * earlier[-k]);
  }
}

}  // namespace

// Entry i belongs to lag i + 1, as the weight of lag 0 is 1 and is not stored. With type 2 and 32
// lags, lag 16 has a cosine of 0 and so a weight of 0.5, or 0.25 squared. A length of 1 or less
// gives an empty vector, and types other than 1 and 2 leave 1.0.
std::vector<double> MakeCohenWindow(int type, int nLags, bool bSquared) {
  std::vector<double> w(static_cast<size_t>(std::max(nLags - 1, 0)), 1.0);
  for (size_t i = 0; i < w.size(); ++i) {
    const double c = std::cos(std::numbers::pi * static_cast<double>(i + 1) / nLags);
    if (type == 1) w[i] = 0.54 + 0.46 * c;
    else if (type == 2) w[i] = (1 + c) / 2;
    if (bSquared) w[i] *= w[i];
  }
  return w;
}

// Leaves m_nError alone, so the set-ups can clear after a failure and still report its code.
void CCohenAnalyser::Clear() {
  m_lagWindow.clear();
  m_smoothing.clear();
  m_kernels.clear();
  m_kernelLength.clear();
  m_transform.Free();
  m_re.clear();
  m_im.clear();
  m_result.clear();
  m_kind = kNotSetUp;
  m_bComplex = false;
  m_nLags = m_nHalf = m_nTotal = 0;
  m_queue.Reset();
}

bool CCohenAnalyser::Begin(uint32_t flags, int step, double rate, int frameLength, int* pLength) {
  Clear();
  // Written as a negated comparison so that a NaN rate is refused too.
  if (!(rate >= 1)) return Fail(kAnalyserBadRate);
  // Lengths far past any signal's would only overflow the frame's arithmetic.
  if (frameLength < 64 || frameLength > kMaxLength || *pLength > kMaxLength) return Fail(kAnalyserBadFrameLength);
  if (step < 1) return Fail(kAnalyserBadStep);
  m_flags = flags;
  m_nStep = step;
  m_rate = rate;
  // The caller's length is doubled in place, because both set-ups derive M from it after this
  // returns.
  if (flags & CFrameQueue::kDoubleRate) {
    frameLength *= 2;
    m_rate *= 2;
    *pLength *= 2;
  }
  // An odd span of 2N - 1 samples has a true centre: a length of 64 gives N = 32 and uses 63
  // samples.
  m_nLags = (frameLength - 1) / 2 + 1;
  return true;
}

// Needs m_kind, m_nLags and m_nTotal set beforehand. May throw bad_alloc, which both callers
// catch.
bool CCohenAnalyser::SetUpQueue(uint32_t flags, int step, int64_t maxSize) {
  // With the doubled rate each queue sample carries two values.
  const int queueLength = (flags & CFrameQueue::kDoubleRate) ? m_nTotal / 2 + 1 : m_nTotal;
  // m_nTotal is odd, so half of it is rounded up: 137 values at the doubled rate need 69 queue
  // samples.
  if (!m_queue.Init(flags & kQueueFlags, queueLength, step, maxSize, 0, 0.45, 0.4)) return Fail(m_queue.GetError());
  m_bComplex = (flags & CFrameQueue::kAnalytic) != 0;
  const size_t lags = static_cast<size_t>(m_nLags);
  m_re.assign(lags, 0.0);
  m_im.assign(m_bComplex ? lags : 0, 0.0);
  if (!m_transform.Init(m_kind, m_nLags)) return Fail(kAnalyserNoMemory);
  m_result.assign(static_cast<size_t>(m_transform.GetOutputLength()), 0.0);
  return true;
}

bool CCohenAnalyser::Init(uint32_t flags, int step, double rate, int64_t maxSize, int frameLength,
                          int lagWindow, int smoothLength, int smoothWindow) {
  // Decided before Begin doubles the length, so a length of 4 smooths nothing at the doubled rate
  // either.
  if (smoothLength < 5) smoothLength = 0;
  if (!Begin(flags, step, rate, frameLength, &smoothLength)) return false;
  m_nHalf = smoothLength > 0 ? smoothLength / 2 + 1 : 0;
  // The farthest sample read lies (M - 1) + (N - 1) from the centre, on either side. With M = 3
  // and N = 32 that is 33, so a frame has 67 samples.
  m_nTotal = m_nHalf > 0 ? 2 * (m_nHalf + m_nLags) - 3 : 2 * m_nLags - 1;
  m_kind = kWignerVille;
  try {
    if (!SetUpQueue(flags, step, maxSize)) return Clear(), false;
    m_lagWindow = MakeCohenWindow(lagWindow, m_nLags, true);
    if (m_nHalf > 0) m_smoothing = MakeCohenWindow(smoothWindow, m_nHalf, false);
  } catch (const std::bad_alloc&) {
    Clear();
    return Fail(kAnalyserNoMemory);
  }
  return true;
}

bool CCohenAnalyser::InitChoiWilliams(uint32_t flags, int step, double rate, int64_t maxSize, int frameLength,
                                      int lagWindow, int kernelLength, double sigma, double threshold) {
  if (!Begin(flags, step, rate, frameLength, &kernelLength)) return false;
  if (!(sigma > 0)) sigma = 1.0;
  // Held to the range after any doubling; N is at least 32 here, so the bounds cannot cross.
  kernelLength = std::clamp(kernelLength, 5, m_nLags);
  m_nHalf = kernelLength / 2 + 1;
  m_nTotal = 2 * (m_nHalf + m_nLags) - 3;
  m_kind = kChoiWilliams;
  const size_t row = static_cast<size_t>(m_nHalf - 1);
  try {
    if (!SetUpQueue(flags, step, maxSize)) return Clear(), false;
    m_lagWindow = MakeCohenWindow(lagWindow, m_nLags, true);
    m_kernels.assign(static_cast<size_t>(m_nLags - 1) * row, 0.0);
    // Each count starts at 1 because the value for m = 1 is used whatever the threshold.
    m_kernelLength.assign(static_cast<size_t>(m_nLags - 1), 1);
  } catch (const std::bad_alloc&) {
    Clear();
    return Fail(kAnalyserNoMemory);
  }
  for (int k = 1; k < m_nLags; ++k) {
    const size_t i = static_cast<size_t>(k - 1);
    // The kernel widens in proportion to k, so dividing by k keeps long lags from gaining weight
    // merely by summing more terms.
    m_lagWindow[i] *= std::sqrt(sigma / std::numbers::pi) / k;
    const double a = -0.25 * sigma / (static_cast<double>(k) * k);
    double* kernel = m_kernels.data() + i * row;
    kernel[0] = std::exp(a);
    // Values down to the first at or below the threshold, which is kept
    // but not counted.
    for (int m = 2; m < m_nHalf; ++m) {
      kernel[m - 1] = std::exp(a * m * m);
      // With sigma 1 and k = 1, m = 5 gives exp(-6.25), about 0.0019, and m = 6 gives exp(-9),
      // about 0.00012; a threshold of 0.001 therefore leaves a count of 5.
      if (kernel[m - 1] <= threshold) break;
      ++m_kernelLength[i];
    }
  }
  return true;
}

// The span points into m_kernels, so the next set-up or Clear invalidates it. Lag 0 has no row and
// gives an empty span.
std::span<const double> CCohenAnalyser::Kernel(int k) const {
  if (m_kind != kChoiWilliams || k < 1 || k >= m_nLags) return {};
  const size_t row = static_cast<size_t>(m_nHalf - 1);
  return {m_kernels.data() + static_cast<size_t>(k - 1) * row, static_cast<size_t>(m_kernelLength[static_cast<size_t>(k - 1)])};
}

CFrameQueue* CCohenAnalyser::GetQueue() {
  if (m_kind == kNotSetUp || m_nStep < 1) {
    m_nError = kAnalyserBadState;
    return nullptr;
  }
  return &m_queue;
}

bool CCohenAnalyser::AddBuffer(const double* samples, int64_t count) {
  if (!GetQueue()) return false;
  if (!m_queue.AddBuffer(samples, count)) return Fail(m_queue.GetError());
  return true;
}

int64_t CCohenAnalyser::GetFrameCount() {
  const int64_t count = m_queue.GetFrameCount();
  // A negative count without a queue error still gets a code, so the caller never sees a failure
  // with a stale one.
  if (count < 0) m_nError = m_queue.GetError() != 0 ? m_queue.GetError() : kAnalyserBadState;
  return count;
}

int CCohenAnalyser::GetFrameSpan() {
  if (m_kind == kNotSetUp) return Fail(kAnalyserBadState), 0;
  return m_queue.GetFrameLength(0);
}

int CCohenAnalyser::GetOutputLength() {
  if (m_kind == kNotSetUp) return Fail(kAnalyserBadState), 0;
  return static_cast<int>(m_result.size());
}

// r_k = w_k x(c+k) conj(x(c-k)), or with smoothing w_k times the sum over
// |m| < M of g_|m| x(c+m+k) conj(x(c+m-k)); w_0 = g_0 = 1.
void CCohenAnalyser::WignerVilleLags(std::span<const double> x) {
  const int n = m_nLags;
  // Index of the middle sample: 31 of 63 without smoothing at N = 32, or 33 of 67 with M = 3.
  const int c = m_nHalf > 0 ? m_nHalf + n - 2 : n - 1;
  const int reach = m_nHalf > 0 ? m_nHalf - 1 : 0;
  double* re = m_re.data();
  if (!m_bComplex) {
    RealLagProducts(x.data() + c, n, m_smoothing.data(), reach, re);
  } else {
    double* im = m_im.data();
    std::fill(m_re.begin(), m_re.end(), 0.0);
    std::fill(m_im.begin(), m_im.end(), 0.0);
    for (int m = -reach; m <= reach; ++m) {
      const double g = m == 0 ? 1.0 : m_smoothing[static_cast<size_t>(std::abs(m) - 1)];
      // Complex samples lie as re, im pairs, hence the factor 2 in every offset.
      const double* centre = x.data() + 2 * (c + m);
      for (int k = 0; k < n; ++k) {
        const double ar = centre[2 * k], ai = centre[2 * k + 1];
        const double br = centre[-2 * k], bi = centre[-2 * k + 1];
        re[k] += g * (ar * br + ai * bi);
        im[k] += g * (ai * br - ar * bi);
      }
    }
    // Lag 0 is skipped since its weight is 1; the window is applied once after the sum, not per
    // term.
    for (int k = 1; k < n; ++k) im[k] *= m_lagWindow[static_cast<size_t>(k - 1)];
  }
  for (int k = 1; k < n; ++k) re[k] *= m_lagWindow[static_cast<size_t>(k - 1)];
}

// r_0 = |x(c)|^2; r_k = w_k times the sum over |m| <= L_k of h_k(|m|)
// x(c+m+k) conj(x(c+m-k)), h_k(0) = 1.
void CCohenAnalyser::ChoiWilliamsLags(std::span<const double> x) {
  const int n = m_nLags;
  const int c = m_nHalf + n - 2;
  const int values = m_bComplex ? 2 : 1;
  auto sample = [&](int i, double* pRe, double* pIm) {
    *pRe = x[static_cast<size_t>(values * i)];
    *pIm = m_bComplex ? x[static_cast<size_t>(values * i + 1)] : 0.0;
  };
  // The reach differs from lag to lag, so the lags form the outer loop here, unlike in
  // WignerVilleLags.
  for (int k = 0; k < n; ++k) {
    const std::span<const double> h = Kernel(k);
    const int reach = k == 0 ? 0 : static_cast<int>(h.size());
    double sumRe = 0, sumIm = 0;
    for (int m = -reach; m <= reach; ++m) {
      const double g = m == 0 ? 1.0 : h[static_cast<size_t>(std::abs(m) - 1)];
      double ar, ai, br, bi;
      sample(c + m + k, &ar, &ai);
      sample(c + m - k, &br, &bi);
      sumRe += g * (ar * br + ai * bi);
      sumIm += g * (ai * br - ar * bi);
    }
    const double w = k == 0 ? 1.0 : m_lagWindow[static_cast<size_t>(k - 1)];
    m_re[static_cast<size_t>(k)] = w * sumRe;
    if (m_bComplex) m_im[static_cast<size_t>(k)] = w * sumIm;
  }
}

bool CCohenAnalyser::ProcessFrame() {
  if (m_kind == kNotSetUp) return Fail(kAnalyserBadState);
  const std::span<const double> frame = m_queue.Frame(0);
  // Returning before AdvanceFrame lets the caller add samples and try the same frame again.
  if (frame.empty()) return Fail(m_queue.GetError());
  if (m_kind == kWignerVille) WignerVilleLags(frame);
  else ChoiWilliamsLags(frame);
  // The frame is a view into the queue, so it must not be read past this point; the transform
  // needs only the lag vector.
  m_queue.AdvanceFrame();
  m_transform.Run(m_re, m_im, m_result);
  return true;
}

bool CCohenAnalyser::GetFrame(double* target) {
  // Checked before processing, so a null target does not use up a frame.
  if (!target) return Fail(kAnalyserNullPointer);
  if (!ProcessFrame()) return false;
  std::copy(m_result.begin(), m_result.end(), target);
  return true;
}

bool CCohenAnalyser::GetFrame(float* target) {
  if (!target) return Fail(kAnalyserNullPointer);
  if (!ProcessFrame()) return false;
  // Values below the float range become 0: an all-zero Wigner-Ville frame gives about 3e-154 in
  // m_result but 0 here.
  std::transform(m_result.begin(), m_result.end(), target, [](double v) { return static_cast<float>(v); });
  return true;
}
