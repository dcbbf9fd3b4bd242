#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Routes channels between a stream or atom (source) and a device (target).
// Channel numbers count from 1; a target of 0 routes nowhere, and entries
// outside either side's channels are skipped when samples are copied.
class CChannelMap {
 public:
  struct Entry {
    int16_t source = 0;
    int16_t target = 0;
    uint8_t flag = 0;
  };

  explicit CChannelMap(int n = 0) { Init(n, false, 0); }
  // n entries; with `identity` entry i routes i+1 to i+1, else to 0.
  void Init(int n, bool identity, uint8_t flag);
  void Copy(const CChannelMap* other) { m_entries = other ? other->m_entries : std::vector<Entry>{}; }
  int GetCount() const { return static_cast<int>(m_entries.size()); }
  Entry& operator[](int i) { return m_entries[static_cast<size_t>(i)]; }
  const std::vector<Entry>& Entries() const { return m_entries; }

 private:
  std::vector<Entry> m_entries;
};

// Copies `count` samples of one channel between interleaved integer buffers
// (strides and indices in samples), scaled by `gain`. PCM16 and PCM32 are
// scaled and, above a gain of 1, clipped; PCM8 and PCM24 are scaled about
// their zero and clipped; a gain of 1 copies every format unchanged.
void CopyWithGain(const uint8_t* src, int srcStride, int srcIndex, uint8_t* dst, int dstStride, int dstIndex,
                  int sampleBytes, int count, float gain);
