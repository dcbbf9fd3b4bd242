#pragma once

#include <vector>

// Kernels of order analysis on rotating machines: the rotation frequency
// from a tachometer signal, order spectra sampled from amplitude spectra,
// order levels and tonal components with their masking by neighbours.

// The rotation frequency of a tachometer frame: the mean spacing of rising
// edges (crossing the upper quarter after the lower quarter of the frame's
// range), as fs / (pulses per revolution x spacing); 0 without two edges.
// The range is taken over x[rangeFirst .. n-1] (the order atoms leave the
// first sample out of it).
double TachoFrequency(const double* x, int n, double fs, double pulsesPerRevolution, int rangeFirst = 0);

// out[0..count-1], filled beforehand, gets y[0] and then, for k >= 1, the
// input at k x step (step <= 1: the nearest bin; step > 1: the largest bin of
// the band of one step around it) until the input runs out.
void SampleOrderGrid(const double* y, int m, double step, int count, double* out);

// The level of the largest bin of lo..hi (the first of equal ones), refined
// by the parabola through its neighbours when it is a local maximum inside
// the spectrum.
double PeakLevel(const double* a, int m, int lo, int hi);

// A tonal component: its bin, frequency in Hz, level in dB and power, the
// power left when its neighbours' masking is taken off, and its excess in
// dB over that masking.
struct STonalPeak {
  int m_nBin = 0;
  double m_dFrequency = 0.0;
  double m_dLevel = 0.0;
  double m_dPower = 0.0;
  double m_dUnmasked = 0.0;
  double m_dExcess = 0.0;
  double m_dRate = 0.0;  // Bark
};

// The tonal peaks of a level spectrum in dB (bins 3 dB above the mean of
// their second neighbours, refined by a parabola; a flat top stays on its
// bin) up to frequencyLimit Hz, with the masking of all candidates (also
// those above the limit) within maskingRange dB of attenuation on the
// critical-band scale (24 dB per Bark below, 27 dB above). A peak without a
// masker in range gets the excess maskingRange. peaks keeps its storage.
void FindTonalPeaks(const double* levels, int n, double df, double frequencyLimit, double maskingRange,
                    std::vector<STonalPeak>& peaks);
// The same up to 16 kHz within 40 dB.
std::vector<STonalPeak> TonalPeaksMasking(const double* levels, int n, double df);

// The critical-band rate in Bark of a frequency in Hz (0 for f <= 0).
double CriticalBandRate(double f);
