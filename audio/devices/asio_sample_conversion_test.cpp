#include "audio/devices/asio_sample_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/asio/asio_driver.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Every type a driver may report, as its little-endian twin's bytes for
// the 16-bit samples 0x1234 and -2; the big-endian twin holds each sample's
// bytes in reverse.
struct STypeCase {
  int lsb, msb;
  Bytes positive, negative;
};
const STypeCase kTypes[] = {
    {platform::kAsioInt16, platform::kAsioInt16Msb, {0x34, 0x12}, {0xFE, 0xFF}},
    {platform::kAsioInt24, platform::kAsioInt24Msb, {0x00, 0x34, 0x12}, {0x00, 0xFE, 0xFF}},
    {platform::kAsioInt32, platform::kAsioInt32Msb, {0x00, 0x00, 0x34, 0x12}, {0x00, 0x00, 0xFE, 0xFF}},
    {platform::kAsioFloat32, platform::kAsioFloat32Msb, {0x00, 0xA0, 0x11, 0x3E}, {0x00, 0x00, 0x80, 0xB8}},
    {platform::kAsioFloat64, platform::kAsioFloat64Msb, {0, 0, 0, 0, 0x00, 0x34, 0xC2, 0x3F},
     {0, 0, 0, 0, 0x00, 0x00, 0x10, 0xBF}},
    {platform::kAsioInt32Lsb16, platform::kAsioInt32Msb16, {0x34, 0x12, 0x00, 0x00}, {0xFE, 0xFF, 0xFF, 0xFF}},
    {platform::kAsioInt32Lsb18, platform::kAsioInt32Msb18, {0xD0, 0x48, 0x00, 0x00}, {0xF8, 0xFF, 0xFF, 0xFF}},
    {platform::kAsioInt32Lsb20, platform::kAsioInt32Msb20, {0x40, 0x23, 0x01, 0x00}, {0xE0, 0xFF, 0xFF, 0xFF}},
    {platform::kAsioInt32Lsb24, platform::kAsioInt32Msb24, {0x00, 0x34, 0x12, 0x00}, {0x00, 0xFE, 0xFF, 0xFF}},
};

Bytes Reversed(Bytes bytes) {
  std::reverse(bytes.begin(), bytes.end());
  return bytes;
}

// Two channels of 16-bit block samples; channel 0 goes out and comes back.
TEST(AsioSampleConversion, EveryTypeConvertsBothWays) {
  const int16_t block[4] = {0x1234, 7, -2, 7};
  for (const STypeCase& c : kTypes) {
    for (bool big : {false, true}) {
      const int type = big ? c.msb : c.lsb;
      const int bytes = static_cast<int>(c.positive.size());
      ASSERT_EQ(AsioSampleBytes(type), bytes) << type;
      Bytes driver(2 * static_cast<size_t>(bytes));
      ConvertToAsio(type, 2, reinterpret_cast<const uint8_t*>(block), 2, 2, driver.data());
      const Bytes first(driver.begin(), driver.begin() + bytes), second(driver.begin() + bytes, driver.end());
      EXPECT_EQ(first, big ? Reversed(c.positive) : c.positive) << type;
      EXPECT_EQ(second, big ? Reversed(c.negative) : c.negative) << type;
      int16_t back[4] = {0, 9, 0, 9};
      ConvertFromAsio(type, 2, driver.data(), reinterpret_cast<uint8_t*>(back), 2, 2);
      EXPECT_EQ(back[0], 0x1234) << type;
      EXPECT_EQ(back[2], -2) << type;
      EXPECT_EQ(back[1] + back[3], 18) << type;  // the other channel is left alone
    }
  }
  EXPECT_EQ(AsioSampleBytes(5), 0);   // not a sample type
  EXPECT_EQ(AsioSampleBytes(32), 0);  // DSD
}

// Integers keep their top bits across widths; floats from a driver are
// rounded to the block's width and clipped at full scale.
TEST(AsioSampleConversion, WidthsAlignAtTheTopAndFloatsClip) {
  const int16_t narrow[1] = {-32768};
  int32_t wide[1] = {};
  ConvertToAsio(platform::kAsioInt32, 1, reinterpret_cast<const uint8_t*>(narrow), 2, 1,
                reinterpret_cast<uint8_t*>(wide));
  EXPECT_EQ(wide[0], INT32_MIN);
  const int32_t precise[1] = {0x12345678};
  int16_t top[1] = {};
  ConvertToAsio(platform::kAsioInt16, 1, reinterpret_cast<const uint8_t*>(precise), 4, 1,
                reinterpret_cast<uint8_t*>(top));
  EXPECT_EQ(top[0], 0x1234);

  const float floats[] = {1.5f, -1.5f, 0.5f, -0.25f, 1.0f};
  int32_t samples[5] = {};
  ConvertFromAsio(platform::kAsioFloat32, 5, reinterpret_cast<const uint8_t*>(floats),
                  reinterpret_cast<uint8_t*>(samples), 4, 1);
  EXPECT_EQ(samples[0], INT32_MAX);
  EXPECT_EQ(samples[1], INT32_MIN);
  EXPECT_EQ(samples[2], 0x40000000);
  EXPECT_EQ(samples[3], -0x20000000);
  EXPECT_EQ(samples[4], INT32_MAX);
  const double doubles[] = {1.0 / 65536};
  int16_t small[1] = {};
  ConvertFromAsio(platform::kAsioFloat64, 1, reinterpret_cast<const uint8_t*>(doubles),
                  reinterpret_cast<uint8_t*>(small), 2, 1);
  EXPECT_EQ(small[0], 0);  // half a 16-bit step: the low bits are dropped
}

}  // namespace
