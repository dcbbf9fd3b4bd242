/*
 * Checks the presplit form against the slow way it replaces. Parsed compiles a line, SplitExpanded
 * joins its parts with the values and splits the result, and Expand must give the same words.
 * ExpandJoined is held to Expand in turn: the same join, the same length of a plain first word,
 * and a refusal in the same cases.
 */
#include "shell/language/presplit_words.h"

#include <gtest/gtest.h>

#include <map>

#include "shell/language/macro_markers.h"

namespace presplit_words_test {

using Values = std::map<std::wstring, std::wstring, std::less<>>;

MacroStatement Parsed(std::wstring source) {
  EncodeSpecialChars(source);
  MacroStatement statement;
  std::wstring message;
  EXPECT_TRUE(ParseCommandLine(statement, source, message)) << message;
  return statement;
}

void AppendValue(const Values& values, std::wstring_view name, std::wstring& text) {
  // A name without a value adds nothing, so the empty value set also tests unset variables.
  if (auto it = values.find(name); it != values.end()) text += it->second;
}

// What a run without the presplit form gives: the expanded text, split.
std::vector<CommandWord> SplitExpanded(const MacroWordList& list, const Values& values) {
  std::wstring text;
  for (const MacroWord& part : list) {
    if (part.m_nKind == MacroWord::kVariable) AppendValue(values, part.m_strText, text);
    else text += part.m_strText;
  }
  std::vector<CommandWord> words;
  SplitCommandWords(text, words);
  return words;
}

bool SameWords(const std::vector<CommandWord>& a, const std::vector<CommandWord>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].m_cKind != b[i].m_cKind || a[i].m_strText != b[i].m_strText) return false;
  return true;
}

// Every line under every set of values: the presplit words equal the split
// text, or the presplit form declines, and it declines only for a value
// that holds a quote marker.
TEST(PresplitWords, GivesTheWordsSplittingGives) {
  const wchar_t* const lines[] = {
      L"some text",  L"$#a",         L"'$#a'",         L"'$#a'x",        L"x'$#a'",       L"$#a$#b",
      L"a $#a b",    L"'a $#a b'",   L"$#a 'b' $#b",   L"''",            L"a ''b",        L"'open $#a",
      L"a\t\tb  c",  L"pre$#a post", L"'$#a' != 'x'",  L"$#a == $#b",    L"x'$#a'$#b'y'", L"'' ''",
  };
  const std::wstring quote(1, kMarkerQuote);
  // The sets cover what can move a word boundary: empty values, blanks inside and at the ends,
  // tabs and line ends, and quote markers both paired and single.
  const Values valueSets[] = {
      {},
      {{L"#a", L"one"}, {L"#b", L"two"}},
      {{L"#a", L""}, {L"#b", L"x"}},
      {{L"#a", L"two words"}, {L"#b", L"z"}},
      {{L"#a", L"tab\there"}, {L"#b", L"\n"}},
      {{L"#a", L"  lead and trail  "}, {L"#b", L" "}},
      {{L"#a", quote + L"q" + quote}, {L"#b", L"q" + quote}},
      {{L"#a", L"~[x]"}, {L"#b", L"*?"}},
  };
  for (const wchar_t* line : lines) {
    MacroStatement statement = Parsed(line);
    ASSERT_TRUE(statement.m_pPresplit) << line;
    for (const Values& values : valueSets) {
      std::vector<CommandWord> words(3);  // leftovers must not survive
      words[0].m_strText = L"stale";
      auto append = [&](std::wstring_view name, std::wstring& text) { AppendValue(values, name, text); };
      std::wstring joined;
      size_t nPlainHead = 0;
      const bool bJoined = statement.m_pPresplit->ExpandJoined(append, joined, nPlainHead);
      // Expand never shrinks the vector, so the words beyond the count are cut off before
      // comparing.
      if (std::optional<size_t> nCount = statement.m_pPresplit->Expand(append, words)) {
        words.resize(*nCount);
        EXPECT_TRUE(SameWords(words, SplitExpanded(statement.m_words, values))) << line;
        EXPECT_TRUE(bJoined) << line;
        if (bJoined) {
          EXPECT_EQ(joined, JoinCommandWords(words, true)) << line;
          const bool bPlainHead = !words.empty() && !words[0].IsQuoted();
          // For "pre$#a post" with #a as "two words" the first word is "pretwo", so the head is 6.
          EXPECT_EQ(nPlainHead, bPlainHead ? words[0].m_strText.size() : std::wstring::npos) << line;
        }
        continue;
      }
      EXPECT_FALSE(bJoined) << line;
      bool bAwkward = false;
      for (const auto& [name, value] : values)
        bAwkward |= value.find(kMarkerQuote) != std::wstring::npos;
      EXPECT_TRUE(bAwkward) << line;
    }
  }
}

// Splitting keeps the first words a line may have; the presplit form never
// gives more.
TEST(PresplitWords, ValuesBringingTooManyWords) {
  std::wstring many;
  // Each "w " is one word once split, so #a alone goes 10 over the limit in a plain word, and both
  // forms must refuse.
  for (size_t i = 0; i < kMaxCommandWords + 10; ++i) many += L"w ";
  const Values values{{L"#a", many}};
  for (const wchar_t* line : {L"$#a", L"x $#a y", L"$#a '$#a'"}) {
    MacroStatement statement = Parsed(line);
    std::vector<CommandWord> words;
    auto append = [&](std::wstring_view name, std::wstring& text) { AppendValue(values, name, text); };
    std::wstring joined;
    size_t nPlainHead = 0;
    EXPECT_EQ(statement.m_pPresplit->ExpandJoined(append, joined, nPlainHead),
              statement.m_pPresplit->Expand(append, words).has_value())
        << line;
    if (std::optional<size_t> nCount = statement.m_pPresplit->Expand(append, words)) {
      words.resize(*nCount);
      EXPECT_TRUE(SameWords(words, SplitExpanded(statement.m_words, values))) << line;
    }
  }
}

TEST(PresplitWords, NoneForInlineCommandsOrItemReferences) {
  // Compile gives no presplit form for an inline command, whose result is known only at run time;
  // an assignment, as in the last check, still has one.
  EXPECT_FALSE(Parsed(L"a $(b c) d").m_pPresplit);
  EXPECT_FALSE(Parsed(L"a ~item[1]").m_pPresplit);
  EXPECT_TRUE(Parsed(L"#x := a b").m_pPresplit);
}

}  // namespace
