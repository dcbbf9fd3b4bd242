/*
 * Checks channel selection by adding and asking for single channels, walking, listing and parsing
 * words. Walk collects what NextSelected visits, and Words builds the plain command words
 * ParseList takes.
 */
#include "audio/formats/channel_set.h"

#include <gtest/gtest.h>

#include <vector>

#include "shell/language/command_words.h"

namespace {

std::vector<int> Walk(const CChannelSet& set, int limit) {
  std::vector<int> seen;
  // NextSelected advances the position itself, so the loop has no step of its own.
  for (int position = 0; set.NextSelected(&position, limit);) seen.push_back(position);
  return seen;
}

std::vector<CommandWord> Words(std::initializer_list<const wchar_t*> texts) {
  std::vector<CommandWord> words;
  for (const wchar_t* text : texts) words.push_back({CommandWord::kPlain, text});
  return words;
}

TEST(ChannelSet, SelectsChannelsUpTo128) {
  CChannelSet set;
  EXPECT_TRUE(set.Add(2));
  EXPECT_TRUE(set.Add(128));
  EXPECT_FALSE(set.Add(129));
  EXPECT_TRUE(set.IsSelected(128));
  EXPECT_FALSE(set.IsSelected(0));
  EXPECT_EQ(Walk(set, 4), (std::vector<int>{2}));
  EXPECT_EQ(Walk(set, 0), (std::vector<int>{2, 128}));
  // A limit of 129 is refused outright, not cut to 128, so not even channel 2 is visited.
  EXPECT_TRUE(Walk(set, 129).empty());
  // Channel 2 is index 1, and 128 lies beyond a source of three channels.
  EXPECT_EQ(set.Selected(3), (std::vector<int>{1}));

  CChannelSet all;
  all.SelectAll();
  EXPECT_TRUE(all.IsSelected(0));
  EXPECT_FALSE(all.IsSelected(129));
  EXPECT_EQ(Walk(all, 3), (std::vector<int>{1, 2, 3}));
  // A source with more than 128 channels gives all of them.
  EXPECT_EQ(all.Selected(200).size(), 200u);
}

TEST(ChannelSet, ParsesWordLists) {
  CChannelSet set;
  // The bad word comes second, so channel 3 is already in the set when parsing fails.
  EXPECT_FALSE(set.ParseList(Words({L"3", L"x"})));
  EXPECT_TRUE(set.IsSelected(3));
  EXPECT_FALSE(set.IsAll());
  EXPECT_FALSE(set.ParseList(Words({L"129"})));
  EXPECT_TRUE(set.ParseList(Words({L"0"})));
  EXPECT_TRUE(set.IsAll());
  CChannelSet none;
  EXPECT_TRUE(none.ParseList({}));
  EXPECT_TRUE(none.IsAll());
}

}  // namespace
