// Hand-over of blocks through a synchronous output port: one producer, three
// consumers, each consumer reading and releasing every block.
#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include "shell/values/sp_in.h"
#include "shell/values/sp_out.h"

namespace {

constexpr int kConsumers = 3;

void SynchronousBlocks(benchmark::State& state) {
  const int blocks = static_cast<int>(state.range(0));
  for (auto _ : state) {
    CSPOut out;
    CSPIn inputs[kConsumers];
    for (int c = 0; c < kConsumers; ++c) {
      inputs[c].SetOwnerWindow(static_cast<platform::WindowHandle>(c + 1));
      inputs[c].Connect(&out);
    }
    out.SetSynchronous(true);
    std::vector<std::thread> consumers;
    for (int c = 0; c < kConsumers; ++c)
      consumers.emplace_back([&, c] {
        double sum = 0;
        for (int k = 0; k < blocks; ++k) {
          if (const CShellData* data = inputs[c].GetData()) sum += data->GetElement(0, 0);
          inputs[c].Release();
        }
        benchmark::DoNotOptimize(sum);
      });
    for (int k = 0; k < blocks; ++k) {
      out.BeginWrite();
      out.GetValue().SetVector(256, k);
      out.EndWrite();
    }
    for (auto& consumer : consumers) consumer.join();
    out.SetSynchronous(false);
  }
  state.SetItemsProcessed(state.iterations() * blocks);
}

}  // namespace

BENCHMARK(SynchronousBlocks)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
