/*
 * Checks sample conversion, format names and the A-law functions against fixed values. A table of
 * single samples pins down rounding, clamping and byte order to the exact byte; the other tests
 * cover the whole 16-bit range, strides, calls that must do nothing, names and every A-law code.
 */
#include "audio/formats/sample_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/formats/a_law.h"

namespace {

// One source sample as raw little-endian bytes, converted to one
// destination sample, compared byte by byte.
struct SConversion {
  int from;
  std::vector<uint8_t> in;
  int to;
  std::vector<uint8_t> out;
};

std::vector<uint8_t> FloatBytes(float x) {
  std::vector<uint8_t> b(4);
  // Takes the machine's own byte order, whereas I16 and I32 put the low byte first, so the table
  // assumes a little-endian machine.
  std::memcpy(b.data(), &x, 4);
  return b;
}
std::vector<uint8_t> I16(int16_t x) { return {static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8)}; }
std::vector<uint8_t> I32(uint32_t x) {
  return {static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x >> 16),
          static_cast<uint8_t>(x >> 24)};
}

TEST(SampleFormat, ConvertsOneSampleAsTheTableSays) {
  // The float cases go to both ends of the range and beyond. Among the integer ones, a 16-bit -1
  // becomes 8-bit 127 because shifts round down, and a PCM32 value of 0xFF becomes 0.0 because its
  // low byte is dropped.
  const SConversion cases[] = {
      {kFloat, FloatBytes(1.0f), kPcm16, I16(32767)},
      {kFloat, FloatBytes(-1.0f), kPcm16, I16(-32768)},
      {kFloat, FloatBytes(0.99999f), kPcm16, I16(32767)},
      {kFloat, FloatBytes(-0.5f), kPcm16, I16(-16384)},
      {kFloat, FloatBytes(-1.5f), kPcm16, I16(-32768)},
      {kFloat, FloatBytes(1.0f), kPcm8, {255}},
      {kFloat, FloatBytes(0.0f), kPcm8, {128}},
      {kFloat, FloatBytes(-1.0f), kPcm8, {0}},
      {kFloat, FloatBytes(0.5f), kPcm32, I32(0x40000000)},
      {kFloat, FloatBytes(1.0f), kPcm32, I32(0x7FFFFF00)},
      {kFloat, FloatBytes(-2.0f), kPcm32, I32(0x80000000)},
      {kFloat, FloatBytes(1.0f), kPcm24, {0xFF, 0xFF, 0x7F}},
      {kFloat, FloatBytes(__builtin_nanf("")), kPcm16, I16(0)},
      {kPcm16, I16(-1), kPcm8, {127}},
      {kPcm16, I16(255), kPcm8, {128}},
      {kPcm16, I16(0x1234), kPcm24, {0x00, 0x34, 0x12}},
      {kPcm16, I16(-2), kPcm32, I32(0xFFFE0000)},
      {kPcm8, {0}, kFloat, FloatBytes(-1.0f)},
      {kPcm8, {255}, kFloat, FloatBytes(0.9921875f)},
      {kPcm8, {0}, kPcm16, I16(-32768)},
      {kPcm32, I32(0x000000FF), kFloat, FloatBytes(0.0f)},
      {kPcm32, I32(0x12345678), kPcm24, {0x56, 0x34, 0x12}},
      {kPcm32, I32(0x80000000), kPcm16, I16(-32768)},
      {kPcm24, {0x00, 0x00, 0x80}, kFloat, FloatBytes(-1.0f)},
      {kPcm24, {0x00, 0x00, 0x80}, kPcm16, I16(-32768)},
      {kPcm24, {0x01, 0x02, 0x03}, kPcm32, I32(0x03020100)},
      {kPcm24, {0x00, 0x00, 0x80}, kPcm8, {0}},
  };
  for (const SConversion& c : cases) {
    // No case expects a byte of 0xAA, so one left unwritten fails the comparison.
    std::vector<uint8_t> out(c.out.size(), 0xAA);
    ConvertSamples(c.from, c.in.data(), 0, 1, c.to, out.data(), 0, 1, 1);
    EXPECT_EQ(out, c.out) << GetSampleFormatName(c.from) << " -> " << GetSampleFormatName(c.to);
  }
}

