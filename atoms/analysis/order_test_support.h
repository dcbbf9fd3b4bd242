#pragma once

// Recordings of a machine speeding up, for the order atoms' tests: a tacho
// of 10 pulses per revolution and a tone on the second order.

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "spu/wave_test_support.h"

constexpr double kOrderRate = 8000.0;
constexpr int kPulsesPerRevolution = 10;

// The rotation in revolutions per second at t seconds: 10 to 30 over 4 s.
inline double Rotation(double t) { return 10.0 + 5.0 * t; }
// Revolutions since 0.
inline double Revolutions(double t) { return 10.0 * t + 2.5 * t * t; }

struct SMachineRecording {
  std::unique_ptr<CShellWave> m_signal, m_tacho;
  explicit SMachineRecording(int nSamples = 32000, double order = 2.0) {
    std::vector<float> signal(static_cast<size_t>(nSamples)), tacho(signal.size());
    for (int i = 0; i < nSamples; ++i) {
      const double revolutions = Revolutions(i / kOrderRate);
      signal[static_cast<size_t>(i)] = static_cast<float>(std::sin(2 * std::numbers::pi * order * revolutions));
      const double pulse = revolutions * kPulsesPerRevolution;
      tacho[static_cast<size_t>(i)] = pulse - std::floor(pulse) < 0.5 ? 1.0f : 0.0f;
    }
    m_signal = MakeWave(1, kOrderRate, std::move(signal));
    m_tacho = MakeWave(1, kOrderRate, std::move(tacho));
  }
};
