/*
 * Applies elementary functions to whole arrays, choosing on each call between AVX-512 code, AVX2
 * code and a scalar loop. The choice combines what the CPU supports with a process-wide limit that
 * can be lowered at run time. Macros stamp out one kernel per function and instruction set, which
 * takes full groups of lanes and finishes the tail in scalar code, and then the public functions
 * that pick a kernel. Square root, floor and rounding use AVX2 at most.
 */
#include "dsp/numeric/vector_math.h"

#include <immintrin.h>

#include <atomic>
#include <cmath>

#include "dsp/numeric/round_half_up.h"

namespace {

// The kernels' tails and the scalar loop share these wrappers, so both go through the same scalar
// function.
double Sin(double v) { return std::sin(v); }
double Cos(double v) { return std::cos(v); }
double Tan(double v) { return std::tan(v); }
double Asin(double v) { return std::asin(v); }
double Acos(double v) { return std::acos(v); }
double Atan(double v) { return std::atan(v); }
double Atan2(double y, double x) { return std::atan2(y, x); }
double Exp(double v) { return std::exp(v); }
double Log(double v) { return std::log(v); }
double Log10(double v) { return std::log10(v); }
double Sqrt(double v) { return std::sqrt(v); }
double Floor(double v) { return std::floor(v); }

// Starts at the top level, so the CPU alone decides until LimitVectorLevel lowers it. It guards no
// other data, so relaxed order is enough.
std::atomic<EVectorLevel> g_limit{EVectorLevel::kAvx512};

bool HasAvx2() {
  // The CPU is asked once but the limit is read each time, so a new limit acts from the next
  // vector call. The comparison needs the levels to ascend with the instruction sets.
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 && g_limit.load(std::memory_order_relaxed) >= EVectorLevel::kAvx2;
}

bool HasAvx512() {
  static const bool avx512 = __builtin_cpu_supports("avx512f");
  return avx512 && g_limit.load(std::memory_order_relaxed) >= EVectorLevel::kAvx512;
}

}  // namespace

// Functions marked so are compiled for AVX2 or AVX-512 and run only where
// HasAvx2() or HasAvx512() holds.
#define ZEQ_AVX2 __attribute__((target("avx2")))
#define ZEQ_AVX512 __attribute__((target("avx512f")))

// The four-lane AVX2 entry points of the C library's vector math (libmvec).
extern "C" {
// With C linkage the linker checks no types, so these hand-written signatures must match the
// library: one register for v in the name, two for vv.
ZEQ_AVX2 __m256d _ZGVdN4v_sin(__m256d);
ZEQ_AVX2 __m256d _ZGVdN4v_cos(__m256d);
ZEQ_AVX2 __m256d _ZGVdN4v_tan(__m256d);
ZEQ_AVX2 __m256d _ZGVdN4v_asin(__m256d);
ZEQ_AVX2 __m256d _ZGVdN4v_acos(__m256d);
ZEQ_AVX2 __m256d _ZGVdN4v_atan(__m256d);
ZEQ_AVX2 __m256d _ZGVdN4vv_atan2(__m256d, __m256d);
ZEQ_AVX2 __m256d _ZGVdN4v_exp(__m256d);
ZEQ_AVX2 __m256d _ZGVdN4v_log(__m256d);
ZEQ_AVX2 __m256d _ZGVdN4v_log10(__m256d);
}