// A 16-bit value divided by 32768 fits a float exactly, so the truncation on the way back has
// nothing to cut.
TEST(SampleFormat, Pcm16ThroughFloatIsTheIdentity) {
  std::vector<int16_t> all(65536), back(65536);
  for (int i = 0; i < 65536; ++i) all[static_cast<size_t>(i)] = static_cast<int16_t>(i - 32768);
  std::vector<float> floats(65536);
  ConvertSamples(kPcm16, all.data(), 0, 1, kFloat, floats.data(), 0, 1, 65536);
  ConvertSamples(kFloat, floats.data(), 0, 1, kPcm16, back.data(), 0, 1, 65536);
  EXPECT_EQ(back, all);
}

TEST(SampleFormat, StridesTouchOnlyTheirChannelAndBadCallsNothing) {
  const int16_t stereo[] = {1, 100, 2, 200, 3, 300};
  float out[6] = {9, 9, 9, 9, 9, 9};
  // Offset 1 and stride 2 on both sides move 100, 200 and 300 to places 1, 3 and 5; the even
  // places keep their 9.
  ConvertSamples(kPcm16, stereo, 1, 2, kFloat, out, 1, 2, 3);
  EXPECT_FLOAT_EQ(out[0], 9);
  EXPECT_FLOAT_EQ(out[3], 200 / 32768.0f);
  EXPECT_FLOAT_EQ(out[5], 300 / 32768.0f);
  // A count of 0, an unknown source and an unknown destination. SampleBytes gives 5 for both codes
  // 5 and 21, so it is the format lookup that turns them away. A run would have replaced the 9 in
  // out[0].
  ConvertSamples(kPcm16, stereo, 0, 1, kFloat, out, 0, 1, 0);
  ConvertSamples(5, stereo, 0, 1, kFloat, out, 0, 1, 6);
  ConvertSamples(kPcm16, stereo, 0, 1, 21, out, 0, 1, 6);
  EXPECT_FLOAT_EQ(out[0], 9);
}

TEST(SampleFormat, NamesAndSilence) {
  EXPECT_EQ(ParseSampleFormatName(L"pcm24"), kPcm24);
  EXPECT_EQ(ParseSampleFormatName(L"Float"), kFloat);
  EXPECT_EQ(ParseSampleFormatName(L"PCM12"), 0);
  EXPECT_STREQ(GetSampleFormatName(kPcm32), L"PCM32");
  EXPECT_EQ(GetSampleFormatName(5), nullptr);
  // The code 20 has 4 in its low four bits.
  EXPECT_EQ(SampleBytes(kFloat), 4);
  EXPECT_EQ(SilenceByte(kPcm8), 128);
  EXPECT_EQ(SilenceByte(kPcm24), 0);
}

TEST(ALaw, ExpandsKnownCodesAndCompressesBack) {
  EXPECT_EQ(ExpandALaw(0xD5), 8);
  EXPECT_EQ(ExpandALaw(0x55), -8);
  // 0x00 inverts to 0x55: mantissa 80, segment 5, (80 + 264) << 4 = 5504, negative because bit 7
  // is clear.
  EXPECT_EQ(ExpandALaw(0x00), -5504);
  EXPECT_EQ(ExpandALaw(0xAA), 32256);
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(CompressALaw(ExpandALaw(static_cast<uint8_t>(code))), code) << code;
  // Both ends of the 16-bit range lie beyond the largest expanded values, 32256 and -32256, and
  // take the outermost codes.
  EXPECT_EQ(CompressALaw(32767), 0xAA);
  EXPECT_EQ(CompressALaw(-32768), 0x2A);
  // No code expands to 0; it shares the code of 8.
  EXPECT_EQ(CompressALaw(0), 0xD5);
}

}  // namespace
