#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/hour_of_audio.h"
#include "spu/spu_test_support.h"
#include "spu/wave_test_support.h"

// The hour of audio as a mono WAVE item in memory, for circuits to read.
inline std::unique_ptr<CShellWave> HourAsWave(const CHourOfAudio& audio) {
  const std::vector<double> x = audio.Samples();
  return MakeWave(1, CHourOfAudio::kRate, std::vector<float>(x.begin(), x.end()));
}

// Runs the circuit of section `section` in `source`, which reads the item
// "w", once per benchmark iteration and gives the best wall time of a run.
// A run of fewer than nCycles cycles (frames missing) skips with an error.
inline double BestCircuitRun(benchmark::State& state, const wchar_t* pszSource, const wchar_t* pszSection,
                             CShellWave& wave, int32_t nCycles) {
  double best = 1e30;
  for (auto _ : state) {
    CFakeSpuHost::SWorld world;
    world.Add(pszSource);
    world.items[L"w"] = {CShellWave::kTypeCode, &wave};
    int32_t nCode = 0;
    const std::wstring words[] = {pszSection, L"s", L"0"};
    auto pSpu = CShellSPU::Create(words, std::make_unique<CFakeSpuHost>(world), true, &nCode);
    if (!pSpu) {
      state.SkipWithError("the circuit did not prepare");
      break;
    }
    const auto start = std::chrono::steady_clock::now();
    pSpu->PostCommand(&world, CShellSPU::kMsgRun, 0);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (pSpu->GetRunCount(false) < nCycles) state.SkipWithError("frames are missing");
  }
  return best;
}
