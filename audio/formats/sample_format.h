#pragma once

#include <cstdint>
#include <string_view>

// Sample format codes. The low 4 bits are the bytes per sample; samples of
// several channels are always interleaved frames, channel 0 first.
constexpr int kNoSampleFormat = 0;
constexpr int kPcm8 = 1;    // unsigned, 128 is zero
constexpr int kPcm16 = 2;   // signed, little-endian
constexpr int kPcm24 = 3;   // signed, little-endian, packed in 3 bytes
constexpr int kPcm32 = 4;   // signed, little-endian
constexpr int kFloat = 20;  // IEEE single, full scale 1.0

constexpr int SampleBytes(int format) { return format & 15; }
bool IsSampleFormat(int format);

// "PCM8", "PCM16", "PCM24", "PCM32" or "FLOAT" in any case; 0 for anything else.
int ParseSampleFormatName(std::wstring_view name);
// The name of a format code, or null.
const wchar_t* GetSampleFormatName(int format);

// Converts `count` samples: sample i is read at source index srcOffset +
// i * srcStride and written at destination index dstOffset + i * dstStride,
// indices counted in samples of each side's own format. Integer formats
// change width by shifts (keeping the most significant bits); integer to
// float divides by 2^(bits-1) of the source (PCM32 drops its low byte
// first); float to integer truncates and saturates. A count below 1 or an
// unknown format does nothing. The buffers must not overlap unless they are
// the same run.
void ConvertSamples(int srcFormat, const void* src, int64_t srcOffset, int64_t srcStride, int dstFormat, void* dst,
                    int64_t dstOffset, int64_t dstStride, int64_t count);

// The value of silence in a format, as the byte pattern of one sample
// (128 for PCM8, 0 for every other format).
uint8_t SilenceByte(int format);
