/*
 * Pins how command words become numbers: single placements against one table of cases, then whole
 * argument lists slot by slot. The Words helper turns literals into plain words, and the same
 * result array is passed to successive calls. Leftovers of an earlier call would therefore show up
 * in the next comparison.
 */
#include "graph/axis_arguments.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <tuple>
#include <vector>

namespace {

std::vector<CommandWord> Words(std::initializer_list<const wchar_t*> texts) {
  std::vector<CommandWord> words;
  for (const wchar_t* text : texts) words.push_back({CommandWord::kPlain, text});
  return words;
}

TEST(ParseAxisPlacement, WordsPerAxis) {
  // Words match in any letter case, may be shortened, and may be given as an index: "3" is the
  // fourth X word, Both, so 5. "b" fits Below and Both and must give Both. The axis letter itself
  // is case-sensitive.
  const std::tuple<const wchar_t*, wchar_t, int> cases[] = {
      {L"Off", L'X', 0},   {L"above", L'X', 1}, {L"bel", L'X', 4},  {L"b", L'X', 5},   {L"3", L'X', 5},
      {L"Left", L'X', -1}, {L"left", L'Y', 2},  {L"r", L'Y', 8},    {L"both", L'Y', 10}, {L"l", L'Z', 16},
      {L"right", L'Z', 32}, {L"BOTH", L'Z', 48}, {L"off", L'Z', 0},  {L"4", L'Y', -1},  {L"off", L'W', -1},
      {L"", L'X', -1},     {L"left", L'y', -1},
  };
  for (const auto& [text, axis, expected] : cases) EXPECT_EQ(ParseAxisPlacement(text, axis), expected) << text << static_cast<char>(axis);
}

TEST(ParseAxisArguments, ReadsEachSlotFromItsWord) {
  std::array<int32_t, 10> values{};
  ParseAxisArguments(Words({L"below", L"right", L"unread", L"red", L"both", L"left", L"unread", L"hlblue", L"on",
                            L"off", L"12", L"-3"}),
                     values);
  EXPECT_EQ(values, (std::array<int32_t, 10>{4, 8, 4, 5, 2, 9, 1, 0, 12, -3}));

  // Four words leave slots 3 to 9 without a source, so the 5, 2, 9, 1, 0, 12 and -3 of the call
  // before must all turn into -1.
  ParseAxisArguments(Words({L"above", L"nowhere", L"x", L"nocolour"}), values);
  EXPECT_EQ(values, (std::array<int32_t, 10>{1, -1, -1, -1, -1, -1, -1, -1, -1, -1}));

  ParseAxisArguments({}, values);
  EXPECT_EQ(values, (std::array<int32_t, 10>{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
}

TEST(ParseFrameArguments, WidthsAreBoundedAndOffsetsDefaultToZero) {
  std::array<int32_t, 9> values{};
  ParseFrameArguments(Words({L"both", L"left", L"white", L"y", L"0", L"32", L"0", L"-5", L"7"}), values);
  EXPECT_EQ(values, (std::array<int32_t, 9>{5, 2, 15, 2, 0, 32, 0, -5, 7}));

  // Each slot fails alone: "bo" still gives 3 among bad neighbours. 33 and -1 fall just outside
  // the width limits, and a bad offset gives 0 like a missing one.
  ParseFrameArguments(Words({L"x", L"x", L"x", L"bo", L"x", L"33", L"-1", L"x"}), values);
  EXPECT_EQ(values, (std::array<int32_t, 9>{-1, -1, -1, 3, -1, -1, -1, 0, 0}));

  ParseFrameArguments({}, values);
  EXPECT_EQ(values, (std::array<int32_t, 9>{-1, -1, -1, -1, -1, -1, -1, 0, 0}));
}

}  // namespace
