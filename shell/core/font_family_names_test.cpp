#include "shell/core/font_family_names.h"

#include <gtest/gtest.h>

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
