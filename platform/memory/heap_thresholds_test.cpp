#include "platform/memory/heap_thresholds.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/memory/glibc_heap_test_support.h"
#include "platform/memory/resident_memory_test_support.h"

namespace heap_thresholds_test {

// A statement in a loop builds its new block before the old one goes, as
// `x := EVAL Fill(1000000, 0, 1)` does: once the heap holds the two, the
// rounds after fault in no page afresh, for blocks up to the mapping
// threshold.
TEST(HeapThresholds, BlocksOfAStatementInALoopAreUsedAgainNotFaultedInAfresh) {
  if (!kGlibcHeap) GTEST_SKIP() << "the sanitizers bring their own heap";
  platform::FixHeapThresholds();
  for (const size_t mib : {4, 6, 8, 16, 24}) {
    const size_t bytes = mib << 20;
    long faults = 0;
    std::thread([&] {
      const auto build = [bytes] {
        auto* block = static_cast<char*>(std::malloc(bytes));
        std::memset(block, 1, bytes);
        return block;
      };
      char* old = build();
      for (int round = 0; round < 12; ++round) {
        if (round == 2) faults = -ThreadMinorFaults();
        char* block = build();
        std::free(old);
        old = block;
      }
      faults += ThreadMinorFaults();
      std::free(old);
    }).join();
    // Ten rounds fault in less than one block would take.
    EXPECT_LT(faults * sysconf(_SC_PAGESIZE), static_cast<long>(bytes)) << mib << " MiB";
  }
}

// A thread builds a large text, frees it, and builds it again, as a macro
// that saves a growing table now and then does: once the heap is given
// back, as the program does at rest, the thread's heap does not keep it.
TEST(HeapThresholds, ALargeTextBuiltAgainGoesBackToTheSystemOnceTheHeapIsGivenBack) {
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
    platform::GiveBackFreeHeap();
    kept = ResidentBytes() - before;
  }).join();
  EXPECT_LT(kept, static_cast<long long>(kText / 4));
}

// Blocks freed among blocks that stay (the rows of a large message, with
// the table's later rows behind them) go back too.
TEST(HeapThresholds, GivingBackTheHeapReturnsBlocksFreedAmongOthers) {
  if (!kGlibcHeap) GTEST_SKIP() << "the sanitizers bring their own heap";
  platform::FixHeapThresholds();
  constexpr int kBlocks = 32;
  long long held = 0, kept = 0;
  std::thread([&] {
    const long long before = ResidentBytes();
    CPinnedBlocks blocks(kBlocks);
    blocks.FreeBlocks();
    held = ResidentBytes() - before;
    platform::GiveBackFreeHeap();
    kept = ResidentBytes() - before;
  }).join();
  EXPECT_GT(held, static_cast<long long>(kBlocks * CPinnedBlocks::kBlock / 2));
  EXPECT_LT(kept, static_cast<long long>(kBlocks * CPinnedBlocks::kBlock / 8));
}

// Under an address-space limit glibc would give each thread a heap of its
// own while the limit leaves room for one, and where it refuses one, map
// every block of the thread apart, trying again each time: threads share
// the main heap instead. Ends 0 where a thread's block lies in the main heap.
[[noreturn]] void AllocateInAThreadUnderALimit() {
  constexpr rlim_t kRoomy = rlim_t{16} << 30;
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY || limit.rlim_max > kRoomy ? kRoomy : limit.rlim_max;
  if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
  platform::FixHeapThresholds();
  void* block = nullptr;
  // Past the thread's cache of small blocks: from its heap.
  std::thread([&] { block = std::malloc(100000); }).join();
  std::_Exit(block && block < sbrk(0) ? 0 : 1);
}

// In a fresh process, as glibc counts its heaps from the first thread that
// asks for one.
TEST(HeapThresholdsDeathTest, UnderAnAddressSpaceLimitThreadsShareTheMainHeap) {
  if (!kGlibcHeap) GTEST_SKIP() << "the sanitizers bring their own heap";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(AllocateInAThreadUnderALimit(), testing::ExitedWithCode(0), "");
}

}  // namespace heap_thresholds_test
