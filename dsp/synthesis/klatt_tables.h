#pragma once

#include <array>
#include <cmath>
#include <cstdint>

// The tables of the formant synthesiser, computed from their formulas.

// Linear amplitude (times 1000) of 0 .. 87 dB: nothing below 13 dB, then
// 32767 halved every 6 dB down from 87 dB (6 at 13, 16384 at 81).
inline std::array<double, 88> MakeKlattDecibelTable() {
  std::array<double, 88> table{};
  for (int db = 13; db < 88; ++db) table[static_cast<size_t>(db)] = std::round(32767.0 * std::exp2((db - 87) / 6.0));
  return table;
}

// The natural source's slope decrement b for the open phases 40 .. 263
// quarter samples: its pulse, a cubic that closes at the end of the open
// phase, keeps one peak height whatever the open phase (1200, 1142, 1088 ..).
inline std::array<int32_t, 224> MakeKlattPulseShapeTable() {
  std::array<int32_t, 224> table{};
  for (int open = 40; open < 264; ++open)
    table[static_cast<size_t>(open - 40)] = static_cast<int32_t>(std::lround(1920000.0 / (open * open)));
  return table;
}

// The built-in pulse of the sampled source: one period of the natural
// source's own glottal flow at 100 points, an open phase of 100 steps with
// the shape value b = 1920000 / 100^2 = 192 and the start slope a = 0.333 b
// 100, the flow after step k being the sum of a - j b over j = 1 .. k.
inline std::array<int32_t, 100> MakeKlattNaturalPulse() {
  std::array<int32_t, 100> pulse{};
  constexpr double b = 192.0;
  double a = b * 100 * 0.333, flow = 0.0;
  for (size_t k = 0; k < pulse.size(); ++k) {
    a -= b;
    flow += a;
    pulse[k] = static_cast<int32_t>(std::lround(flow));
  }
  return pulse;
}
