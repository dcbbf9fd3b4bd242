#include "platform/memory/resting_heap.h"

#include <atomic>

#include "platform/memory/heap_thresholds.h"

namespace platform {

namespace {

using RestClock = std::chrono::steady_clock;

std::atomic<bool> g_bWorkSinceTrim{true};
// The time of the last trim, as ticks of the steady clock.
std::atomic<RestClock::rep> g_lastTrim{(RestClock::time_point::min() + kHeapRestInterval).time_since_epoch().count()};

}  // namespace

RestClock::time_point RestHeap() noexcept {
  if (!g_bWorkSinceTrim.load(std::memory_order_relaxed)) return RestClock::time_point::max();
  const RestClock::time_point now = RestClock::now();
  RestClock::rep last = g_lastTrim.load(std::memory_order_relaxed);
  const RestClock::time_point due = RestClock::time_point(RestClock::duration(last)) + kHeapRestInterval;
  if (now < due) return due;
  // One resting thread trims; the others wait for the next turn.
  if (!g_lastTrim.compare_exchange_strong(last, now.time_since_epoch().count())) return now + kHeapRestInterval;
  // Cleared before the trim: work that ends while it runs is owed another.
  g_bWorkSinceTrim.store(false);
  GiveBackFreeHeap();
  return RestClock::time_point::max();
}

void NoteHeapWork() noexcept {
  if (!g_bWorkSinceTrim.load(std::memory_order_relaxed)) g_bWorkSinceTrim.store(true, std::memory_order_relaxed);
}

}  // namespace platform
