#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Sample-by-sample generators of the signals a sequence renders and of the
// modulators of its segments. Each advances a running time once per sample;
// an optional modulator (another generator) changes how fast the time runs:
// frequency modulation. Frequencies are normalised (cycles per sample).
// Output depends only on how many samples came before: there is no seeking.
class CSignalGenerator {
 public:
  explicit CSignalGenerator(double amplitude = 1.0, double frequency = 0.0)
      : m_dAmplitude(amplitude), m_dFrequency(frequency) {}
  virtual ~CSignalGenerator() = default;
  CSignalGenerator(const CSignalGenerator&) = delete;
  CSignalGenerator& operator=(const CSignalGenerator&) = delete;

  // The waveform at the current time times the amplitude; then the time moves on.
  double NextSample() {
    const double value = Evaluate() * m_dAmplitude;
    Advance();
    return value;
  }
  // Not owned; its segment owns it. The running time restarts at 0.
  void SetModulator(CSignalGenerator* modulator) {
    m_pModulator = modulator;
    m_dTime = 0.0;
  }

 protected:
  virtual double Evaluate() { return 0.0; }
  virtual double BaseIncrement() { return 1.0; }
  // The time step under the modulator's value m (cycles per sample).
  virtual double Increment(double /*m*/) { return 1.0; }

  int32_t m_nCounter = 0;  // samples produced so far
  double m_dTime = 0.0;    // in the kind's unit: samples, radians or table positions
  double m_dAmplitude;
  double m_dFrequency;

 private:
  void Advance() {
    m_dTime += m_pModulator ? Increment(m_pModulator->NextSample()) : BaseIncrement();
    ++m_nCounter;
  }

  CSignalGenerator* m_pModulator = nullptr;
};

// The value itself, for every sample.
class CConstantGenerator : public CSignalGenerator {
 public:
  explicit CConstantGenerator(double value) : CSignalGenerator(value) {}

 protected:
  double Evaluate() override { return 1.0; }
};

// A linear congruential sequence of 16-bit values in [-amplitude, amplitude).
// Unseeded generators take their seeds from a process-wide counter, so two
// generators differ and a known seed gives known samples.
class CNoiseGenerator : public CSignalGenerator {
 public:
  explicit CNoiseGenerator(double amplitude);
  CNoiseGenerator(double amplitude, uint16_t seed);

 protected:
  double Evaluate() override;

 private:
  uint16_t m_nState;
};

// Rises from -1 over the duty part of each period and falls back to -1; a
// duty outside (0, 1) gives a falling sawtooth.
class CTriangleGenerator : public CSignalGenerator {
 public:
  CTriangleGenerator(double amplitude, double frequency, double duty);

 protected:
  double Evaluate() override;
  double Increment(double m) override;

 private:
  double m_dDuty;
};

// High for the duty part of each period, with linear edges of two samples.
class CRectangleGenerator : public CSignalGenerator {
 public:
  CRectangleGenerator(double amplitude, double frequency, double duty);

 protected:
  double Evaluate() override;
  double Increment(double m) override;

 private:
  double m_dDuty;
};

// sin(phase + time), the time in radians.
class CSineGenerator : public CSignalGenerator {
 public:
  CSineGenerator(double amplitude, double frequency, double phase);

 protected:
  double Evaluate() override;
  double BaseIncrement() override { return m_dStep; }
  double Increment(double m) override;

  double m_dStep;  // angular step per sample
  double m_dPhase;
};

// A sum of n partials: partial k has the frequency k f + s and, unless the
// factor q is 1, the weight q^k. Fewer than two partials: a plain sine.
class CToneGenerator : public CSineGenerator {
 public:
  CToneGenerator(double amplitude, double frequency, double phase, int32_t partials, double shift, double factor);

 protected:
  double Evaluate() override;

 private:
  int32_t m_nPartials;
  double m_dShiftStep;  // 2 pi s
  double m_dFactor;
};

// r^e / N^e with r the sample index modulo the period N: a rise from 0
// towards 1 in every period.
class CRampGenerator : public CSignalGenerator {
 public:
  CRampGenerator(double amplitude, int32_t period, double exponent);

 protected:
  double Evaluate() override;

 private:
  int32_t m_nPeriod;
  double m_dExponent;
};

// A wavetable read with linear interpolation, wrapping at its end, moving
// step / divisor positions per sample.
class CTableGenerator : public CSignalGenerator {
 public:
  CTableGenerator(const double* values, int32_t count, double scale, double divisor, double step);

 protected:
  double Evaluate() override;
  double BaseIncrement() override { return m_dStep / m_dDivisor; }
  double Increment(double m) override { return (m + m_dStep) / m_dDivisor; }

 private:
  std::vector<float> m_table;  // count + 1 entries; the last repeats the first
  double m_dDivisor;
  double m_dStep;
};

// A piecewise linear curve through (x, y) pairs (x ascending), stretched
// over samples 0 .. length - 1; 0 outside.
class CBreakpointGenerator : public CSignalGenerator {
 public:
  CBreakpointGenerator(const float* x, const float* y, int32_t count, int32_t length);

 protected:
  double Evaluate() override;

 private:
  struct Segment {
    double x0, x1, y0, slope;
  };
  std::vector<Segment> m_segments;
  size_t m_nLast = 0;  // the segment found last
};
