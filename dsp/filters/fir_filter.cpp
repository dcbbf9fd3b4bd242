#include "dsp/filters/fir_filter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "dsp/vec/statistics.h"

namespace {

double Sinc(double x) { return x == 0 ? 1 : std::sin(x) / x; }

// Taps, or multiply-adds of filtering, between two questions to the stop
// test: about a millisecond of work.
constexpr int kBlock = 1 << 20;

bool Stopped(const std::function<bool()>& stopped) { return stopped && stopped(); }

// v becomes n zeros, a block at a time, so that a stop need not wait for
// the whole of a long filter's memory.
bool AssignZeros(std::vector<double>& v, int n, const std::function<bool()>& stopped) {
  v.clear();
  v.reserve(static_cast<size_t>(n));
  while (static_cast<int>(v.size()) < n) {
    v.resize(static_cast<size_t>(std::min<int64_t>(n, static_cast<int64_t>(v.size()) + kBlock)));
    if (Stopped(stopped)) return false;
  }
  return true;
}

}  // namespace

bool CFirFilter::Design(double f1, double f2, int length, const std::function<bool()>& stopped) {
  Free();
  double w1 = 2 * f1, w2 = 2 * f2;
  if (!(w1 > 0)) w1 = 0;
  if (w2 >= 1) w2 = 1;
  if (!(w1 < w2)) return false;
  const int taps = 2 * (std::max(length, 5) / 2) + 1;
  const int centre = (taps - 1) / 2;
  const double pi = std::numbers::pi;
  if (!AssignZeros(m_coefficients, taps, stopped)) return FreeAfterStop();
  for (int k = 0; k <= centre; ++k) {
    double c;
    if (w1 == 0) c = w2 * Sinc(pi * w2 * k);
    else if (w2 == 1) c = k == 0 ? 1 - w1 : -w1 * Sinc(pi * w1 * k);
    else c = w2 * Sinc(pi * w2 * k) - w1 * Sinc(pi * w1 * k);
    m_coefficients[centre - k] = m_coefficients[centre + k] = c;
    if (k % kBlock == kBlock - 1 && Stopped(stopped)) return FreeAfterStop();
  }
  for (int i = 0; i < taps; ++i) {
    m_coefficients[i] *= 0.54 - 0.46 * std::cos(2 * pi * i / (taps - 1));
    if (i % kBlock == kBlock - 1 && Stopped(stopped)) return FreeAfterStop();
  }
  return AssignZeros(m_delay, taps, stopped) || FreeAfterStop();
}

int CFirFilter::Process(const double* in, double* out, int n) {
  const size_t taps = m_coefficients.size();
  for (int i = 0; i < n; ++i) {
    if (taps == 0) {
      out[i] = in[i];
      continue;
    }
    std::copy(m_delay.begin() + 1, m_delay.end(), m_delay.begin());
    m_delay[taps - 1] = in[i];
    vec::Dot<double>(m_delay, m_coefficients, out[i]);
  }
  m_nProcessed += std::max(n, 0);
  return m_nProcessed;
}

bool CFirFilter::Process(const double* in, double* out, int n, const std::function<bool()>& stopped) {
  // A sample costs a pass over the delay line and one over the coefficients.
  const int block = std::max(1, kBlock / std::max(GetLength(), 1));
  for (int done = 0; done < n; done += block) {
    if (Stopped(stopped)) return false;
    Process(in + done, out + done, std::min(block, n - done));
  }
  return true;
}

bool CFirFilter::FreeAfterStop() {
  Free();
  return false;
}

void CFirFilter::Free() {
  m_coefficients.clear();
  m_delay.clear();
  m_nProcessed = 0;
}
