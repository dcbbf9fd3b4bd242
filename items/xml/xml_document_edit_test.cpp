#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "items/xml/xml_document.h"

namespace {

// After any edit, the index must read the same as a fresh parse of the text.
void ExpectIndexMatchesText(CXmlDocument& document) {
  CXmlDocument fresh(document.GetText());
  ASSERT_TRUE(fresh.IsWellFormed());
  document.SetPosition(0, 0, 0);
  std::wstring walked, expected;
  auto walk = [](CXmlDocument& d, std::wstring& out) {
    // Depth first: every element's tag, attribute list and sub-document.
    for (;;) {
      if (d.FindElement()) {
        out += d.GetNodeName() + L"|" + d.GetAttributeName(0) + L"|" + d.GetSubDocument() + L"\n";
        d.IntoElement();
      } else if (!d.OutOfElement()) {
        return;
      }
    }
  };
  walk(document, walked);
  walk(fresh, expected);
  EXPECT_EQ(walked, expected);
}

TEST(XmlEdit, SetsAttributesInPlaceOrAppendsThem) {
  struct Case {
    const wchar_t* text;
    const wchar_t* name;
    const wchar_t* value;
    const wchar_t* result;
  };
  const Case cases[] = {
      {L"<a/>", L"v", L"a\"b", L"<a v=\"a&quot;b\"/>"},
      {L"<a v='1'></a>", L"v", L"a\"b", L"<a v='a&quot;b'></a>"},
      {L"<a v=\"\"><b/></a>", L"v", L"<>", L"<a v=\"&lt;&gt;\"><b/></a>"},
      {L"<a x=\"1\" ><b/></a>", L"y", L"2", L"<a x=\"1\"  y=\"2\"><b/></a>"},
      {L"<a x=\"1\" /><!--t-->", L"x", L"", L"<a x=\"\" /><!--t-->"},
  };
  for (const Case& c : cases) {
    CXmlDocument document(c.text);
    ASSERT_TRUE(document.FindElement()) << c.text;
    EXPECT_TRUE(document.SetAttribute(c.name, c.value)) << c.text;
    EXPECT_EQ(document.GetText(), c.result);
    EXPECT_EQ(document.GetAttribute(c.name), c.value);
    ExpectIndexMatchesText(document);
  }
}

TEST(XmlEdit, RefusesAttributeEditsThatWouldBreakTheText) {
  CXmlDocument document(L"<a x=\"1>2\"><b/></a>");
  EXPECT_FALSE(document.SetAttribute(1, L"x", L"3"));  // no current node
  ASSERT_TRUE(document.FindElement());
  for (const wchar_t* name : {L"", L"a b", L"x>", L"q\"", L"&x"}) EXPECT_FALSE(document.SetAttribute(name, L"v")) << name;
  // The start tag ends inside the quoted value: neither rewriting nor
  // appending can keep the index right.
  EXPECT_FALSE(document.SetAttribute(L"x", L"3"));
  EXPECT_FALSE(document.SetAttribute(L"y", L"3"));
  EXPECT_EQ(document.GetText(), L"<a x=\"1>2\"><b/></a>");
}

TEST(XmlEdit, RemovesAttributesWithTheirLeadingBlank) {
  struct Case {
    const wchar_t* text;
    const wchar_t* name;
    bool removed;
    const wchar_t* result;
  };
  const Case cases[] = {
      {L"<a  x=\"1\">t</a>", L"x", true, L"<a >t</a>"},
      {L"<a x=\"1\" y='2'/>", L"y", true, L"<a x=\"1\"/>"},
      {L"<a x y=\"2\"/>", L"x", false, L"<a x y=\"2\"/>"},
      {L"<a x=1 y=\"2\"/>", L"x", false, L"<a x=1 y=\"2\"/>"},
      {L"<a y=\"2\"/>", L"z", false, L"<a y=\"2\"/>"},
      // Attributes glued together keep the rest of the tag apart.
      {L"<r x=\"1\"y=\"2\"></r>", L"y", true, L"<r x=\"1\"></r>"},
      {L"<r a=\"1\"-b></r>", L"a", true, L"<r -b></r>"},
  };
  for (const Case& c : cases) {
    CXmlDocument document(c.text);
    ASSERT_TRUE(document.FindElement());
    EXPECT_EQ(document.RemoveAttribute(document.GetPosition().iElement, c.name), c.removed) << c.text;
    EXPECT_EQ(document.GetText(), c.result);
    ExpectIndexMatchesText(document);
  }
}

TEST(XmlEdit, EditsShiftEveryRecordBehindThem) {
  CXmlDocument document(L"<r>\r\n<a><b><c>deep</c></b></a>\r\n<d>after</d>\r\n</r>");
  ASSERT_TRUE(document.FindElement(L"/r/a"));
  ASSERT_TRUE(document.SetAttributeInt(document.GetPosition().iElement, L"n", -42));
  EXPECT_EQ(document.GetAttribute(L"n"), L"-42");
  ASSERT_TRUE(document.FindElement(L"/r/a/b/c"));
  EXPECT_EQ(document.GetData(), L"deep");
  ASSERT_TRUE(document.FindElement(L"/r/d"));
  EXPECT_EQ(document.GetData(), L"after");
  ExpectIndexMatchesText(document);
}

TEST(XmlEdit, RemovesElementsWithTheWhitespaceBeforeTheNextTag) {
  CXmlDocument document(L"<r>\r\n<a/>\r\n<b>x</b> tail<c/>\r\n</r>");
  ASSERT_TRUE(document.FindElement(L"/r/b"));
  ASSERT_TRUE(document.RemoveElement());
  EXPECT_EQ(document.GetText(), L"<r>\r\n<a/>\r\n tail<c/>\r\n</r>");
  EXPECT_EQ(document.GetNodeName(), L"a");  // the previous sibling is current
  ASSERT_TRUE(document.RemoveElement());
  EXPECT_EQ(document.GetText(), L"<r>\r\n\r\n tail<c/>\r\n</r>");
  EXPECT_EQ(document.GetNodeKind(), 0);
  EXPECT_FALSE(document.RemoveElement());
  ASSERT_TRUE(document.FindElement());
  EXPECT_EQ(document.GetNodeName(), L"c");
  ExpectIndexMatchesText(document);

  CXmlDocument children(L"<r><a/><b/></r>");
  ASSERT_TRUE(children.FindChildElement(L"b"));
  ASSERT_TRUE(children.RemoveChildElement());
  EXPECT_EQ(children.GetText(), L"<r><a/></r>");
  EXPECT_EQ(children.GetChildSubDocument(), L"<a/>");
  ASSERT_TRUE(children.RemoveChildElement());
  EXPECT_FALSE(children.RemoveChildElement());
  EXPECT_EQ(children.GetText(), L"<r></r>");
}

TEST(XmlEdit, APositionLeftOnARemovedElementReadsNothingHarmful) {
  CXmlDocument document(L"<a><b>gone</b></a>");
  ASSERT_TRUE(document.FindElement(L"/a/b"));
  document.SavePosition(L"b");
  ASSERT_TRUE(document.RemoveElement());
  ASSERT_TRUE(document.RestorePosition(L"b"));
  EXPECT_EQ(document.GetData(), L"");
  EXPECT_EQ(document.GetText(), L"<a></a>");
}

TEST(XmlEdit, DamagedTextsAreReadAndEditedSafely) {
  const std::wstring full =
      L"<?xml version=\"1.0\"?>\r\n<!DOCTYPE r [ <!ELEMENT r ANY> ]>\r\n<r a=\"1\" b='&lt;'>\r\n"
      L"<!-- c --><x><![CDATA[d]]></x>\r\n<y z=\"2\"/>t &amp; u<?p q?></r>\r\n";
  for (size_t cut = 0; cut < full.size(); ++cut) {
    for (wchar_t damage : {L'\0', L'<', L'>', L'"', L'/', L'-'}) {
      std::wstring text = full;
      text[cut] = damage;
      SCOPED_TRACE(testing::Message() << "offset " << cut << " damage " << static_cast<int>(damage));
      CXmlDocument document(text);
      bool wellFormed = document.IsWellFormed();
      // Visit every node of every level, read it, and edit every element.
      for (int steps = 0; steps < 500; ++steps) {
        int kind = document.FindNode(0);
        if (kind == 0) {
          if (!document.OutOfElement()) break;
          continue;
        }
        document.GetNodeName();
        document.GetData();
        document.GetSubDocument();
        document.IsDataCData();
        if (kind == kXmlElement) {
          document.GetAttributeName(1);
          document.SetAttribute(L"n", L"v\"<");
          document.RemoveAttribute(document.GetPosition().iElement, L"a");
          document.IntoElement();
        }
      }
      if (wellFormed) ExpectIndexMatchesText(document);
    }
  }
}

TEST(XmlEdit, ConcurrentEditsAndReadsSeeWholeEdits) {
  CXmlDocument document(L"<r><a/><b>text</b></r>");
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) {
      document.SetPosition(1, 2, 0);
      document.SetAttributeInt(2, L"n", i);
      document.RemoveAttribute(2, L"n");
    }
  });
  for (int i = 0; i < 2000; ++i) {
    CXmlDocument copy(document.GetText());
    ASSERT_TRUE(copy.IsWellFormed());
    ASSERT_TRUE(copy.FindElement(L"/r/b"));
    ASSERT_EQ(copy.GetData(), L"text");
  }
  writer.join();
  EXPECT_EQ(document.GetText(), L"<r><a/><b>text</b></r>");
}

}  // namespace
