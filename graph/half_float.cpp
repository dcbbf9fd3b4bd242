#include "graph/half_float.h"

#include <bit>
#include <cfloat>
#include <cstring>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

uint16_t ToHalf(double value) {
  float f = value != value ? static_cast<float>(value)
                           : static_cast<float>(value > FLT_MAX ? FLT_MAX : value < -FLT_MAX ? -FLT_MAX : value);
  uint32_t bits = std::bit_cast<uint32_t>(f);
  const uint32_t sign = bits & 0x80000000u;
  bits ^= sign;
  uint32_t out;
  if (bits >= (127u + 16) << 23) {  // 65536 and beyond, infinities and NaN
    out = bits > 0x7F800000u ? 0x7E00u : 0x7C00u;
  } else if (bits < 113u << 23) {  // below the smallest normal binary16: let float addition round
    const float magic = std::bit_cast<float>(((127u - 15) + (23 - 10) + 1) << 23);
    out = std::bit_cast<uint32_t>(std::bit_cast<float>(bits) + magic) - std::bit_cast<uint32_t>(magic);
  } else {
    const uint32_t odd = (bits >> 13) & 1;
    bits += ((15u - 127u) << 23) + 0xFFF + odd;  // a carry into the exponent rounds up to infinity
    out = bits >> 13;
  }
  return static_cast<uint16_t>(out | (sign >> 16));
}

float FromHalf(uint16_t half) {
  const uint32_t shiftedExponent = 0x7C00u << 13;
  uint32_t out = (half & 0x7FFFu) << 13;
  const uint32_t exponent = shiftedExponent & out;
  out += (127u - 15) << 23;
  if (exponent == shiftedExponent) {
    out += (128u - 16) << 23;  // infinity or NaN
  } else if (exponent == 0) {  // zero or subnormal: renormalise
    out += 1u << 23;
    out = std::bit_cast<uint32_t>(std::bit_cast<float>(out) - std::bit_cast<float>(113u << 23));
  }
  return std::bit_cast<float>(out | (uint32_t(half) & 0x8000u) << 16);
}

namespace {

void HalvesToDoublesPortable(const std::byte* in, size_t n, double* out) {
  for (size_t i = 0; i < n; ++i) {
    uint16_t h;
    std::memcpy(&h, in + 2 * i, 2);
    out[i] = FromHalf(h);
  }
}

#if defined(__x86_64__)
__attribute__((target("avx,f16c"))) void HalvesToDoublesF16c(const std::byte* in, size_t n, double* out) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256 floats = _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i)));
    _mm256_storeu_pd(out + i, _mm256_cvtps_pd(_mm256_castps256_ps128(floats)));
    _mm256_storeu_pd(out + i + 4, _mm256_cvtps_pd(_mm256_extractf128_ps(floats, 1)));
  }
  HalvesToDoublesPortable(in + 2 * i, n - i, out + i);
}

// The AVX check includes the operating system's saving of the wide registers;
// F16C is read from CPUID, as clang's __builtin_cpu_supports does not know it.
bool HasF16c() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  return __builtin_cpu_supports("avx") && __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_F16C);
}
#endif

}  // namespace

void HalvesToDoubles(const std::byte* in, size_t n, double* out) {
#if defined(__x86_64__)
  static const bool hasF16c = HasF16c();
  if (hasF16c) return HalvesToDoublesF16c(in, n, out);
#endif
  HalvesToDoublesPortable(in, n, out);
}
