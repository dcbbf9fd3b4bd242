/*
 * Computes the waveforms behind NextSample: Evaluate gives the value at the running time, and
 * BaseIncrement or, under a modulator, Increment says how far that time then moves. The unit of
 * time differs by kind: samples for the triangle, rectangle and breakpoint curve, radians for sine
 * and tone, table positions for the wavetable. Noise and ramp do not read the time; they go by
 * their own state and the sample counter.
 */
#include "audio/signals/signal_generator.h"

#include <atomic>
#include <algorithm>
#include <cmath>

namespace {

const double kTwoPi = 8.0 * std::atan(1.0);

// Atomic, so that generators made on different threads draw different values. The seed keeps only
// the low 16 bits, so seeds repeat after 65536 draws.
std::atomic<uint32_t> g_nextNoiseSeed{1};

double ValidDuty(double duty) { return duty > 0.0 && duty < 1.0 ? duty : 0.0; }

// The period in samples of a frequency; 1 when it has none.
double PeriodOf(double frequency) { return frequency > 0.0 ? 1.0 / frequency : 1.0; }

}  // namespace

CNoiseGenerator::CNoiseGenerator(double amplitude)
    : CNoiseGenerator(amplitude, static_cast<uint16_t>(g_nextNoiseSeed.fetch_add(1))) {}

// The factor is 1/32768, which brings the values -32768 to 32767 from Evaluate into the
// amplitude's range.
CNoiseGenerator::CNoiseGenerator(double amplitude, uint16_t seed)
    : CSignalGenerator(amplitude * 3.0517578125e-05), m_nState(seed) {}

double CNoiseGenerator::Evaluate() {
  // The cast is the reduction modulo 65536. The largest product, 25173 * 65535, still fits 32
  // bits, and the state moves before it is used, so the seed itself is not heard.
  m_nState = static_cast<uint16_t>(25173u * m_nState + 13849u);
  return static_cast<double>(m_nState) - 32768.0;
}

CTriangleGenerator::CTriangleGenerator(double amplitude, double frequency, double duty)
    : CSignalGenerator(amplitude, frequency), m_dDuty(ValidDuty(duty)) {}

double CTriangleGenerator::Evaluate() {
  const double period = PeriodOf(m_dFrequency);
  const double rise = m_dDuty * period;
  // y is the distance from the peak. With a period of 100 and a duty of 0.5, time 25 gives y = -25
  // and the value 0, time 50 the peak 1, and time 75 again 0.
  const double y = std::fmod(m_dTime, period) - rise;
  return y < 0 ? 1.0 + y * 2.0 / rise : 1.0 - y * 2.0 / (period - rise);
}

// Time counts samples at the base frequency, so the step is (f + m) / f: with f = 0.01, a
// modulator value of 0.01 doubles the speed.
double CTriangleGenerator::Increment(double m) { return m_dFrequency > 0 ? 1.0 + m / m_dFrequency : 1.0; }

CRectangleGenerator::CRectangleGenerator(double amplitude, double frequency, double duty)
    : CSignalGenerator(amplitude, frequency), m_dDuty(ValidDuty(duty)) {}

double CRectangleGenerator::Evaluate() {
  const double period = PeriodOf(m_dFrequency);
  const double high = m_dDuty * period;
  const double y = std::fmod(m_dTime, period);
  if (y < 2.0) return y - 1.0;
  if (y < high) return 1.0;
  // With high = 50 the falling edge gives 1, 0 and -1 at times 50, 51 and 52, mirroring the rising
  // edge at 0, 1 and 2.
  if (y < high + 2.0) return high + 1.0 - y;
  return -1.0;
}

double CRectangleGenerator::Increment(double m) { return m_dFrequency > 0 ? 1.0 + m / m_dFrequency : 1.0; }

CSineGenerator::CSineGenerator(double amplitude, double frequency, double phase)
    : CSignalGenerator(amplitude, frequency), m_dStep(kTwoPi * frequency), m_dPhase(phase) {}

double CSineGenerator::Evaluate() { return std::sin(std::fmod(m_dPhase + m_dTime, kTwoPi)); }

double CSineGenerator::Increment(double m) {
  m_dStep = kTwoPi * (m_dFrequency + m);
  return m_dStep;
}

