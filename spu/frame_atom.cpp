/*
 * Cuts a signal into overlapping windowed frames and passes each to Transform. SetFrame must
 * succeed first: it checks the layout and sizes the buffers that ComputeFrame then reuses.
 */
#include "spu/frame_atom.h"

#include <algorithm>
#include <bit>

#include "dsp/kit/window_functions.h"
#include "spu/atom_values.h"

bool FrameAtom::SetFrame(OutputId id, int32_t nLength, int32_t nHop, std::wstring_view window, int32_t nFftLength,
                         int32_t nOutputLength) {
  if (nLength < 1 || nHop < 1 || nHop > nLength) return Fail(L"frame length or hop out of range");
  // Zero means no FFT. For a frame length of 400, 512 is accepted, but 256 is too short and 500 is
  // no power of two.
  if (nFftLength != 0 && (nFftLength < nLength || !std::has_single_bit(static_cast<uint32_t>(nFftLength))))
    return Fail(L"FFT length is no power of two at least the frame length");
  if (FindWindowType(window) < 0) return Fail(L"no window of that name");
  m_output = id;
  m_nLength = nLength;
  m_nHop = nHop;
  m_nFftLength = nFftLength;
  m_window.assign(static_cast<size_t>(nLength), 1.0);
  MakeWindowByName(window, 0, m_window.data(), nLength, 0.0);
  // Starting from zeros, early frames are padded in front until enough hops have arrived.
  m_history.assign(static_cast<size_t>(nLength), 0.0);
  m_windowed.assign(static_cast<size_t>(nLength), 0.0);
  if (nFftLength && m_fft.Init(std::countr_zero(static_cast<uint32_t>(nFftLength))) != 0)
    return Fail(L"FFT cannot be set up");
  if (ShapeVector(id, nOutputLength).empty()) return Fail(L"output length out of range");
  return true;
}

bool FrameAtom::ComputeFrame(const CShellData& signal) {
  const std::span<const double> x = ElementsOf(signal);
  const size_t nHop = static_cast<size_t>(m_nHop);
  if (x.size() < nHop) return Fail(L"the signal gives fewer samples than the hop");
  // Shifts out the oldest hop, then appends the signal's last nHop samples: history 1 2 3 4 with
  // hop 2 and input 5 6 becomes 3 4 5 6.
  std::copy(m_history.begin() + m_nHop, m_history.end(), m_history.begin());
  std::copy(x.end() - static_cast<std::ptrdiff_t>(nHop), x.end(), m_history.end() - m_nHop);
  // The window goes into a separate buffer because the next frame needs the history unweighted.
  for (size_t i = 0; i < m_history.size(); ++i) m_windowed[i] = m_history[i] * m_window[i];
  return Transform(m_windowed, ElementsOf(Out(m_output)));
}
