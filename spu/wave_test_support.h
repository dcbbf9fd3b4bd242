#pragma once

// WAVE items over streams held in memory, for the signal atoms' tests and
// benchmarks.

#include <algorithm>
#include <memory>
#include <vector>

#include "audio/formats/sample_format.h"
#include "audio/streams/wave_stream.h"
#include "audio/wave/shell_wave.h"

// Interleaved float frames of a fixed length; transfers in float only.
// A failing stream refuses every transfer after the first `goodTransfers`.
class CMemoryStream : public CWaveStream {
 public:
  CMemoryStream(int channels, double rate, std::vector<float> samples, int goodTransfers = -1)
      : m_samples(std::move(samples)), m_nGoodTransfers(goodTransfers) {
    m_nType = kStream;
    m_nChannels = channels;
    m_dRate = rate;
    m_nEnd = static_cast<int>(m_samples.size()) / channels;
  }
  bool IsValid() override { return true; }
  int Transfer(int flags, int offset, int count, void* buffer) override {
    if ((flags & kFormatMask) != kFloat || offset < 0 || offset + count > m_nEnd) return kRefused;
    if (m_nGoodTransfers >= 0 && m_nGoodTransfers-- == 0) return kReadFailed;
    auto* pFrames = static_cast<float*>(buffer);
    const auto first = m_samples.begin() + static_cast<ptrdiff_t>(offset) * m_nChannels;
    if ((flags & kAccessMask) == kWrite) std::copy_n(pFrames, count * m_nChannels, first);
    else std::copy_n(first, count * m_nChannels, pFrames);
    return count;
  }
  const std::vector<float>& Samples() const { return m_samples; }

 private:
  std::vector<float> m_samples;
  int m_nGoodTransfers;
};

inline std::unique_ptr<CShellWave> MakeWave(int channels, double rate, std::vector<float> samples,
                                            int goodTransfers = -1) {
  return std::make_unique<CShellWave>(
      nullptr, std::make_unique<CMemoryStream>(channels, rate, std::move(samples), goodTransfers));
}

inline const std::vector<float>& SamplesOf(const CShellWave& wave) {
  return static_cast<const CMemoryStream*>(wave.GetStream(0))->Samples();
}
