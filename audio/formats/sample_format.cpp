/*
 * Converts runs of samples between five formats. ConvertSamples finds the function for a pair of
 * formats through FindRun and RunTo, turns offsets and strides from samples into bytes and calls
 * it once for the whole run, so formats are not looked up per sample. Each Sample specialisation
 * reads and writes one format, and ConvertOne joins two of them by way of a left-aligned integer
 * or a float. The name functions share one table, which also decides what counts as a format.
 */
#include "audio/formats/sample_format.h"

#include <cmath>
#include <cstring>

#include "shell/core/key_compare.h"

namespace {

struct SFormatName {
  int m_nCode;
  const wchar_t* m_pName;
};
constexpr SFormatName kFormatNames[] = {
    {kPcm8, L"PCM8"}, {kPcm16, L"PCM16"}, {kPcm24, L"PCM24"}, {kPcm32, L"PCM32"}, {kFloat, L"FLOAT"}};

// One sample of a format at a byte address. Integer samples are loaded
// left-aligned in 32 bits, so that every integer-to-integer change of width
// is a shift; float samples load as they are.
template <int F>
struct Sample;

template <>
struct Sample<kPcm8> {
  // Taking off 128 makes the value signed: 0 loads as 0x80000000 and 255 as 0x7F000000.
  static int32_t Load(const uint8_t* p) { return static_cast<int32_t>(static_cast<uint32_t>(*p - 128) << 24); }
  // The right shift rounds down, so a 16-bit -1 becomes 127, not 128.
  static void Store(uint8_t* p, int32_t v) { *p = static_cast<uint8_t>((v >> 24) + 128); }
  static float ToFloat(const uint8_t* p) { return static_cast<float>(*p - 128) * 0.0078125f; }
  static void FromFloat(uint8_t* p, float x) {
    // Range and NaN are settled before the cast, because casting a value the integer type cannot
    // hold is undefined. NaN fails both comparisons and needs its own test.
    double v = static_cast<double>(x) * 128.0;
    *p = v >= 128.0 ? 255 : v < -128.0 ? 0 : std::isnan(v) ? 128 : static_cast<uint8_t>(static_cast<int>(v) + 128);
  }
};

template <>
struct Sample<kPcm16> {
  static int16_t Raw(const uint8_t* p) {
    int16_t x;
    // Copied because p may be an odd address, where reading through an int16_t pointer would be
    // undefined.
    std::memcpy(&x, p, 2);
    return x;
  }
  static int32_t Load(const uint8_t* p) { return static_cast<int32_t>(static_cast<uint32_t>(Raw(p)) << 16); }
  static void Store(uint8_t* p, int32_t v) {
    auto x = static_cast<int16_t>(v >> 16);
    std::memcpy(p, &x, 2);
  }
  static float ToFloat(const uint8_t* p) { return static_cast<float>(Raw(p)) * (1.0f / 32768.0f); }
  static void FromFloat(uint8_t* p, float x) {
    double v = static_cast<double>(x) * 32768.0;
    // 1.0 scales to 32768, one more than fits, and saturates; -1.0 scales to -32768 and passes
    // through the cast. The cast drops the fraction: 0.99999 gives about 32767.67 and then 32767.
    int16_t s = v >= 32768.0 ? 32767 : v < -32768.0 ? -32768 : std::isnan(v) ? 0 : static_cast<int16_t>(v);
    std::memcpy(p, &s, 2);
  }
};

// 24 significant bits of a float, left-aligned: the value both 24- and
// 32-bit output take, whose low byte stays zero.
int32_t FloatToLeft24(float x) {
  // The scale is 2^23: 0.5 becomes 4194304, and shifted left by 8 that is 0x40000000. The upper
  // clamp is the largest value whose low byte is zero.
  double v = static_cast<double>(x) * 8388608.0;
  if (v >= 8388608.0) return 0x7FFFFF00;
  if (v < -8388608.0) return INT32_MIN;
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(v)) << 8);
}

template <>
struct Sample<kPcm24> {
  static int32_t Load(const uint8_t* p) {
    // The third byte lands on top and brings the sign, so 00 00 80 loads as 0x80000000.
    return static_cast<int32_t>((uint32_t{p[0]} << 8) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 24));
  }
  static void Store(uint8_t* p, int32_t v) {
    auto u = static_cast<uint32_t>(v);
    p[0] = static_cast<uint8_t>(u >> 8);
    p[1] = static_cast<uint8_t>(u >> 16);
    p[2] = static_cast<uint8_t>(u >> 24);
  }
  static float ToFloat(const uint8_t* p) { return static_cast<float>(Load(p) >> 8) * (1.0f / 8388608.0f); }
  static void FromFloat(uint8_t* p, float x) { Store(p, FloatToLeft24(x)); }
};

