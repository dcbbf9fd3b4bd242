#include "shell/language/byte_permutation.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(BytePermutation, NoPasswordIsTheIdentity) {
  BytePermutation table;
  ASSERT_TRUE(BuildBytePermutation(L"", false, table));
  for (int b = 0; b < 256; ++b) EXPECT_EQ(table[b], b);
}

TEST(BytePermutation, PasswordLengthFromThreeTo128) {
  const std::pair<size_t, bool> cases[] = {{1, false}, {2, false}, {3, true}, {128, true}, {129, false}};
  for (auto [length, accepted] : cases) {
    BytePermutation table;
    EXPECT_EQ(BuildBytePermutation(std::wstring(length, L'k'), false, table), accepted) << length;
  }
  // A character beyond the 16-bit range counts as two units.
  BytePermutation table;
  EXPECT_TRUE(BuildBytePermutation(L"a\U0001F600", false, table));
}

TEST(BytePermutation, MixingStepsAssignInOrderAndTheRestCountsDown) {
  BytePermutation table;
  ASSERT_TRUE(BuildBytePermutation(L"abc", false, table));
  // a = 'a'; odd step: 'a' + a + 'b' = 36; even: 'b' - 'c' + 36 = 35; odd: 'c' + 35 + 'a' = 231
  EXPECT_EQ(table[36], 0);
  EXPECT_EQ(table[35], 1);
  EXPECT_EQ(table[231], 2);
  // A password of one repeated letter reaches only every other position; the
  // others take 255, 254, ... in increasing position order.
  ASSERT_TRUE(BuildBytePermutation(L"aaa", false, table));
  EXPECT_EQ(table[0], 255);
  EXPECT_EQ(table[2], 254);
}

TEST(BytePermutation, TablesArePermutationsAndInvertExactly) {
  for (const wchar_t* password : {L"abc", L"aaa", L"secret password", L"\u00E9t\u00E9 \u03B1\u03B2\u03B3"}) {
    BytePermutation table, inverse, again;
    ASSERT_TRUE(BuildBytePermutation(password, false, table));
    ASSERT_TRUE(BuildBytePermutation(password, true, inverse));
    ASSERT_TRUE(BuildBytePermutation(password, false, again));
    EXPECT_EQ(table, again);
    EXPECT_EQ(std::set<uint8_t>(table.begin(), table.end()).size(), 256u) << password;
    for (int b = 0; b < 256; ++b) EXPECT_EQ(inverse[table[b]], b);
  }
  BytePermutation one, other;
  BuildBytePermutation(L"password1", false, one);
  BuildBytePermutation(L"password2", false, other);
  EXPECT_NE(one, other);
}

}  // namespace
