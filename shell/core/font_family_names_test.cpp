#include "shell/core/font_family_names.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(FontFamilyNames, SortsByCodeUnitDropsVerticalFacesAndDuplicates) {
  SetFontFamilyNames({L"arial", L"@MS Gothic", L"Courier New", L"Arial", L"Courier New",
                      L"Liberation Sans", L"Arial", L"@Arial"});
  std::vector<std::wstring> expected = {L"Arial", L"Courier New", L"Liberation Sans", L"arial"};
  EXPECT_EQ(FontFamilyNames(), expected);
}

TEST(FontFamilyNames, EmptyEnumerationGivesEmptyList) {
  SetFontFamilyNames({});
  EXPECT_TRUE(FontFamilyNames().empty());
}

// The font system is asked only when the names are first read, once, also
// when several threads read at the same time; the rules apply to its answer.
TEST(FontFamilyNames, SourceIsAskedOnceAtFirstRead) {
  std::atomic<int> asked{0};
  SetFontFamilySource([&] {
    ++asked;
    return std::vector<std::wstring>{L"Liberation Sans", L"@Arial", L"Arial", L"Arial"};
  });
  EXPECT_EQ(asked, 0);
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) readers.emplace_back([] { FontFamilyNames(); });
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(asked, 1);
  std::vector<std::wstring> expected = {L"Arial", L"Liberation Sans"};
  EXPECT_EQ(FontFamilyNames(), expected);
  EXPECT_EQ(asked, 1);
}
