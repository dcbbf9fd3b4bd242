// Hand-over of blocks through a synchronous output port (one producer, three
// consumers, each consumer reading and releasing every block), and the read
// and write of a 1024-element block through an asynchronous port, with the
// heap allocations each cycle makes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "shell/values/sp_in.h"
#include "shell/values/sp_out.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

// Kept out of line: inlined into its callers, the pairing of malloc with
// free is beyond the compiler's view and it warns of a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kConsumers = 3;
constexpr int kBlock = 1024;

// Per iteration: the producer writes a block under the lock, the consumer
// reads it (a shared reference) and sums it.
void AsynchronousBlock(benchmark::State& state) {
  CSPOut out;
  CSPIn in;
  in.Connect(&out);
  std::vector<double> samples(kBlock, 1.0);
  long before = 0;
  int cycle = 0;
  for (auto _ : state) {
    if (++cycle == 3) before = g_allocations.load();  // after the warm-up
    out.Lock();
    out.GetValue().SetVectorFrom(kBlock, samples.data());
    out.Unlock(false);
    const double* data = in.GetData()->GetColumnData(0);
    double sum = 0;
    for (int i = 0; i < kBlock; ++i) sum += data[i];
    benchmark::DoNotOptimize(sum);
  }
  state.counters["allocations"] = static_cast<double>(g_allocations.load() - before);
  state.SetItemsProcessed(state.iterations());
}

// A read alone: a reference taken under the port's lock.
void AsynchronousRead(benchmark::State& state) {
  CSPOut out;
  CSPIn in;
  in.Connect(&out);
  out.GetValue().SetVector(kBlock, 1.0);
  in.GetData();
  long before = g_allocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(in.GetData()->GetColumnData(0));
  state.counters["allocations"] = static_cast<double>(g_allocations.load() - before);
}

// Owns the inputs, as only owned inputs take part in synchronous mode.
class SilentOwner final : public IPortListener {
 public:
  void OnPortChanged(CSPIn&, PortChange) override {}
  void OnPortDisconnected(CSPIn&) override {}
};

void SynchronousBlocks(benchmark::State& state) {
  SilentOwner owner;
  const int blocks = static_cast<int>(state.range(0));
  for (auto _ : state) {
    CSPOut out;
    CSPIn inputs[kConsumers];
    for (int c = 0; c < kConsumers; ++c) {
      inputs[c].SetOwner(&owner);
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

BENCHMARK(AsynchronousBlock);
BENCHMARK(AsynchronousRead);
BENCHMARK(SynchronousBlocks)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
