#include "platform/memory/heap_thresholds.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/memory/resident_memory_test_support.h"

namespace {

// The sanitizers bring their own heap, which mallopt does not set.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kGlibcHeap = false;
#elif defined(__has_feature)
constexpr bool kGlibcHeap = !__has_feature(address_sanitizer) && !__has_feature(thread_sanitizer);
#else
constexpr bool kGlibcHeap = true;
#endif

// A thread builds a large text, frees it, and builds it again, as a macro
// that saves a growing table now and then does: once freed, each goes back
// to the system; the thread's heap does not keep the second.
TEST(HeapThresholds, ALargeBlockBuiltAgainGoesBackToTheSystemOnceFreed) {
  if (!kGlibcHeap) GTEST_SKIP() << "the sanitizers bring their own heap";
  platform::FixHeapThresholds();
  constexpr size_t kText = size_t{16} << 20;
  long long kept = 0;
  std::thread([&] {
    const long long before = ResidentBytes();
    for (int round = 0; round < 2; ++round) {
      const std::string text(kText, 'x');
      EXPECT_EQ(text.back(), 'x');
    }
    kept = ResidentBytes() - before;
  }).join();
  EXPECT_LT(kept, static_cast<long long>(kText / 4));
}

}  // namespace
