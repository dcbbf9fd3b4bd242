#include "platform/memory/large_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

TEST(LargeBlock, SmallAndLargeBlocksHoldWhatIsWritten) {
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
