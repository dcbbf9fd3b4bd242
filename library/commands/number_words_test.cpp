/*
 * Compares the spelling functions with exact strings and checks that they refuse numbers outside
 * their range. The strings start as "old", which shows that a result replaces the text instead of
 * being added to it and that a refusal leaves it alone.
 */
#include "library/commands/number_words.h"

#include <gtest/gtest.h>

#include <climits>
#include <tuple>

namespace {

TEST(NumberWords, SpellNumber) {
  // The expected text is literal, "fourty" included. A group of three digits that is zero adds no
  // words: 101000001 goes straight from "millions" to "one".
  const std::tuple<int32_t, const wchar_t*> cases[] = {
      {0, L"zero"},
      {7, L"seven"},
      {13, L"thirteen"},
      {20, L"twenty"},
      {21, L"twenty-one"},
      {40, L"fourty"},
      {42, L"fourty-two"},
      {99, L"ninety-nine"},
      {100, L"one hundred"},
      {105, L"one hundred five"},
      {345, L"three hundred fourty-five"},
      {1000, L"one thousand"},
      {1001, L"one thousand one"},
      {12345, L"twelve thousand three hundred fourty-five"},
      {999999, L"nine hundred ninety-nine thousand nine hundred ninety-nine"},
      {1000000, L"one million"},
      {2000000, L"two millions"},
      {2500000, L"two millions five hundred thousand"},
      {101000001, L"one hundred one millions one"},
      {1000000000, L"one billion"},
      {INT32_MAX, L"two billions one hundred fourty-seven millions four hundred eighty-three thousand six hundred "
                  L"fourty-seven"},
  };
  for (const auto& [n, expected] : cases) {
    std::wstring text = L"old";
    EXPECT_TRUE(SpellNumber(n, text)) << n;
    EXPECT_EQ(text, expected) << n;
  }
}

TEST(NumberWords, OutOfRangeKeepsTheText) {
  // INT32_MIN has no positive int32_t counterpart, so code that negates first would go wrong here.
  for (int32_t n : {-1, INT32_MIN}) {
    std::wstring text = L"old";
    EXPECT_FALSE(SpellNumber(n, text));
    EXPECT_FALSE(SpellBelowHundred(n, text));
    EXPECT_EQ(text, L"old");
  }
  std::wstring text = L"old";
  EXPECT_FALSE(SpellBelowHundred(100, text));
  EXPECT_EQ(text, L"old");
  EXPECT_TRUE(SpellBelowHundred(58, text));
  EXPECT_EQ(text, L"fifty-eight");
}

}  // namespace
