/*
 * Turns one complex order line into the pair WC and WS by computing magnitude and gate first, then
 * letting the type pick among small lambdas, so that only the phase or level it needs is
 * evaluated.
 */
#include "atoms/analysis/order_line_format.h"

#include <algorithm>
#include <cmath>

void FormatOrderLine(const SOrderLineFormat& format, double re, double im, double phi, double* wc, double* ws) {
  const double power = re * re + im * im;
  const double magnitude = format.m_bPower ? power : std::sqrt(power);
  // Both ends belong to the gate. With m_bPower it compares squares, so an amplitude of 0.5 is
  // tested as 0.25.
  const bool bOpen = format.m_gateLow <= magnitude && magnitude <= format.m_gateHigh;
  const auto gated = [&](double phase) { return bOpen ? phase : format.m_substitute; };
  const auto phase = [&] { return gated(std::atan2(im, re)); };
  const auto turned = [&] {
    const double c = std::cos(phi), s = std::sin(phi);
    // Rotating the line before atan2 keeps the result within -pi to pi, which adding phi to the
    // phase would not.
    return gated(std::atan2(re * s + im * c, re * c - im * s));
  };
  const auto level = [&] {
    // The floor keeps log10 finite for a silent line: -300 dB for power, -600 dB for amplitude.
    return format.m_bPower ? 10.0 * std::log10(std::max(power, 1e-30)) : 20.0 * std::log10(std::max(magnitude, 1e-30));
  };
  switch (format.m_nType) {
    case 1:
    case 10:
      *wc = magnitude;
      *ws = phase();
      break;
    case 2:
      *wc = re;
      *ws = 0.0;
      break;
    case 3:
      *wc = im;
      *ws = 0.0;
      break;
    case 4:
      *wc = magnitude;
      *ws = 0.0;
      break;
    case 5:
      *wc = phase();
      *ws = 0.0;
      break;
    case 6:
      *wc = magnitude;
      *ws = turned();
      break;
    case 7:
      *wc = level();
      *ws = phase();
      break;
    case 8:
      *wc = level();
      *ws = turned();
      break;
    case 9:
      *wc = turned();
      *ws = 0.0;
      break;
    default:
      *wc = re;
      *ws = im;
      break;
  }
}
