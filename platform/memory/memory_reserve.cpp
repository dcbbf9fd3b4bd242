#include "platform/memory/memory_reserve.h"

#include <atomic>
#include <cstdlib>

namespace platform {

namespace {

// Room for the statements that clean up: their words, EMSG, a log line,
// the nodes a DELETE unlinks.
constexpr size_t kReserveBytes = size_t{256} << 10;
// Room for a line and its way to the log.
constexpr size_t kLineReserveBytes = size_t{16} << 10;

std::atomic<void*> g_pReserve{nullptr};
std::atomic<void*> g_pLineReserve{nullptr};

void Hold(std::atomic<void*>& reserve, size_t nBytes) noexcept {
  if (reserve.load(std::memory_order_relaxed)) return;
  void* block = std::malloc(nBytes);
  if (!block) return;
  void* expected = nullptr;
  if (!reserve.compare_exchange_strong(expected, block)) std::free(block);
}

}  // namespace

void HoldMemoryReserve() noexcept { Hold(g_pReserve, kReserveBytes); }

void ReleaseMemoryReserve() noexcept { std::free(g_pReserve.exchange(nullptr)); }

bool HoldsMemoryReserve() noexcept { return g_pReserve.load() != nullptr; }

void CLineReserve::Hold() noexcept { platform::Hold(g_pLineReserve, kLineReserveBytes); }

CLineReserve::CLineReserve() noexcept { std::free(g_pLineReserve.exchange(nullptr)); }

CLineReserve::~CLineReserve() { Hold(); }

}  // namespace platform
