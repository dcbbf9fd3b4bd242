#include "platform/memory/resting_heap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/memory/glibc_heap_test_support.h"
#include "platform/memory/heap_thresholds.h"
#include "platform/memory/resident_memory_test_support.h"
#include "platform/messages/thread_messages.h"

namespace resting_heap_test {

using Clock = std::chrono::steady_clock;

// A thread frees the blocks its work built among blocks it keeps, then
// waits for messages, as a macro in MSG LOOP or an idle shell does: within
// the rest interval the program holds them no more.
TEST(RestingHeap, AThreadWaitingForMessagesGivesBackWhatItsWorkLeftFree) {
  if (!kGlibcHeap) GTEST_SKIP() << "the sanitizers bring their own heap";
  platform::FixHeapThresholds();
  constexpr int kBlocks = 32;
  constexpr long long kBuilt = kBlocks * static_cast<long long>(CPinnedBlocks::kBlock);
  const platform::ThreadId queue = platform::CreateMessageQueue();
  std::atomic<bool> bFreed{false};
  const long long before = ResidentBytes();
  std::thread resting([&] {
    platform::BindMessageQueue(queue);
    CPinnedBlocks blocks(kBlocks);
    blocks.FreeBlocks();
    bFreed = true;
    platform::ThreadMessage msg;
    while (platform::GetMessage(msg)) {
    }
    platform::ReleaseMessageQueue();
  });
  while (!bFreed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const long long held = ResidentBytes() - before;
  const auto deadline = Clock::now() + platform::kHeapRestInterval + std::chrono::seconds(10);
  while (ResidentBytes() - before > kBuilt / 8 && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const long long kept = ResidentBytes() - before;
  platform::PostThreadMessage(queue, platform::WM_QUIT, 0, 0);
  resting.join();
  EXPECT_GT(held, kBuilt / 2);
  EXPECT_LT(kept, kBuilt / 8);
}

// Giving back costs a walk over the heap and pages faulted in again: a
// thread that rests often (a message every millisecond) does it at most
// once in the interval.
TEST(RestingHeap, RestsAfterATrimPutTheNextOffForTheInterval) {
  platform::NoteHeapWork();
  platform::RestHeap();
  platform::NoteHeapWork();
  const Clock::time_point now = Clock::now();
  const Clock::time_point due = platform::RestHeap();
  EXPECT_GT(due, now);
  EXPECT_LE(due, now + platform::kHeapRestInterval);
}

}  // namespace resting_heap_test