CToneGenerator::CToneGenerator(double amplitude, double frequency, double phase, int32_t partials, double shift,
                               double factor)
    : CSineGenerator(amplitude, frequency, phase),
      m_nPartials(partials),
      m_dShiftStep(kTwoPi * shift),
      m_dFactor(factor) {}

double CToneGenerator::Evaluate() {
  if (m_nPartials < 2) return CSineGenerator::Evaluate();
  const double fundamental = std::fmod(m_dTime, kTwoPi);
  // The shift runs on the sample counter instead of the time, so a modulator bends the partials
  // but leaves the shift steady.
  const double offset = std::fmod(m_nCounter * m_dShiftStep + m_dPhase, kTwoPi);
  double sum = 0.0;
  double weight = 1.0;
  for (int32_t k = 1; k <= m_nPartials; ++k) {
    weight *= m_dFactor;
    sum += (m_dFactor == 1.0 ? 1.0 : weight) * std::sin(offset + k * fundamental);
  }
  return sum;
}

CRampGenerator::CRampGenerator(double amplitude, int32_t period, double exponent)
    : CSignalGenerator(amplitude), m_nPeriod(period < 1 ? 1 : period), m_dExponent(exponent) {}

double CRampGenerator::Evaluate() {
  const double r = m_nCounter % m_nPeriod;
  // An exponent of 0 or less falls through to the linear ramp.
  if (m_dExponent > 0 && m_dExponent != 1.0) return std::pow(r, m_dExponent) / std::pow(m_nPeriod, m_dExponent);
  return r / m_nPeriod;
}

CTableGenerator::CTableGenerator(const double* values, int32_t count, double scale, double divisor, double step)
    : CSignalGenerator(1.0), m_dDivisor(divisor), m_dStep(step) {
  m_table.reserve(static_cast<size_t>(count) + 1);
  for (int32_t k = 0; k < count; ++k) m_table.push_back(static_cast<float>(scale * values[k]));
  // The repeated first value lets Evaluate read entry i + 1 at the last position, where it
  // interpolates back to the start.
  m_table.push_back(count > 0 ? m_table.front() : 0.0f);
}

double CTableGenerator::Evaluate() {
  const int32_t n = static_cast<int32_t>(m_table.size()) - 1;
  if (n < 1) return 0.0;
  double y = std::fmod(m_dTime, static_cast<double>(n));
  if (y < 0) y += n;
  // Adding n to a tiny negative y can round to n itself; the clamp then keeps i + 1 inside the
  // table.
  const size_t i = std::min(static_cast<size_t>(y), static_cast<size_t>(n - 1));
  return m_table[i] + (y - static_cast<double>(i)) * (m_table[i + 1] - m_table[i]);
}

CBreakpointGenerator::CBreakpointGenerator(const float* x, const float* y, int32_t count, int32_t length)
    : CSignalGenerator(1.0) {
  if (count < 2) return;
  const double span = static_cast<double>(x[count - 1]) - x[0];
  // With x from 0 to 1 and a length of 101 the scale is 100, so the last point falls on sample
  // 100. If all x are equal, the scale is 0 and the points collapse onto sample 0.
  const double scale = span > 0 ? (length - 1) / span : 0.0;
  for (int32_t i = 0; i + 1 < count; ++i) {
    const double x0 = (x[i] - x[0]) * scale;
    const double x1 = (x[i + 1] - x[0]) * scale;
    m_segments.push_back({x0, x1, y[i], x1 > x0 ? (y[i + 1] - y[i]) / (x1 - x0) : 0.0});
  }
}

double CBreakpointGenerator::Evaluate() {
  auto holds = [this](size_t i) { return m_segments[i].x0 <= m_dTime && m_dTime <= m_segments[i].x1; };
  // Time mostly moves within one segment, so the last one found is tried first. The size check
  // covers an empty curve and an earlier search that found nothing.
  if (m_nLast >= m_segments.size() || !holds(m_nLast)) {
    m_nLast = 0;
    while (m_nLast < m_segments.size() && !holds(m_nLast)) ++m_nLast;
    if (m_nLast == m_segments.size()) return 0.0;
  }
  const Segment& s = m_segments[m_nLast];
  return s.y0 + (m_dTime - s.x0) * s.slope;
}