namespace {

// These helpers carry the target too, because the AVX2 intrinsics compile only in a function built
// for it.
ZEQ_AVX2 __m256d SqrtLanes(__m256d v) { return _mm256_sqrt_pd(v); }
ZEQ_AVX2 __m256d FloorLanes(__m256d v) { return _mm256_floor_pd(v); }
ZEQ_AVX2 __m256d RoundHalfUpLanes(__m256d v) {
  const __m256d lower = _mm256_floor_pd(v);
  // The comparison gives all ones or all zeros per lane, and masking 1.0 with it adds 1 or 0. For
  // 2.5 the floor is 2 and the rest 0.5, giving 3; for -1.4 they are -2 and 0.6, giving -1. NaN
  // compares false and stays NaN.
  const __m256d up = _mm256_cmp_pd(_mm256_sub_pd(v, lower), _mm256_set1_pd(0.5), _CMP_GE_OQ);
  return _mm256_add_pd(lower, _mm256_and_pd(up, _mm256_set1_pd(1.0)));
}

// Four lanes at a time, the tail through the scalar function.
#define ZEQ_AVX2_MAP(name, lanes, scalar)                                                   \
  ZEQ_AVX2 void name(const double* x, double* y, int n) {                                  \
    int i = 0;                                                                             \
    for (; i + 4 <= n; i += 4) _mm256_storeu_pd(y + i, lanes(_mm256_loadu_pd(x + i)));     \
    for (; i < n; ++i) y[i] = scalar(x[i]);                                                \
  }

// With n = 10, elements 0 to 7 go through the lanes and 8 and 9 through the scalar function. The
// library's lanes can differ from the scalar result in the last bits, so a value may depend on its
// place in the array and on the level. Each group is read before it is written, so y may be x
// itself.
ZEQ_AVX2_MAP(SinAvx2, _ZGVdN4v_sin, Sin)
ZEQ_AVX2_MAP(CosAvx2, _ZGVdN4v_cos, Cos)
ZEQ_AVX2_MAP(TanAvx2, _ZGVdN4v_tan, Tan)
ZEQ_AVX2_MAP(AsinAvx2, _ZGVdN4v_asin, Asin)
ZEQ_AVX2_MAP(AcosAvx2, _ZGVdN4v_acos, Acos)
ZEQ_AVX2_MAP(AtanAvx2, _ZGVdN4v_atan, Atan)
ZEQ_AVX2_MAP(ExpAvx2, _ZGVdN4v_exp, Exp)
ZEQ_AVX2_MAP(LogAvx2, _ZGVdN4v_log, Log)
ZEQ_AVX2_MAP(Log10Avx2, _ZGVdN4v_log10, Log10)
ZEQ_AVX2_MAP(SqrtAvx2, SqrtLanes, Sqrt)
ZEQ_AVX2_MAP(FloorAvx2, FloorLanes, Floor)
ZEQ_AVX2_MAP(RoundHalfUpAvx2, RoundHalfUpLanes, RoundHalfUp)
#undef ZEQ_AVX2_MAP

ZEQ_AVX2 void Atan2Avx2(const double* y, const double* x, double* out, int n) {
  // Two inputs do not fit the map macro. The order is y before x, as in std::atan2.
  int i = 0;
  for (; i + 4 <= n; i += 4) _mm256_storeu_pd(out + i, _ZGVdN4vv_atan2(_mm256_loadu_pd(y + i), _mm256_loadu_pd(x + i)));
  for (; i < n; ++i) out[i] = Atan2(y[i], x[i]);
}

}  // namespace

// The same for AVX-512, eight lanes at a time.

extern "C" {
ZEQ_AVX512 __m512d _ZGVeN8v_sin(__m512d);
ZEQ_AVX512 __m512d _ZGVeN8v_cos(__m512d);
ZEQ_AVX512 __m512d _ZGVeN8v_tan(__m512d);
ZEQ_AVX512 __m512d _ZGVeN8v_asin(__m512d);
ZEQ_AVX512 __m512d _ZGVeN8v_acos(__m512d);
ZEQ_AVX512 __m512d _ZGVeN8v_atan(__m512d);
ZEQ_AVX512 __m512d _ZGVeN8vv_atan2(__m512d, __m512d);
ZEQ_AVX512 __m512d _ZGVeN8v_exp(__m512d);
ZEQ_AVX512 __m512d _ZGVeN8v_log(__m512d);
ZEQ_AVX512 __m512d _ZGVeN8v_log10(__m512d);
}

