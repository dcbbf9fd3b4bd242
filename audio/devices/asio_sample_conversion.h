#pragma once

#include <cstdint>

// Conversion between a device block's integer samples (little-endian,
// signed, 1 to 4 bytes) and an ASIO channel's sample type
// (platform::AsioSampleType). Integers of different widths stay aligned at
// their most significant bit: a narrower target drops the low bits, a wider
// one gets zero low bits; floats have full scale 1.0 and are clipped and
// rounded on their way to integers.

// Bytes of one sample of the type; 0 for a type the host cannot convert.
int AsioSampleBytes(int type);

// `frames` samples from every `srcStride`-th sample of `src` (`srcBytes`
// wide) into consecutive samples of the type at `dst`.
void ConvertToAsio(int type, int frames, const uint8_t* src, int srcBytes, int srcStride, uint8_t* dst);
// `frames` consecutive samples of the type at `src` into every
// `dstStride`-th sample of `dst` (`dstBytes` wide).
void ConvertFromAsio(int type, int frames, const uint8_t* src, uint8_t* dst, int dstBytes, int dstStride);
