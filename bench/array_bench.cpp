// The microphone-array kernels: ARRAY's accumulation of the cross-spectral
// matrix (64 microphones, blocks of 1024 samples: 64 transforms and the
// 64 x 64 x 512 average per block) and BEAM's map (64 microphones onto
// 21 x 21 points: a delay-and-sum signal of 1024 samples, windowed and
// transformed, per point). Beside each, when /usr/bin/python3 has NumPy,
// the same computation there (counter numpy_ratio, our time over NumPy's).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "bench/peer_output.h"
#include "dsp/array/array_analyser.h"
#include "dsp/array/beamformer.h"

namespace {

constexpr int kSide = 8, kMicrophones = kSide * kSide, kSpec = 1024;
constexpr int kPoints = 21, kLength = 2048;

// Channel blocks of a deterministic noise, the columns the kernels read.
struct SBlocks {
  std::vector<double> m_data;
  std::vector<const double*> m_channels;
  explicit SBlocks(int length) : m_data(static_cast<size_t>(kMicrophones * length)) {
    uint32_t state = 12345;
    for (double& x : m_data) {
      state = state * 1664525u + 1013904223u;
      x = static_cast<double>(state) / 4294967296.0 - 0.5;
    }
    for (int m = 0; m < kMicrophones; ++m) m_channels.push_back(&m_data[static_cast<size_t>(m * length)]);
  }
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// NumPy's seconds per block (or map), or 0 when it cannot run.
double NumpySeconds(const std::string& body) {
  const std::string script = "import time, numpy as np\nrng = np.random.default_rng(1)\n" + body;
  return ReadPeerNumber("/usr/bin/python3 - 2>/dev/null <<'ZEQ_ARRAY'\n" + script + "ZEQ_ARRAY\n").value_or(0);
}

void BM_CrossSpectralAccumulation(benchmark::State& state) {
  CArrayAnalyser analyser(kSide, kSide, 1, 1, 1, 1, kSpec);
  const SBlocks blocks(kSpec);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) analyser.AddBlock(blocks.m_channels.data());
  const double ours = SecondsSince(start) / static_cast<double>(state.iterations());
  benchmark::DoNotOptimize(analyser.CrossSpectrum(1, 2, 3));
  // The same average over 40 blocks in NumPy: rfft of all channels, then
  // S[i, j, b] = ((K - 1) S + X_j conj(X_i) / N^2) / K.
  const double numpy = NumpySeconds(R"(M, N, K = 64, 1024, 40
blocks = rng.standard_normal((K, M, N))
S = np.zeros((M, M, N // 2), complex)
t = time.perf_counter()
for k in range(1, K + 1):
    X = np.fft.rfft(blocks[k - 1], axis=1)[:, :N // 2]
    S *= (k - 1) / k
    S += np.conj(X)[:, None, :] * X[None, :, :] / (N * N * k)
print((time.perf_counter() - t) / K)
)");
  if (numpy > 0.0) {
    state.counters["numpy_seconds"] = numpy;
    state.counters["numpy_ratio"] = ours / numpy;
  }
}
BENCHMARK(BM_CrossSpectralAccumulation)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BeamMap(benchmark::State& state) {
  CBeamformer beamformer(kSide, kSide, kPoints, kPoints, kSpec);
  beamformer.SetGeometry(0.05, 0.05, 0.02, 0.02, 0.5, 340.0, 48000.0, true);
  const SBlocks blocks(kLength);
  std::vector<double> re(kPoints * kPoints), im(kPoints * kPoints);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) beamformer.Map(blocks.m_channels.data(), kLength, 64.0, 100, re.data(), im.data());
  const double ours = SecondsSince(start) / static_cast<double>(state.iterations());
  benchmark::DoNotOptimize(re[7]);
  // The same map in NumPy: per point the shifted, interpolated and
  // weighted channels summed, windowed, transformed, one bin kept.
  const double numpy = NumpySeconds(R"(M, N, L, P, SR, C, Z = 64, 1024, 2048, 21, 48000.0, 340.0, 0.5
s = rng.standard_normal((M, L))
g = (np.arange(8) - 3.5) * 0.05
mx, my = np.meshgrid(g, g)
mx, my = mx.ravel(), my.ravel()
o = (np.arange(P) - (P - 1) / 2) * 0.02
w = np.exp(-0.5 * (mx / 0.1) ** 2) * np.exp(-0.5 * (my / 0.1) ** 2)
window = 2 * np.sin(np.pi * np.arange(N) / N)
n = np.arange(N)
rows = np.arange(M)[:, None]
t = time.perf_counter()
out = np.zeros((P, P), complex)
for q in range(P):
    for p in range(P):
        r = np.sqrt((o[p] - mx) ** 2 + (o[q] - my) ** 2 + Z * Z)
        d = (r - Z) / C * SR + 64
        whole = np.floor(d)
        i = whole.astype(int)[:, None] + n[None, :]
        ok = (i >= 0) & (i + 1 < L)
        i = np.clip(i, 0, L - 2)
        f = (d - whole)[:, None]
        v = np.where(ok, s[rows, i] + f * (s[rows, i + 1] - s[rows, i]), 0.0)
        b = (r / M * w) @ v
        out[p, q] = np.fft.rfft(b * window)[100]
print(time.perf_counter() - t)
)");
  if (numpy > 0.0) {
    state.counters["numpy_seconds"] = numpy;
    state.counters["numpy_ratio"] = ours / numpy;
  }
}
BENCHMARK(BM_BeamMap)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
