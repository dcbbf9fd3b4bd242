/*
 * Checks that a shaft or tacho recording and a signal fit together, and turns samples into
 * rotation rates, level spectra and order spectra. The two checks report through atom.Refuse,
 * while a failed frame read just returns false. CLevelSpectrum keeps its transform and frame
 * buffer between calls, so Init has to run before Compute.
 */
#include "atoms/analysis/order_recording.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "dsp/kit/window_functions.h"

bool TakeRecordingAndTacho(KitAtom& atom, SNamedWave signal, SNamedWave tacho, ItemShare<CShellWave>& signalItem,
                           ItemShare<CShellWave>& tachoItem) {
  if (!signalItem.Take(atom, signal.m_pName)) return atom.Refuse(L"{} names no WAVE item", signal.m_input);
  if (!tachoItem.Take(atom, tacho.m_pName)) return atom.Refuse(L"{} names no WAVE item", tacho.m_input);
  CWaveStream& s = signalItem.Stream();
  CWaveStream& t = tachoItem.Stream();
  if (s.GetChannels() != 1 || t.GetChannels() != 1)
    return atom.Refuse(L"{} or {} is not mono", signal.m_input, tacho.m_input);
  if (s.GetLength() != t.GetLength() || s.GetSamplingRate() != t.GetSamplingRate())
    return atom.Refuse(L"{} and {} differ in length or sampling rate", signal.m_input, tacho.m_input);
  // The negated comparison refuses a NaN rate too.
  if (!(s.GetSamplingRate() > 0.0)) return atom.Refuse(L"{} has no sampling rate", signal.m_input);
  return true;
}

bool ReadShaftAndSignal(KitAtom& atom, SNamedWave shaft, SNamedWave signal, SWholeSignal& shaftSamples,
                        SWholeSignal& signalSamples) {
  if (!ReadWholeSignal(atom, shaft.m_pName, shaftSamples))
    return atom.Refuse(L"{} names no readable WAVE item of one channel", shaft.m_input);
  if (!ReadWholeSignal(atom, signal.m_pName, signalSamples))
    return atom.Refuse(L"{} names no readable WAVE item of one channel", signal.m_input);
  if (signalSamples.m_samples.size() != shaftSamples.m_samples.size())
    return atom.Refuse(L"{} differs in length from {}", signal.m_input, shaft.m_input);
  return true;
}

bool TrackRotationRate(CWaveFrames& tacho, double fs, double pulsesPerRevolution, int frameLength,
                       std::vector<double>& track, double* pSlowest) {
  const int64_t hop = frameLength / 2;
  const int64_t length = tacho.Length();
  // Only whole frames count: 10 samples in frames of 4 give a hop of 2 and (10 - 4) / 2 + 1 = 4
  // frames, the last over samples 6 to 9. The frame length must be at least 2, or the hop is 0.
  const int64_t frames = length < frameLength ? 0 : (length - frameLength) / hop + 1;
  track.assign(static_cast<size_t>(frames), 0.0);
  std::vector<double> frame(static_cast<size_t>(frameLength));
  *pSlowest = 0.0;
  for (int64_t k = 0; k < frames; ++k) {
    if (!tacho.Read(k * hop, frameLength, frame.data())) return false;
    // The frame's range leaves its first sample out.
    const double rate = TachoFrequency(frame.data(), frameLength, fs, pulsesPerRevolution, 1);
    track[static_cast<size_t>(k)] = rate;
    // The 0 set before the loop means none found yet, so the first positive rate is taken whatever
    // its size; rates of 0 stay in the track but never become the slowest.
    if (rate > 0.0 && (*pSlowest == 0.0 || rate < *pSlowest)) *pSlowest = rate;
  }
  return true;
}

int OrderTransformLength(double n, double fs) {
  // The time limit wins over n: for n = 3000 at 8000 Hz the length grows to 4096 (0.512 s) and is
  // halved to 2048 (0.256 s). The bound of 2^30 keeps the doubling from overflowing an int.
  int length = 1;
  while (length < n && length < (1 << 30)) length *= 2;
  while (length > 1 && length / fs > 0.35) length /= 2;
  return length;
}

void CLevelSpectrum::Init(int n) {
  m_nFft = n;
  m_fft.Init(FloorLog2(n));
  m_fft.SetWindow(kWindowHanning, static_cast<size_t>(n));
  m_frame.assign(static_cast<size_t>(n), 0.0);
}

bool CLevelSpectrum::Compute(CWaveFrames& signal, int64_t centre, std::span<double> levels) {
  if (!signal.Read(centre - m_nFft / 2, m_nFft, m_frame.data())) return false;
  const std::span<const double> spectrum = m_fft.Forward(m_frame);
  // A bin of magnitude N/2 reads 0 dB; for N = 1024 this takes off about 54.2 dB.
  const double reference = 20.0 * std::log10(m_nFft * 0.5);
  for (size_t k = 0; k < levels.size(); ++k) {
    const double re = spectrum[2 * k], im = spectrum[2 * k + 1];
    levels[k] = 10.0 * std::log10(std::max(re * re + im * im, DBL_MIN)) - reference;
  }
  return true;
}

void SampleOrderSpectrum(const double* s, int m, double step, double* d, int p, double fill) {
  // Filled first, so that orders past the end of s, or an empty s, leave the fill value.
  std::fill(d, d + p, fill);
  if (p < 1 || m < 1) return;
  if (step > 0.0) {
    SampleOrderGrid(s, m, step, p, d);
  } else {
    // Every order lies on bin 0, which stands while it is not the last bin.
    std::fill(d, d + (m > 1 ? p : 1), s[0]);
  }
}
