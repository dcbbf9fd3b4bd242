/*
 * Writes values of mixed widths, compares the exact bytes, and reads them back with the same
 * widths. Refused calls are mixed in to show that they leave the state as it was.
 */
#include "shell/language/bit_buffer.h"

#include <gtest/gtest.h>

namespace {

TEST(BitBuffer, ValuesGoLeastSignificantBitFirstAndSpillIntoTheNextByte) {
  CBitBuffer buffer(3);
  const std::pair<uint32_t, int> values[] = {{0x5, 3}, {0x1D, 5}, {0x3, 2}, {0xAB, 8}, {0x1, 1}, {0x1F, 5}};
  // Bit 8 lies above every width used, so masking must remove it. The widths add up to 24 bits,
  // exactly the three bytes.
  for (auto [value, bits] : values) ASSERT_TRUE(buffer.Write(value | 0x100, bits)) << value;  // extra bits dropped
  EXPECT_EQ(buffer.GetUsedSize(), 3u);
  EXPECT_EQ(buffer.GetBitsToBoundary(), 0);
  EXPECT_FALSE(buffer.Write(0, 1));
  const std::string bytes = buffer.TakeUsedBytes();
  // 101 | 11101 -> ED; 11 | 101011 (low 6 of AB) -> AF; 10 (high 2 of AB) | 1 | 11111 -> FE
  EXPECT_EQ(bytes, "\xED\xAF\xFE");

  CBitBuffer reader(bytes);
  for (auto [value, bits] : values) {
    uint32_t read = 0;
    ASSERT_TRUE(reader.Read(bits, read));
    EXPECT_EQ(read, value);
  }
  uint32_t beyond = 7;
  EXPECT_FALSE(reader.Read(1, beyond));
  EXPECT_EQ(beyond, 7u);
}

TEST(BitBuffer, RefusesBadWidthsAndAccessBeyondTheEnd) {
  CBitBuffer buffer(1);
  EXPECT_FALSE(buffer.Write(1, 0));
  EXPECT_FALSE(buffer.Write(1, 9));
  ASSERT_TRUE(buffer.Write(1, 5));
  EXPECT_EQ(buffer.GetBitsToBoundary(), 3);
  EXPECT_FALSE(buffer.Write(0xF, 4));  // would spill past the only byte
  // Fits only because the refused write moved nothing: 1 in the low five bits and 7 << 5 give E1.
  ASSERT_TRUE(buffer.Write(0x7, 3));
  EXPECT_EQ(buffer.TakeUsedBytes(), "\xE1");

  CBitBuffer partial(2);
  partial.Write(3, 4);
  EXPECT_EQ(partial.GetUsedSize(), 1u);
  EXPECT_EQ(partial.TakeUsedBytes(), "\x03");
}

}  // namespace
