/*
 * Checks how routing entries are numbered and reset, and how a gain copy saturates, truncates and
 * steps through interleaved buffers. The gain cases write one sample in the width under test and
 * widen the result again before comparing. The stride case uses unity gain, so it tests addressing
 * alone.
 */
#include "audio/devices/channel_map.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ChannelMap, InitMakesIdentityOrUnroutedEntries) {
  CChannelMap map(3);
  ASSERT_EQ(map.GetCount(), 3);
  // Index 2 is the third entry and channel numbers start at 1, hence source 3.
  EXPECT_EQ(map[2].source, 3);
  EXPECT_EQ(map[2].target, 0);
  map.Init(2, true, 7);
  EXPECT_EQ(map[1].target, 2);
  EXPECT_EQ(map[1].flag, 7);
  map.Init(0, true, 0);
  EXPECT_EQ(map.GetCount(), 0);
  CChannelMap copy;
  copy.Copy(nullptr);
  EXPECT_EQ(copy.GetCount(), 0);
}

TEST(ChannelMap, CopyWithGainScalesAndSaturates) {
  struct Case {
    int bytes;
    int32_t in;
    float gain;
    int32_t out;
  } cases[] = {
      {2, 20000, 2.0f, 32767},       {2, -20000, 2.0f, -32768},   {2, -3, 0.5f, -1},
      {2, 1234, 1.0f, 1234},         {4, 2000000000, 2.0f, 2147483647},
      {4, -8, 0.25f, -2},            {3, 0x400000, 2.0f, 0x7FFFFF}, {3, -100, 0.5f, -50},
  };
  for (const Case& c : cases) {
    uint8_t src[4] = {};
    uint8_t dst[4] = {};
    std::memcpy(src, &c.in, static_cast<size_t>(c.bytes));  // little-endian low bytes
    CopyWithGain(src, 1, 0, dst, 1, 0, c.bytes, 1, c.gain);
    int32_t out = 0;
    std::memcpy(&out, dst, static_cast<size_t>(c.bytes));
    const int unused = 32 - 8 * c.bytes;  // sign-extend the narrow sample
    // For PCM16 the shift is 16, so FFFF becomes FFFF0000 and comes back as -1.
    if (unused > 0) out = static_cast<int32_t>(static_cast<uint32_t>(out) << unused) >> unused;
    EXPECT_EQ(out, c.out) << c.bytes << " " << c.in << " x " << c.gain;
  }
}

TEST(ChannelMap, CopyWithGainWalksStridesOfOneChannel) {
  const int16_t src[6] = {1, 10, 2, 20, 3, 30};  // two channels
  int16_t dst[9] = {};                            // three channels
  // Source index 1 reads 10, 20, 30; target index 2 with stride 3 writes elements 2, 5 and 8.
  CopyWithGain(reinterpret_cast<const uint8_t*>(src), 2, 1, reinterpret_cast<uint8_t*>(dst), 3, 2, 2, 3, 1.0f);
  EXPECT_EQ(dst[2], 10);
  EXPECT_EQ(dst[5], 20);
  EXPECT_EQ(dst[8], 30);
  EXPECT_EQ(dst[0] + dst[1] + dst[3] + dst[4] + dst[6] + dst[7], 0);
}

}  // namespace
