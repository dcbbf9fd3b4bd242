#include "platform/memory/memory_reserve.h"

#include <atomic>
#include <cstdlib>

namespace platform {

namespace {

// Room for the statements that clean up: their words, EMSG, a log line,
// the nodes a DELETE unlinks.
constexpr size_t kReserveBytes = size_t{256} << 10;

std::atomic<void*> g_pReserve{nullptr};

}  // namespace

void HoldMemoryReserve() noexcept {
  if (g_pReserve.load(std::memory_order_relaxed)) return;
  void* block = std::malloc(kReserveBytes);
  if (!block) return;
  void* expected = nullptr;
  if (!g_pReserve.compare_exchange_strong(expected, block)) std::free(block);
}

void ReleaseMemoryReserve() noexcept { std::free(g_pReserve.exchange(nullptr)); }

bool HoldsMemoryReserve() noexcept { return g_pReserve.load() != nullptr; }

}  // namespace platform
