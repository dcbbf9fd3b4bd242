/*
 * Allocates blocks on both sides of the size where huge pages begin, writes and frees them, then
 * has allocations refused by a countdown in globals, which must be reset before the test ends.
 */
#include "platform/memory/large_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/memory/allocation_count.h"

TEST(LargeBlock, SmallAndLargeBlocksHoldWhatIsWritten) {
  // Zero bytes still give a block, as malloc is then asked for one; 9 MiB passes the 8 MiB limit
  // and is rounded up to 10 MiB.
  for (const size_t bytes : {size_t{0}, size_t{24}, size_t{9} << 20}) {
    auto* block = static_cast<unsigned char*>(platform::AllocateLargeBlock(bytes));
    ASSERT_NE(block, nullptr);
    if (bytes >= (size_t{8} << 20)) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (size_t{2} << 20), 0u);
    }
    std::memset(block, 0x5A, bytes);
    if (bytes > 0) {
      EXPECT_EQ(block[bytes - 1], 0x5A);
    }
    platform::FreeLargeBlock(block);
  }
}

// The countdown a test sets to refuse the thread's allocations in turn
// reaches large blocks too, once or, lasting, from the refused one on.
TEST(LargeBlock, TheThreadsCountdownRefusesThem) {
  for (const bool bLasting : {false, true}) {
    SCOPED_TRACE(bLasting);
    g_bRefusalLasts = bLasting;
    // With 1, the first block passes and the 9 MiB one is refused.
    g_nAllocationsBeforeRefusal = 1;
    void* first = platform::AllocateLargeBlock(64);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(platform::AllocateLargeBlock(size_t{9} << 20), nullptr);
    void* after = platform::AllocateLargeBlock(64);
    EXPECT_EQ(after == nullptr, bLasting);
    g_nAllocationsBeforeRefusal = -1;
    g_bRefusalLasts = false;
    platform::FreeLargeBlock(first);
    platform::FreeLargeBlock(after);
  }
}
