#include "items/xml/xml_attribute.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/xml/xml_document.h"

namespace {

std::wstring Read(CXmlDocument& document, std::vector<std::wstring> args) {
  std::wstring text;
  SXmlPosition before = document.GetPosition();
  EXPECT_TRUE(ReadXmlAttribute(document, static_cast<int>(args.size()), args.data(), text)) << args[0];
  SXmlPosition after = document.GetPosition();
  EXPECT_EQ(before.iParent, after.iParent);
  EXPECT_EQ(before.iElement, after.iElement);
  EXPECT_EQ(before.iChild, after.iChild);
  return text;
}

TEST(XmlAttribute, ReadsAtTheCurrentPosition) {
  CXmlDocument document(L"<root><mid><a x=\"1\" y=\"two\">text</a><b/><c><d/><e/></c></mid></root>");
  ASSERT_TRUE(document.FindElement(L"root"));
  ASSERT_TRUE(document.IntoElement());
  ASSERT_TRUE(document.FindElement(L"mid"));
  ASSERT_TRUE(document.IntoElement());
  ASSERT_TRUE(document.FindElement(L"a"));
  struct Case {
    std::vector<std::wstring> args;
    const wchar_t* text;
  } cases[] = {
      {{L"!XROOT"}, L"root"}, {{L"!XPARENT"}, L"mid"},        {{L"!XPARENTPATH"}, L"/root/mid"},
      {{L"!XELEMENTS"}, L"3"}, {{L"!XTAG"}, L"a"},             {{L"5"}, L"a"},
      {{L"!XATTRIBUTES"}, L"2"}, {{L"!XATTR", L"1"}, L"y"},    {{L"!XATTR", L"y"}, L"two"},
      {{L"!XEMPTY"}, L"0"},   {{L"!XCDATA"}, L"0"},           {{L"!XSIZE"}, L"4"},
      {{L"!XDATA"}, L"text"}, {{L"!XCHILDS"}, L"0"},          {{L"!XNODETYPE"}, L"ELEMENT"},
      {{L"!XALL"}, L"a 0 0 0 4 2 x y"},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(document, c.args), c.text) << c.args[0];
  ASSERT_TRUE(document.FindElement(L"c"));
  EXPECT_EQ(Read(document, {L"!XCHILDREN"}), L"2");
  EXPECT_EQ(Read(document, {L"!XEMPTY"}), L"1");
  std::wstring text;
  std::vector<std::wstring> other{L"!PATH"};
  EXPECT_FALSE(ReadXmlAttribute(document, 1, other.data(), text));
  EXPECT_EQ(GetXmlRootTag(document), L"root");
}

TEST(XmlAttribute, CountsChildrenWhateverChildTheCursorHolds) {
  CXmlDocument document(L"<r><a/><b/><c/></r>");
  ASSERT_TRUE(document.FindElement(L"r"));
  ASSERT_TRUE(document.FindChildElement(L"c"));  // on r, its child c current
  EXPECT_EQ(Read(document, {L"!XCHILDREN"}), L"3");
  EXPECT_EQ(Read(document, {L"!XALL"}), L"r 1 0 3 0 0");
}

TEST(XmlAttribute, ReadingKeepsTheCurrentNode) {
  CXmlDocument document(L"<r><a/><!--note--><b/></r>");
  ASSERT_TRUE(document.FindElement(L"r"));
  ASSERT_TRUE(document.IntoElement());
  ASSERT_EQ(document.FindNode(kXmlComment), kXmlComment);
  for (const wchar_t* word : {L"!XROOT", L"!XELEMENTS", L"!XPARENTPATH", L"!XCHILDREN", L"!XALL"}) {
    Read(document, {word});
    EXPECT_EQ(Read(document, {L"!XNODETYPE"}), L"COMMENT") << word;
    EXPECT_EQ(Read(document, {L"!XDATA"}), L"note") << word;
  }
}

}  // namespace
