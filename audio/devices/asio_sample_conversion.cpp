/*
 * Converts samples by way of one common form, a signed 32-bit value aligned at bit 31. LayoutOf
 * describes the ASIO type, LoadSample brings a sample into the common form and StoreSample writes
 * it out in the other layout. The two public functions differ only in which side is the packed
 * ASIO channel and which the interleaved block.
 */
#include "audio/devices/asio_sample_conversion.h"

#include <cmath>
#include <cstring>

#include "platform/asio/asio_driver.h"

namespace {

using namespace platform;

// How a type lays out its value: bytes, byte order, and the bits of an
// integer (fewer than 8 x bytes for the 32-bit containers); 0 bits: float.
struct SLayout {
  int bytes = 0;
  bool bigEndian = false;
  int bits = 0;
};

SLayout LayoutOf(int type) {
  switch (type) {
    case kAsioInt16Msb: return {2, true, 16};
    case kAsioInt24Msb: return {3, true, 24};
    case kAsioInt32Msb: return {4, true, 32};
    case kAsioFloat32Msb: return {4, true, 0};
    case kAsioFloat64Msb: return {8, true, 0};
    case kAsioInt32Msb16: return {4, true, 16};
    case kAsioInt32Msb18: return {4, true, 18};
    case kAsioInt32Msb20: return {4, true, 20};
    case kAsioInt32Msb24: return {4, true, 24};
    case kAsioInt16: return {2, false, 16};
    case kAsioInt24: return {3, false, 24};
    case kAsioInt32: return {4, false, 32};
    case kAsioFloat32: return {4, false, 0};
    case kAsioFloat64: return {8, false, 0};
    case kAsioInt32Lsb16: return {4, false, 16};
    case kAsioInt32Lsb18: return {4, false, 18};
    case kAsioInt32Lsb20: return {4, false, 20};
    case kAsioInt32Lsb24: return {4, false, 24};
    // Zero bytes marks an unsupported type; the converters then return without touching the
    // target.
    default: return {};
  }
}

// The result is not sign-extended; AlignHigh later moves the sign bit into place. Big-endian bytes
// 12 34 (hex) give 0x1234.
uint64_t LoadBytes(const uint8_t* p, int bytes, bool bigEndian) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[bigEndian ? bytes - 1 - i : i]) << (8 * i);
  return v;
}

void StoreBytes(uint64_t v, uint8_t* p, int bytes, bool bigEndian) {
  for (int i = 0; i < bytes; ++i) p[bigEndian ? bytes - 1 - i : i] = static_cast<uint8_t>(v >> (8 * i));
}

// A signed integer of `bits` bits, held in the low bits of `v`, as a value
// aligned at bit 31.
int32_t AlignHigh(uint64_t v, int bits) { return static_cast<int32_t>(static_cast<uint32_t>(v) << (32 - bits)); }

constexpr double kFullScale = 2147483648.0;

// Clips before the cast, which is undefined for values out of range. The negated comparison also
// catches NaN, which becomes 0. An input of 1.0 scales to 2147483648, one too many, and gives
// INT32_MAX.
int32_t FromFloat(double x) {
  const double scaled = std::nearbyint(x * kFullScale);
  if (!(scaled > -kFullScale)) return std::isnan(scaled) ? 0 : INT32_MIN;
  return scaled >= kFullScale - 1 ? INT32_MAX : static_cast<int32_t>(scaled);
}

int32_t LoadSample(const uint8_t* p, const SLayout& layout) {
  const uint64_t raw = LoadBytes(p, layout.bytes, layout.bigEndian);
  if (layout.bits) return AlignHigh(raw, layout.bits);
  if (layout.bytes == 4) {
    float x;
    const auto word = static_cast<uint32_t>(raw);
    std::memcpy(&x, &word, 4);
    return FromFloat(x);
  }
  double x;
  std::memcpy(&x, &raw, 8);
  return FromFloat(x);
}

// For 20 bits, the 16-bit sample -2 arrives as 0xFFFE0000 and is shifted by 12 to 0xFFFFFFE0. Low
// bits are dropped without rounding.
void StoreSample(int32_t v, uint8_t* p, const SLayout& layout) {
  uint64_t raw;
  if (layout.bits) {
    // Arithmetic shift: the container's high bits carry the sign.
    raw = static_cast<uint32_t>(v >> (32 - layout.bits));
  } else if (layout.bytes == 4) {
    const float x = static_cast<float>(v / kFullScale);
    uint32_t word;
    std::memcpy(&word, &x, 4);
    raw = word;
  } else {
    const double x = v / kFullScale;
    std::memcpy(&raw, &x, 8);
  }
  StoreBytes(raw, p, layout.bytes, layout.bigEndian);
}

}  // namespace

int AsioSampleBytes(int type) { return LayoutOf(type).bytes; }

// The caller points src at the wanted channel's first sample. With 2-byte samples and stride 2,
// each step is 4 bytes, one whole frame.
void ConvertToAsio(int type, int frames, const uint8_t* src, int srcBytes, int srcStride, uint8_t* dst) {
  const SLayout layout = LayoutOf(type);
  if (!layout.bytes) return;
  const SLayout block{srcBytes, false, 8 * srcBytes};
  const size_t step = static_cast<size_t>(srcBytes) * srcStride;
  for (int f = 0; f < frames; ++f, src += step, dst += layout.bytes) StoreSample(LoadSample(src, block), dst, layout);
}

// Writes only the chosen channel's bytes in each frame, so calls for different channels can fill
// one block in turn.
void ConvertFromAsio(int type, int frames, const uint8_t* src, uint8_t* dst, int dstBytes, int dstStride) {
  const SLayout layout = LayoutOf(type);
  if (!layout.bytes) return;
  const SLayout block{dstBytes, false, 8 * dstBytes};
  const size_t step = static_cast<size_t>(dstBytes) * dstStride;
  for (int f = 0; f < frames; ++f, src += layout.bytes, dst += step) StoreSample(LoadSample(src, layout), dst, block);
}
