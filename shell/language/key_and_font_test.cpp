/*
 * Checks two helpers by example: how FormatKeyName spells a key with its modifiers, and how
 * ParseFontDescription splits "name:size:flags" into a font record. The font test also sets the
 * list of family names, which the parser uses to look up a numeric name.
 */
#include <gtest/gtest.h>

#include "shell/core/font_family_names.h"
#include "shell/language/font_description.h"
#include "shell/language/key_name.h"

namespace {

TEST(FormatKeyName, NamesAndDebugKeys) {
  const std::tuple<int, bool, bool, const wchar_t*, int> cases[] = {
      {'5', true, false, L"C5", 0},     {'5', false, true, L"5", 0},     {'A', true, false, L"Ca", 0},
      {'A', false, true, L"A", 0},      {'B', true, false, L"Cb", 2},    {'D', true, true, L"CD", 1},
      {'D', false, false, L"d", 0},     {116, true, true, L"CSF5", 0},   {135, false, false, L"F24", 0},
      {13, false, true, L"Senter", 0},  {111, false, false, L"divide", 0}, {200, true, false, L"C*", 0},
  };
  for (auto& [code, control, shift, expected, result] : cases) {
    // The leading ">" must survive, because the name is appended and does not replace the text.
    std::wstring out = L">";
    EXPECT_EQ(FormatKeyName(out, code, control, shift), result) << code;
    EXPECT_EQ(out, std::wstring(L">") + expected) << code;
  }
}

TEST(ParseFontDescription, FieldsFlagsAndIndexes) {
  // Indexes count from 0 in this list: "1" finds Liberation Sans, while "2" lies past the end and
  // fails below.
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
  // A face name of 40 characters is cut to 32 instead of being refused.
  ASSERT_TRUE(ParseFontDescription(std::wstring(40, L'f'), font));
  EXPECT_EQ(font.m_strFaceName.size(), 32u);

  for (const wchar_t* bad : {L"", L" :12", L"Ar*al:12", L"2:10", L"-1"}) EXPECT_FALSE(ParseFontDescription(bad, font)) << bad;
  // The list outlives the call that set it, so it is emptied again for later tests.
  SetFontFamilyNames({});
}

}  // namespace
