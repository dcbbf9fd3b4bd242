/*
 * Checks the parser's fields, flag letters, family indexes and refusals against a family list of
 * two names.
 */
#include "display_items/font_description.h"

#include <gtest/gtest.h>

#include "shell/core/font_family_names.h"

namespace {

TEST(ParseFontDescription, FieldsFlagsAndIndexes) {
  // The list is shared by the whole program: it is set here to make the index cases predictable,
  // and emptied at the end.
  SetFontFamilyNames({L"Courier New", L"Liberation Sans"});
  SFontRecord font;
  ASSERT_TRUE(ParseFontDescription(L" Arial : 12 : bIu ", font));
  EXPECT_EQ(font.m_strFaceName, L"Arial");
  EXPECT_EQ(font.m_nHeight, 120);
  EXPECT_EQ(font.m_nWeight, 700);
  EXPECT_TRUE(font.m_bItalic);
  EXPECT_TRUE(font.m_bUnderline);
  EXPECT_EQ(font.m_nCharset, 1);

  ASSERT_TRUE(ParseFontDescription(L"1:8:M", font));  // medium is drawn bold
  EXPECT_EQ(font.m_strFaceName, L"Liberation Sans");
  EXPECT_EQ(font.m_nWeight, 700);
  ASSERT_TRUE(ParseFontDescription(L"Arial:x:bn", font));  // the last weight letter wins
  EXPECT_EQ(font.m_nHeight, 0);
  EXPECT_EQ(font.m_nWeight, 400);
  EXPECT_FALSE(font.m_bItalic);
  // A name of 40 characters is cut to the record's limit of 32.
  ASSERT_TRUE(ParseFontDescription(std::wstring(40, L'f'), font));
  EXPECT_EQ(font.m_strFaceName.size(), 32u);

  // Refused are empty names, a wildcard, index 2 in a list of two, and a negative index.
  for (const wchar_t* bad : {L"", L" :12", L"Ar*al:12", L"2:10", L"-1"}) EXPECT_FALSE(ParseFontDescription(bad, font)) << bad;
  SetFontFamilyNames({});
}

}  // namespace