template <>
struct Sample<kPcm32> {
  static int32_t Load(const uint8_t* p) {
    int32_t x;
    std::memcpy(&x, p, 4);
    return x;
  }
  static void Store(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }
  // A float has 24 significant bits, so the low byte goes first; otherwise 0x7FFFFFFF would round
  // up to exactly 1.0.
  static float ToFloat(const uint8_t* p) { return static_cast<float>(Load(p) >> 8) * (1.0f / 8388608.0f); }
  static void FromFloat(uint8_t* p, float x) { Store(p, FloatToLeft24(x)); }
};

// Has no Load or Store: ConvertOne sends every pair with a float side through ToFloat and
// FromFloat.
template <>
struct Sample<kFloat> {
  static float ToFloat(const uint8_t* p) {
    float x;
    std::memcpy(&x, p, 4);
    return x;
  }
  static void FromFloat(uint8_t* p, float x) { std::memcpy(p, &x, 4); }
};

template <int S, int D>
void ConvertOne(const uint8_t* s, uint8_t* d) {
  // Equal formats are copied without clamping, so a float of 1.5 stays 1.5. The float branches
  // must come before the last one, which needs Load and Store on both sides.
  if constexpr (S == D) {
    std::memcpy(d, s, SampleBytes(S));
  } else if constexpr (D == kFloat) {
    Sample<kFloat>::FromFloat(d, Sample<S>::ToFloat(s));
  } else if constexpr (S == kFloat) {
    Sample<D>::FromFloat(d, Sample<kFloat>::ToFloat(s));
  } else {
    Sample<D>::Store(d, Sample<S>::Load(s));
  }
}

template <int S, int D>
void ConvertRun(const uint8_t* src, int64_t srcStep, uint8_t* dst, int64_t dstStep, int64_t count) {
  constexpr int kSrc = SampleBytes(S);
  constexpr int kDst = SampleBytes(D);
  if (srcStep == kSrc && dstStep == kDst) {
    // Contiguous runs: constant steps let the compiler vectorise.
    if constexpr (S == D) {
      std::memcpy(dst, src, static_cast<size_t>(count) * kSrc);
    } else {
      for (int64_t i = 0; i < count; ++i) ConvertOne<S, D>(src + i * kSrc, dst + i * kDst);
    }
    return;
  }
  // Steps are in bytes; a source step of 0 repeats one sample over the whole run.
  for (int64_t i = 0; i < count; ++i) ConvertOne<S, D>(src + i * srcStep, dst + i * dstStep);
}

using RunFunction = void (*)(const uint8_t*, int64_t, uint8_t*, int64_t, int64_t);

template <int S>
RunFunction RunTo(int dst) {
  switch (dst) {
    case kPcm8: return ConvertRun<S, kPcm8>;
    case kPcm16: return ConvertRun<S, kPcm16>;
    case kPcm24: return ConvertRun<S, kPcm24>;
    case kPcm32: return ConvertRun<S, kPcm32>;
    case kFloat: return ConvertRun<S, kFloat>;
    default: return nullptr;
  }
}

// Turns two run-time codes into template arguments. A new format needs a case here and in RunTo, a
// Sample specialisation and an entry in the name table.
RunFunction FindRun(int src, int dst) {
  switch (src) {
    case kPcm8: return RunTo<kPcm8>(dst);
    case kPcm16: return RunTo<kPcm16>(dst);
    case kPcm24: return RunTo<kPcm24>(dst);
    case kPcm32: return RunTo<kPcm32>(dst);
    case kFloat: return RunTo<kFloat>(dst);
    default: return nullptr;
  }
}

}  // namespace

bool IsSampleFormat(int format) { return GetSampleFormatName(format) != nullptr; }

int ParseSampleFormatName(std::wstring_view name) {
  for (const SFormatName& entry : kFormatNames)
    if (EqualNoCase(name, entry.m_pName)) return entry.m_nCode;
  return kNoSampleFormat;
}

const wchar_t* GetSampleFormatName(int format) {
  for (const SFormatName& entry : kFormatNames)
    if (entry.m_nCode == format) return entry.m_pName;
  return nullptr;
}

void ConvertSamples(int srcFormat, const void* src, int64_t srcOffset, int64_t srcStride, int dstFormat, void* dst,
                    int64_t dstOffset, int64_t dstStride, int64_t count) {
  RunFunction run = FindRun(srcFormat, dstFormat);
  // An unknown code on either side gives a null function, so this returns before any address is
  // computed.
  if (count < 1 || !run) return;
  int64_t srcBytes = SampleBytes(srcFormat);
  int64_t dstBytes = SampleBytes(dstFormat);
  // The second channel of PCM16 stereo has offset 1 and stride 2: it starts 2 bytes in and steps
  // by 4.
  run(static_cast<const uint8_t*>(src) + srcOffset * srcBytes, srcStride * srcBytes,
      static_cast<uint8_t*>(dst) + dstOffset * dstBytes, dstStride * dstBytes, count);
}

uint8_t SilenceByte(int format) { return format == kPcm8 ? 128 : 0; }
