/*
 * Tests the path from typed text to words: special characters are encoded as markers, the marked
 * line is split, and the words are joined again. Most lines are typed in readable form and pass
 * through the encoder first, so a fault in encoding can show up in the splitting tests too. The
 * option lookup is tested at the end with a small hand-made list.
 */
#include "shell/language/command_words.h"

#include <gtest/gtest.h>

#include "shell/language/command_options.h"

namespace {

std::wstring Encoded(std::wstring text) {
  EncodeSpecialChars(text);
  return text;
}

TEST(EncodeSpecialChars, MarkersAndEscapes) {
  // Expected markers are written by number: 17 and 18 enclose an inline command, 5 stands for a
  // dollar sign before a name, 1 for a quote, and 2, 3 and 4 for the tilde and the brackets. A
  // backquote keeps the next character literal and vanishes itself.
  const std::pair<const wchar_t*, std::wstring> cases[] = {
      {L"$(a (b) c)", std::wstring(1, 17) + L"a (b) c" + wchar_t(18)},
      {L"$x", std::wstring(1, 5) + L"x"},
      {L"`$x", L"$x"},
      {L"`'a`'", L"'a'"},
      {L"``", L"`"},
      {L"ab`", L"ab"},
      {L"'~[]'", std::wstring{1, 2, 3, 4, 1}},
      {L"(a) )", L"(a) )"},  // outside inline commands parentheses stay
      {L"$(x $(y) z)", std::wstring(1, 17) + L"x " + wchar_t(17) + L"y" + wchar_t(18) + L" z" + wchar_t(18)},
      {L"$(f(1)))", std::wstring(1, 17) + L"f(1)" + wchar_t(18) + L")"},
  };
  for (auto& [text, expected] : cases) EXPECT_EQ(Encoded(text), expected) << text;

  std::wstring quotesOnly = L"'$(a)~' `'";
  EncodeSpecialChars(quotesOnly, true);
  // In this mode only the quotes become markers; the dollar sign, parentheses and tilde stay,
  // while the escaped quote still loses its backquote.
  EXPECT_EQ(quotesOnly, std::wstring(1, 1) + L"$(a)~" + wchar_t(1) + L" '");
  EXPECT_TRUE(IsMarkerChar(17));
  EXPECT_FALSE(IsMarkerChar(6));
  EXPECT_TRUE(IsBlankChar(L'\t'));
  EXPECT_FALSE(IsBlankChar(1));
}

TEST(SplitCommandWords, PlainAndQuotedWordsRoundTrip) {
  const std::wstring line = Encoded(L"a 'b c'd");
  std::vector<CommandWord> words;
  std::vector<int> positions;
  ASSERT_EQ(SplitCommandWords(line, words, &positions), 3u);
  EXPECT_EQ(words[0].m_strText, L"a");
  EXPECT_FALSE(words[0].IsQuoted());
  EXPECT_EQ(words[1].m_strText, L"b c");
  EXPECT_TRUE(words[1].IsQuoted());
  EXPECT_EQ(words[2].m_strText, L"d");
  // The leading 0 is a filler. The opening marker of the quoted word is the third character, and d
  // follows the closing marker as the eighth.
  EXPECT_EQ(positions, (std::vector<int>{0, 1, 3, 8}));

  std::vector<CommandWord> again;
  // The joined line has no blanks around the quoted word, yet its markers are enough to split it
  // into the same three words.
  SplitCommandWords(JoinCommandWords(words), again);
  ASSERT_EQ(again.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(again[i].m_strText, words[i].m_strText);
    EXPECT_EQ(again[i].m_cKind, words[i].m_cKind);
  }
  EXPECT_EQ(JoinCommandWords(words, true), L"ab cd");
  // A macro call's arguments stay apart, quoted or not.
  EXPECT_EQ(JoinArgumentWords(words), L"a b c d");
  EXPECT_EQ(JoinArgumentWords({}), L"");
}

TEST(SplitCommandWords, EdgesOfTheLine) {
  std::vector<CommandWord> words;
  // The four words are x, an empty quoted word, y, and the unclosed quote, which keeps its
  // trailing blanks.
  EXPECT_EQ(SplitCommandWords(Encoded(L"  x''y  'open to end  "), words), 4u);
  EXPECT_EQ(words[1].m_strText, L"");
  EXPECT_TRUE(words[1].IsQuoted());
  EXPECT_EQ(words[2].m_strText, L"y");
  EXPECT_EQ(words[3].m_strText, L"open to end  ");
  EXPECT_EQ(SplitCommandWords(Encoded(L"$x~[y]"), words), 1u);  // markers are no blanks
  ASSERT_EQ(words.size(), 1u);  // a vector used before holds the new words only
  SplitCommandWords(Encoded(L"'quoted' p"), words);
  // The single word left from this line must not inherit the quoted kind of the word it
  // overwrites.
  SplitCommandWords(L"plain", words);
  ASSERT_EQ(words.size(), 1u);
  EXPECT_FALSE(words[0].IsQuoted());
  EXPECT_EQ(words[0].m_strText, L"plain");
  EXPECT_EQ(SplitCommandWords(L" \t ", words), 0u);

  std::wstring many;
  for (int i = 0; i < 300; ++i) many += L"w" + std::to_wstring(i) + L" ";
  std::vector<int> positions;
  EXPECT_EQ(SplitCommandWords(many, words, &positions), 256u);
  EXPECT_EQ(words.back().m_strText, L"w255");
  // One filler entry plus 256 stored words; words past the limit add no position.
  EXPECT_EQ(positions.size(), 257u);
  // Splitting into a kept vector counts the words beyond, which it does not store.
  words.clear();
  EXPECT_EQ(SplitCommandWordsInto(many, words, &positions), 300u);
  EXPECT_EQ(words.size(), 256u);
  EXPECT_EQ(words.back().m_strText, L"w255");
  EXPECT_EQ(positions.size(), 257u);
}

TEST(CommandOptions, FindsByLetterSet) {
  const std::vector<OptionEntry> options{{L'x', L""}, {L'f', L"3"}, {L'S', L""}};
  // A start value outside the valid range shows that the lookup set it.
  int index = -1;
  const OptionEntry* option = FindOptionIndex(options, L"SsFf", index);
  ASSERT_NE(option, nullptr);
  // The option f comes before S in the list and so wins, although S is named first in the set; 3
  // is the place of f in "SsFf".
  EXPECT_EQ(option->m_strValue, L"3");
  EXPECT_EQ(index, 3);
  EXPECT_EQ(FindOption(options, L"S")->m_cLetter, L'S');
  EXPECT_FALSE(HasOption(options, L"qQ"));
  EXPECT_FALSE(HasOption({}, L"S"));
}

}  // namespace
