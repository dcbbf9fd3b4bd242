/*
 * Builds a routing table and copies one channel of interleaved samples with gain. A scaled sample
 * passes through Load into a signed value centred on zero, is multiplied and clamped as a double,
 * and goes back through Store in the same width. The two helpers must therefore agree on each
 * width.
 */
#include "audio/devices/channel_map.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void CChannelMap::Init(int n, bool identity, uint8_t flag) {
  m_entries.clear();
  for (int i = 0; i < n; ++i) {
    const auto channel = static_cast<int16_t>(i + 1);
    m_entries.push_back({channel, identity ? channel : int16_t{0}, flag});
  }
}

namespace {

int32_t Load(const uint8_t* p, int bytes) {
  switch (bytes) {
    case 1: return p[0] - 128;
    case 2: return static_cast<int16_t>(p[0] | p[1] << 8);
    // Loading the three bytes into the top of the word and shifting back down extends the sign:
    // bytes 00 00 80 give -8388608.
    case 3: return static_cast<int32_t>(uint32_t{p[0]} << 8 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 24) >> 8;
    default: {
      int32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

void Store(uint8_t* p, int bytes, int32_t v) {
  switch (bytes) {
    case 1: p[0] = static_cast<uint8_t>(v + 128); break;
    case 2: p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8); break;
    case 3: p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8), p[2] = static_cast<uint8_t>(v >> 16); break;
    default: std::memcpy(p, &v, 4); break;
  }
}

}  // namespace

void CopyWithGain(const uint8_t* src, int srcStride, int srcIndex, uint8_t* dst, int dstStride, int dstIndex,
                  int sampleBytes, int count, float gain) {
  const size_t step = static_cast<size_t>(sampleBytes);
  src += static_cast<size_t>(srcIndex) * step;
  dst += static_cast<size_t>(dstIndex) * step;
  const size_t srcStep = static_cast<size_t>(srcStride) * step;
  const size_t dstStep = static_cast<size_t>(dstStride) * step;
  // Widths outside 1 to 4 bytes are copied as they are, whatever the gain.
  if (gain == 1.0f || sampleBytes < 1 || sampleBytes > 4) {
    for (int i = 0; i < count; ++i, src += srcStep, dst += dstStep) std::memcpy(dst, src, step);
    return;
  }
  const double top = std::ldexp(1.0, sampleBytes * 8 - 1);
  for (int i = 0; i < count; ++i, src += srcStep, dst += dstStep) {
    // Clamping comes before the cast, which truncates toward zero: PCM16 20000 at gain 2 gives
    // 40000, then 32767.
    const double v = std::clamp(Load(src, sampleBytes) * static_cast<double>(gain), -top, top - 1);
    Store(dst, sampleBytes, static_cast<int32_t>(v));
  }
}
