/*
 * Draws pseudo-random numbers from one atomic state that threads advance without a lock, each call
 * taking its own step; seeding replaces that state for all threads.
 */
#include "shell/values/uniform_random.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <ctime>

namespace {

std::atomic<uint32_t> g_nState{0};

uint32_t NextState(uint32_t s) { return (25173u * s + 13849u) % 65536u; }

uint32_t Step() {
  uint32_t nOld = g_nState.load();
  while (!g_nState.compare_exchange_weak(nOld, NextState(nOld))) {
  }
  return NextState(nOld);
}

}  // namespace

double NextUniformRandom() { return Step() / 65536.0; }

double NextSignedRandom() { return 2 * (Step() / 65536.0 - 0.5); }

double SeedUniformRandom(double x) {
  uint32_t nSeed;
  if (x == 0) {
    nSeed = static_cast<uint32_t>(std::time(nullptr));
  } else {
    double dWhole;
    const double dFraction = std::modf(std::fabs(x), &dWhole);
    // 2.25 seeds with 0.25 * 65536 = 16384; a NaN has no finite fraction and seeds with 0.
    nSeed = std::isfinite(dFraction) ? static_cast<uint32_t>(dFraction * 65536) : 0;
  }
  const uint32_t s = NextState(nSeed % 65536u);
  g_nState.store(s);
  return s / 65536.0;
}
