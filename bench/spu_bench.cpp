// The SPU engine's own cost per cycle: a chain of three trivial atoms run in
// the calling thread, and a master with one reader in evaluation threads of
// their own (two hand-overs between threads per cycle).

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "spu/spu_test_support.h"
#include "spu/test_atoms_test_support.h"

namespace {

constexpr int kChainCycles = 1000000;

std::unique_ptr<CShellSPU> NewSpu(CFakeSpuHost::SWorld& world, std::vector<std::wstring> words, bool bNoThread) {
  int32_t nCode = 0;
  auto pSpu = CShellSPU::Create(words, std::make_unique<CFakeSpuHost>(world), bNoThread, &nCode);
  if (pSpu) world.spus[words[1]] = pSpu.get();
  return pSpu;
}

void BM_ChainOfThreeAtoms(benchmark::State& state) {
  RegisterTestAtoms();
  CFakeSpuHost::SWorld world;
  world.Add(L"[SPU CHAIN A OUT Y]\nc=TESTCOUNT\nc\np=TESTPASS\np c.Y\nq=TESTPASS\nq p.Y\nY=q.Y");
  auto pSpu = NewSpu(world, {L"CHAIN", L"s", L"0"}, true);
  for (auto _ : state) pSpu->PostCommand(&world, CShellSPU::kMsgRun, kChainCycles);
  // Seconds per atom and cycle (of CPU time: the run stays in this thread).
  state.counters["per_atom_cycle"] = benchmark::Counter(3.0 * kChainCycles * static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChainOfThreeAtoms)->Unit(benchmark::kMillisecond);

void BM_MasterWithThreadedReader(benchmark::State& state) {
  RegisterTestAtoms();
  CFakeSpuHost::SWorld world;
  world.Add(L"[SPU SOURCE A OUT Y]\nc=TESTCOUNT\nc\nY=c.Y");
  world.Add(L"[SPU SINK A]\np=TESTPASS\np $A");
  auto pMaster = NewSpu(world, {L"SOURCE", L"m", L"0"}, false);
  auto pReader = NewSpu(world, {L"SINK", L"r", L"m.Y"}, false);
  const int nCycles = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const size_t nNotices = world.Notices().size();
    pMaster->PostCommand(&world, CShellSPU::kMsgRun, static_cast<uintptr_t>(nCycles));
    while (world.Notices().size() == nNotices) std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  // Seconds per cycle, of real time.
  state.counters["per_cycle"] = benchmark::Counter(nCycles * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  pReader.reset();
  pMaster.reset();
}
BENCHMARK(BM_MasterWithThreadedReader)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
