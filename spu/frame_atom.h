#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "dsp/vec/fft.h"
#include "spu/kit_atom.h"

// The base of the atoms that work on frames of a signal: each cycle brings
// the next hop of samples (the last hop elements of the input vector), the
// frame is the last frame-length samples, windowed by name (dsp/kit), and
// Transform turns it into the output vector. The window, the frame, the
// FFT (when an FFT length is set) and the output are made at preparation;
// a cycle allocates nothing.
class FrameAtom : public KitAtom {
 protected:
  // Called from the derived Setup: the frame (length, hop <= length), the
  // window's name ("Rectangle", "Hanning", ...), the FFT length (a power of
  // two at least the frame length, or 0 for none) and the output: a vector
  // of nOutputLength on output id. False after Fail.
  bool SetFrame(OutputId id, int32_t nLength, int32_t nHop, std::wstring_view window, int32_t nFftLength,
                int32_t nOutputLength);
  // The frame, windowed, into out (nOutputLength values).
  virtual bool Transform(std::span<const double> frame, std::span<double> out) = 0;
  // Moves the signal's hop into the frame and runs Transform.
  bool ComputeFrame(const CShellData& signal);

  // The real FFT of the FFT length, set up at preparation.
  vec::RealFft& Fft() { return m_fft; }
  int32_t FftLength() const { return m_nFftLength; }

 private:
  OutputId m_output{0};
  int32_t m_nLength = 0;
  int32_t m_nHop = 0;
  int32_t m_nFftLength = 0;
  std::vector<double> m_window;
  std::vector<double> m_history;   // the last nLength samples
  std::vector<double> m_windowed;  // the frame times the window
  vec::RealFft m_fft;
};
