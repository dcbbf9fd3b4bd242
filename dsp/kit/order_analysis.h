#pragma once

#include <vector>

// Kernels of order analysis on rotating machines: the rotation frequency
// from a tachometer signal, order spectra sampled from amplitude spectra,
// order levels and tonal components with their masking by neighbours.

// The rotation frequency of a tachometer frame: the mean spacing of rising
// edges (crossing the upper quarter after the lower quarter of the frame's
// range), as fs / (pulses per revolution x spacing); 0 without two edges.
double TachoFrequency(const double* x, int n, double fs, double pulsesPerRevolution);

// out[0..count-1], filled beforehand, gets y[0] and then, for k >= 1, the
// input at k x step (step <= 1: the nearest bin; step > 1: the largest bin of
// the band of one step around it) until the input runs out.
void SampleOrderGrid(const double* y, int m, double step, int count, double* out);

// The level of the largest bin of lo..hi (the first of equal ones), refined
// by the parabola through its neighbours when it is a local maximum inside
// the spectrum.
double PeakLevel(const double* a, int m, int lo, int hi);

// A tonal component: frequency in Hz, power, and power left when its
// neighbours' masking is taken off.
struct STonalPeak {
  double m_dFrequency;
  double m_dPower;
  double m_dUnmasked;
};

// The tonal peaks of a level spectrum in dB (bins 3 dB above the mean of
// their second neighbours, refined by a parabola) up to 16 kHz, with the
// masking of neighbours within 40 dB of attenuation on the critical-band
// scale (24 dB per Bark below, 27 dB above).
std::vector<STonalPeak> TonalPeaksMasking(const double* levels, int n, double df);

// The critical-band rate in Bark of a frequency in Hz (0 for f <= 0).
double CriticalBandRate(double f);