namespace {

// Unaligned loads and stores, so that callers may pass any double array; fewer than eight elements
// go entirely through the scalar function.
#define ZEQ_AVX512_MAP(name, lanes, scalar)                                                 \
  ZEQ_AVX512 void name(const double* x, double* y, int n) {                                \
    int i = 0;                                                                             \
    for (; i + 8 <= n; i += 8) _mm512_storeu_pd(y + i, lanes(_mm512_loadu_pd(x + i)));     \
    for (; i < n; ++i) y[i] = scalar(x[i]);                                                \
  }

ZEQ_AVX512_MAP(SinAvx512, _ZGVeN8v_sin, Sin)
ZEQ_AVX512_MAP(CosAvx512, _ZGVeN8v_cos, Cos)
ZEQ_AVX512_MAP(TanAvx512, _ZGVeN8v_tan, Tan)
ZEQ_AVX512_MAP(AsinAvx512, _ZGVeN8v_asin, Asin)
ZEQ_AVX512_MAP(AcosAvx512, _ZGVeN8v_acos, Acos)
ZEQ_AVX512_MAP(AtanAvx512, _ZGVeN8v_atan, Atan)
ZEQ_AVX512_MAP(ExpAvx512, _ZGVeN8v_exp, Exp)
ZEQ_AVX512_MAP(LogAvx512, _ZGVeN8v_log, Log)
ZEQ_AVX512_MAP(Log10Avx512, _ZGVeN8v_log10, Log10)
#undef ZEQ_AVX512_MAP

ZEQ_AVX512 void Atan2Avx512(const double* y, const double* x, double* out, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) _mm512_storeu_pd(out + i, _ZGVeN8vv_atan2(_mm512_loadu_pd(y + i), _mm512_loadu_pd(x + i)));
  for (; i < n; ++i) out[i] = Atan2(y[i], x[i]);
}

}  // namespace


namespace {

// Must stay free of the target attributes, as it is what runs on a CPU without AVX2.
void MapScalar(const double* x, double* y, int n, double (*scalar)(double)) {
  for (int i = 0; i < n; ++i) y[i] = scalar(x[i]);
}

}  // namespace

// A level above what the CPU offers changes nothing, because the CPU test must hold as well. A
// call that has already chosen its kernel finishes with it.
void LimitVectorLevel(EVectorLevel level) { g_limit.store(level, std::memory_order_relaxed); }

#define ZEQ_VECTOR_FUNCTION(name, avx2, scalar) \
  void name(const double* x, double* y, int n) { HasAvx2() ? avx2(x, y, n) : MapScalar(x, y, n, scalar); }
// AVX-512 has to be tested first: the AVX2 test does not exclude the higher level and would
// otherwise take the call.
#define ZEQ_VECTOR_LIBM_FUNCTION(name, avx512, avx2, scalar)                     \
  void name(const double* x, double* y, int n) {                                 \
    if (HasAvx512()) return avx512(x, y, n);                                     \
    HasAvx2() ? avx2(x, y, n) : MapScalar(x, y, n, scalar);                      \
  }

ZEQ_VECTOR_LIBM_FUNCTION(VectorSin, SinAvx512, SinAvx2, Sin)
ZEQ_VECTOR_LIBM_FUNCTION(VectorCos, CosAvx512, CosAvx2, Cos)
ZEQ_VECTOR_LIBM_FUNCTION(VectorTan, TanAvx512, TanAvx2, Tan)
ZEQ_VECTOR_LIBM_FUNCTION(VectorAsin, AsinAvx512, AsinAvx2, Asin)
ZEQ_VECTOR_LIBM_FUNCTION(VectorAcos, AcosAvx512, AcosAvx2, Acos)
ZEQ_VECTOR_LIBM_FUNCTION(VectorAtan, AtanAvx512, AtanAvx2, Atan)
ZEQ_VECTOR_LIBM_FUNCTION(VectorExp, ExpAvx512, ExpAvx2, Exp)
ZEQ_VECTOR_LIBM_FUNCTION(VectorLog, LogAvx512, LogAvx2, Log)
ZEQ_VECTOR_LIBM_FUNCTION(VectorLog10, Log10Avx512, Log10Avx2, Log10)
void VectorAtan2(const double* y, const double* x, double* out, int n) {
  // Written out for its two inputs, with the same order of preference as the macro above.
  if (HasAvx512()) return Atan2Avx512(y, x, out, n);
  if (HasAvx2()) return Atan2Avx2(y, x, out, n);
  for (int i = 0; i < n; ++i) out[i] = Atan2(y[i], x[i]);
}
ZEQ_VECTOR_FUNCTION(VectorSqrt, SqrtAvx2, Sqrt)
ZEQ_VECTOR_FUNCTION(VectorFloor, FloorAvx2, Floor)
ZEQ_VECTOR_FUNCTION(VectorRoundHalfUp, RoundHalfUpAvx2, RoundHalfUp)
