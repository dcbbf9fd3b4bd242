// This test program counts heap allocations and their live bytes, and
// refuses one where a test asks it to.
#include "platform/memory/counting_new.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/memory/large_block.h"

namespace {

int64_t CountedLiveBytes() { return g_nLiveBytes.load(); }

// Each way of taking memory adds at least what it asked for to the live
// bytes and gives exactly that back when freed, from any thread.
TEST(CountingNew, LiveBytesFollowEveryWayOfTakingMemory) {
  struct SWay {
    const char* name;
    bool bThroughMalloc;  // counted only where malloc is replaced
    void* (*take)(size_t);
    void (*give)(void*);
  };
  const SWay ways[] = {
      {"new", false, [](size_t n) -> void* { return new char[n]; }, [](void* p) { delete[] static_cast<char*>(p); }},
      {"malloc", true, [](size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); }},
      {"calloc", true, [](size_t n) { return std::calloc(n, 1); }, [](void* p) { std::free(p); }},
      {"realloc", true, [](size_t n) { return std::realloc(std::malloc(8), n); }, [](void* p) { std::free(p); }},
      {"aligned_alloc", true, [](size_t n) { return std::aligned_alloc(64, n); }, [](void* p) { std::free(p); }},
      {"large block", true, [](size_t n) { return platform::AllocateLargeBlock(n); }, platform::FreeLargeBlock},
  };
  // A thread's first start leaves glibc's cache of thread stacks behind.
  std::thread([] {}).join();
  for (const SWay& way : ways) {
    if (way.bThroughMalloc && !counting_new::kReplacesMalloc) continue;
    for (const size_t n : {size_t{100}, size_t{9} << 20}) {
      SCOPED_TRACE(std::string(way.name) + " " + std::to_string(n));
      const int64_t nBefore = CountedLiveBytes();
      void* p = way.take(n);
      ASSERT_NE(p, nullptr);
      EXPECT_GE(CountedLiveBytes() - nBefore, static_cast<int64_t>(n));
      std::thread([&] { way.give(p); }).join();
      EXPECT_EQ(CountedLiveBytes(), nBefore);
    }
  }
}

// The countdown refuses malloc as it refuses operator new: null, the block
// a refused realloc had still whole, and nothing counted.
TEST(CountingNew, TheCountdownReachesMalloc) {
  if (!counting_new::kReplacesMalloc) GTEST_SKIP() << "the sanitizers own malloc";
  auto* block = static_cast<char*>(std::malloc(16));
  block[15] = 'z';
  const int64_t nBefore = CountedLiveBytes();
  for (auto* take : {+[](char*) { return std::malloc(32); }, +[](char*) { return std::calloc(4, 8); },
                     +[](char* p) { return std::realloc(p, 4096); }}) {
    g_nAllocationsBeforeRefusal = 0;
    EXPECT_EQ(take(block), nullptr);
    EXPECT_EQ(g_nAllocationsBeforeRefusal, -1);
    EXPECT_EQ(CountedLiveBytes(), nBefore);
  }
  EXPECT_EQ(block[15], 'z');
  std::free(block);
}

}  // namespace
