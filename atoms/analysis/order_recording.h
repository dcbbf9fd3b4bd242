#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "dsp/kit/frame_fft.h"
#include "dsp/kit/order_analysis.h"
#include "spu/kit_atom.h"
#include "spu/wave_cursor.h"

// What the order atoms share: frames of a mono recording read by position,
// the rotation track of a tacho recording, the level spectrum of a
// Hann-windowed frame and the choice of the transform length.

// Frames of a recording are read by position in blocks of this many.
inline constexpr int kRecordingBlockFrames = 1 << 16;

// An input that names a WAVE item, with the name it holds at preparation.
struct SNamedWave {
  InputId m_input;
  const CShellData* m_pName;
};

// Takes shares of the recording and of its tacho that the inputs name (WSIG
// and WROT): two mono WAVE items of one length and one sampling rate above
// 0. False, the atom refused with the inputs' names, when they do not fit.
bool TakeRecordingAndTacho(KitAtom& atom, SNamedWave signal, SNamedWave tacho, ItemShare<CShellWave>& signalItem,
                           ItemShare<CShellWave>& tachoItem);

// Reads the two mono recordings the inputs name whole (a shaft's angle,
// speed or tacho and the signal of the machine), of one length; false, the
// atom refused with the inputs' names, when they cannot be had.
bool ReadShaftAndSignal(KitAtom& atom, SNamedWave shaft, SNamedWave signal, SWholeSignal& shaftSamples,
                        SWholeSignal& signalSamples);

// The rotation frequency of each frame k (samples k (L/2) to k (L/2) + L - 1)
// of a tacho recording with the given pulses per revolution; *pSlowest the
// smallest positive one (0 for none). False when a read fails.
bool TrackRotationRate(CWaveFrames& tacho, double fs, double pulsesPerRevolution, int frameLength,
                       std::vector<double>& track, double* pSlowest);

// The transform length: the smallest power of two not below n, halved
// while it spans more than 0.35 s.
int OrderTransformLength(double n, double fs);

// The level spectrum in dB of the Hann-windowed frame of N samples around a
// centre, re (N/2)^2; a bin without energy gets the floor of the smallest
// normal power.
class CLevelSpectrum {
 public:
  // N a power of two of 4 or more.
  void Init(int n);
  int Bins() const { return m_nFft / 2 + 1; }
  // The levels, Bins() values, of the frame centred on sample centre.
  bool Compute(CWaveFrames& signal, int64_t centre, std::span<double> levels);

 private:
  CFrameFft m_fft;
  std::vector<double> m_frame;
  int m_nFft = 0;
};

// d (p values) from s (m values): s[0], then the values at i x step bins
// (the nearest bin up to one bin per step, the largest of the step's band
// above), the fill value where s runs out. A step of 0 samples bin 0 only.
void SampleOrderSpectrum(const double* s, int m, double step, double* d, int p, double fill);
