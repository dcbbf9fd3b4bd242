/*
 * Checks ExtractOptions by comparing what it leaves in the words, which options it lists and the
 * count it returns. MakeWords builds the input from short texts, the call changes words and argc
 * in place, and Texts and OptionTexts turn both results back into strings that compare in one
 * step. A leading "'" stands for a quoted word on the way in and out.
 */
#include "library/commands/extract_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Words written with a leading "'" are quoted.
std::vector<CommandWord> MakeWords(const std::vector<std::wstring>& texts) {
  std::vector<CommandWord> words;
  for (const std::wstring& text : texts) {
    // A lone "'" becomes a quoted word with empty text, which must survive the removal of emptied
    // words.
    if (!text.empty() && text[0] == L'\'')
      words.push_back({CommandWord::kQuoted, text.substr(1)});
    else
      words.push_back({CommandWord::kPlain, text});
  }
  return words;
}

std::vector<std::wstring> Texts(const std::vector<CommandWord>& words, int32_t argc) {
  std::vector<std::wstring> texts;
  // Stops at argc, not at words.size(): remove_if moves the kept words forward and leaves
  // unspecified contents behind them.
  for (int32_t i = 0; i < argc; ++i) texts.push_back((words[i].IsQuoted() ? L"'" : L"") + words[i].m_strText);
  return texts;
}

// Options as "letter=value" texts.
std::vector<std::wstring> OptionTexts(const std::vector<OptionEntry>& options) {
  std::vector<std::wstring> texts;
  for (const OptionEntry& option : options) texts.push_back(std::wstring(1, option.m_cLetter) + L"=" + option.m_strValue);
  return texts;
}

TEST(ExtractOptionsTest, TakesOptionsOutOfPlainWords) {
  struct Case {
    std::vector<std::wstring> words;
    std::vector<std::wstring> wordsAfter;
    std::vector<std::wstring> options;
  };
  // An option is one letter: "a/xyz" gives x alone, and "c/=v" gives none because "=" stands where
  // the letter belongs. After "=" a "/" is plain text, so b takes "3,4/c". In "a/x/-/y" x is
  // already stored when "/-" stops the scan; the word is still cut to "a", and "b/c" stays whole.
  const Case cases[] = {
      {{L"name/a/b=3,4/c"}, {L"name"}, {L"a=", L"b=3,4/c"}},
      {{L"/x", L"y"}, {L"y"}, {L"x="}},
      {{L"a", L"/-", L"b/c"}, {L"a", L"b/c"}, {}},
      {{L"a/-", L"b/c"}, {L"a", L"b/c"}, {}},
      {{L"a/x/-/y", L"b/c"}, {L"a", L"b/c"}, {L"x="}},
      {{L"'a/b"}, {L"'a/b"}, {}},
      {{L"'", L"/s", L"x"}, {L"'", L"x"}, {L"s="}},
      {{L"a/xyz", L"b/"}, {L"a", L"b"}, {L"x="}},
      {{L"a//b", L"c/=v"}, {L"a", L"c"}, {L"b="}},
      {{L"a", L"b"}, {L"a", L"b"}, {}},
      {{L"/S", L"x", L"/f=1"}, {L"x"}, {L"S=", L"f=1"}},
  };
  for (const Case& c : cases) {
    std::vector<CommandWord> words = MakeWords(c.words);
    int32_t argc = static_cast<int32_t>(words.size());
    std::vector<OptionEntry> options;
    int32_t nCount = ExtractOptions(argc, words, options);
    SCOPED_TRACE(c.words.front());
    EXPECT_EQ(Texts(words, argc), c.wordsAfter);
    EXPECT_EQ(OptionTexts(options), c.options);
    EXPECT_EQ(nCount, static_cast<int32_t>(options.size()));
  }
}

TEST(ExtractOptionsTest, KeepsAtMost256OptionsAndGoesOnScanning) {
  // The 257th "/o" finds the list full, yet its word is emptied and removed like the others;
  // "last/z" still loses its "/z".
  std::vector<std::wstring> texts(257, L"/o");
  texts.push_back(L"last/z");
  std::vector<CommandWord> words = MakeWords(texts);
  int32_t argc = static_cast<int32_t>(words.size());
  std::vector<OptionEntry> options;
  EXPECT_EQ(ExtractOptions(argc, words, options), 256);
  EXPECT_EQ(Texts(words, argc), std::vector<std::wstring>{L"last"});
}

TEST(ExtractOptionsTest, LooksOnlyAtTheFirstArgcWords) {
  // "/c" lies beyond argc, so it adds no option; removing "/a" lowers argc from 2 to 1.
  std::vector<CommandWord> words = MakeWords({L"/a", L"b", L"/c"});
  int32_t argc = 2;
  std::vector<OptionEntry> options;
  EXPECT_EQ(ExtractOptions(argc, words, options), 1);
  EXPECT_EQ(Texts(words, argc), std::vector<std::wstring>{L"b"});
}

}  // namespace
