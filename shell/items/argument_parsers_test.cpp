/*
 * Feeds argument texts to the colour and switch parsers and compares both the result and the
 * output variable. The output starts from a marker value in each case, so a failed parse that
 * still wrote something is caught as well as a wrong success.
 */
#include "shell/items/argument_parsers.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

// No successful case expects this colour, so finding it afterwards means that nothing was written.
constexpr ColorRef kUntouched = 0xABCDEF;

TEST(ParseColor, ChannelsAndNames) {
  const std::tuple<const wchar_t*, bool, ColorRef> cases[] = {
      {L"255:0:0", true, 255},
      {L"0:255:0", true, 255 << 8},
      {L"1:2:3", true, 1 + 2 * 256 + 3 * 65536},
      {L"0:0:255", true, 0xFF0000},
      {L"2*100:10+5:0", true, 200 + 15 * 256},  // channels are integer expressions
      {L"256:0:0", false, kUntouched},
      {L"-1:0:0", false, kUntouched},
      {L"0:0:256", false, kUntouched},
      {L"1:2", false, kUntouched},
      {L"1:2:3:4", false, kUntouched},  // the third part is "3:4"
      {L"1::3", false, kUntouched},
      {L"1.5:0:0", false, kUntouched},
      {L"hlb", true, 0xFF0000},        // HLBLUE
      {L"12", true, 255},              // HLRED by position
      {L"white", true, 0xFFFFFF},
      {L"B", true, 128 << 16},         // BLUE is the shortest completion
      {L"gr", true, 0x606060},         // GRAY before GREEN
      {L"HLM", true, 0xFF00FF},
      {L"16", false, kUntouched},
      {L"-1", false, kUntouched},
      {L"purple", false, kUntouched},
      {L"", false, kUntouched},
  };
  for (const auto& [text, ok, expected] : cases) {
    ColorRef color = kUntouched;
    EXPECT_EQ(ParseColor(text, color), ok) << text;
    EXPECT_EQ(color, expected) << text;
  }
}

TEST(ParseColor, ListIndexAndColours) {
  EXPECT_EQ(FindColorIndex(L"yellow"), 14);
  // Channel texts belong to ParseColor; the index lookup knows names and positions and must refuse
  // them.
  EXPECT_EQ(FindColorIndex(L"1:2:3"), -1);
  // Position 7 is GRAY with 96 in each channel, and 96 is 0x60.
  EXPECT_EQ(GetListColor(7), 0x606060u);
  EXPECT_EQ(GetListColor(6), 128u + 128u * 256);
  // 16 is the first position past the list; it and -1 must give black and not read outside the
  // table.
  EXPECT_EQ(GetListColor(16), 0u);
  EXPECT_EQ(GetListColor(-1), 0u);
}

TEST(ParseOnOff, WordsPrefixesAndPositions) {
  const std::tuple<const wchar_t*, int32_t> cases[] = {
      {L"o", 1},  // "On" is the shorter word that starts with it
      {L"of", 0}, {L"OFF", 0}, {L"on", 1}, {L"0", 0}, {L"1", 1},
      {L"2", 7},  {L"yes", 7}, {L"", 7},   {L"onn", 7},
  };
  for (const auto& [text, expected] : cases) {
    // 7 is neither switch value, so a 7 afterwards shows that the text was rejected and the
    // variable left alone.
    int32_t value = 7;
    ParseOnOff(text, value);
    EXPECT_EQ(value, expected) << text;
  }
  EXPECT_EQ(FindOnOffIndex(L"x"), -1);
}

}  // namespace
