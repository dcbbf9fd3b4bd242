/*
 * Checks how a CXmlDocument is read: moving by path, by child, by node and by attribute, and
 * reading names, data, attributes and source text at the place reached. A position is made of
 * three record numbers, for parent, element and child, where 0 stands for none. Searches go on
 * from the current position, so the calls within a test depend on their order, and the checks
 * after a failed search show that it left the position alone. Most tests share one small catalog
 * text.
 */
#include "items/xml/xml_document.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The two a elements differ on purpose: only the first has an x inside, only the second has a b
// and the attribute kind. Paths and attribute searches can therefore tell which one was reached.
// The line breaks count as nodes for FindNode but not for the element searches.
const wchar_t kCatalog[] =
    L"<?xml version=\"1.0\"?>\r\n"
    L"<catalog>\r\n"
    L"<a id=\"1\"><x/></a>\r\n"
    L"<a id=\"2\" kind='Big'><b>two</b></a>\r\n"
    L"<!-- note -->\r\n"
    L"<c/>\r\n"
    L"</catalog>\r\n";

// The <b> stands inside a CDATA section, so it is plain characters and must not become a child of
// a.
TEST(XmlDocument, IndexesElementsAndIgnoresNonElementNodes) {
  CXmlDocument document(L"<a><!-- x --><?pi?><![CDATA[<b>]]></a>");
  ASSERT_TRUE(document.IsWellFormed());
  ASSERT_TRUE(document.FindElement());
  EXPECT_EQ(document.GetTagName(document.GetPosition().iElement), L"a");
  EXPECT_FALSE(document.FindChildElement());
  EXPECT_FALSE(document.FindElement());  // nothing after the root is indexed
}

TEST(XmlDocument, FindsElementsByPath) {
  CXmlDocument document(kCatalog);
  ASSERT_TRUE(document.FindElement(L"catalog"));
  ASSERT_TRUE(document.IntoElement());
  ASSERT_TRUE(document.FindElement(L"a"));
  EXPECT_EQ(document.GetAttribute(L"id"), L"1");
  ASSERT_TRUE(document.FindElement(L"a"));
  EXPECT_EQ(document.GetAttribute(L"id"), L"2");
  // The failed search stays on the second a, and so the following "*" finds c, the next sibling,
  // and not the first a again.
  EXPECT_FALSE(document.FindElement(L"a"));
  EXPECT_EQ(document.GetAttribute(L"id"), L"2");  // unchanged on failure
  ASSERT_TRUE(document.FindElement(L"*"));
  EXPECT_EQ(document.GetTagName(document.GetPosition().iElement), L"c");

  // A path from the root works from anywhere; descent follows only the
  // first element matching each step.
  ASSERT_TRUE(document.FindElement(L"/catalog/a/x"));
  EXPECT_EQ(document.GetTagName(document.GetPosition().iParent), L"a");
  // The step "a" settles on the first a, which holds only x. The search does not come back to try
  // the second a, although that one has a b.
  EXPECT_FALSE(document.FindElement(L"/catalog/a/b"));
  EXPECT_TRUE(document.FindElement(L"/catalog/*/*"));
  EXPECT_FALSE(document.FindElement(L"/Catalog"));  // case matters
}

TEST(XmlDocument, MovesThroughChildrenAndLevels) {
  CXmlDocument document(kCatalog);
  ASSERT_TRUE(document.FindChildElement(L"a"));  // finds the root first
  SXmlPosition p = document.GetPosition();
  EXPECT_EQ(document.GetTagName(p.iElement), L"catalog");
  EXPECT_EQ(document.GetTagName(p.iChild), L"a");
  // Repeated calls go on behind the current child, so the same name yields the second a and then
  // nothing.
  ASSERT_TRUE(document.FindChildElement(L"a"));
  EXPECT_NE(document.GetPosition().iChild, p.iChild);
  EXPECT_FALSE(document.FindChildElement(L"a"));
  ASSERT_TRUE(document.IntoElement());  // the second a becomes the element
  EXPECT_EQ(document.GetAttribute(L"kind"), L"Big");
  ASSERT_TRUE(document.OutOfElement());
  EXPECT_EQ(document.GetTagName(document.GetPosition().iElement), L"catalog");
  EXPECT_EQ(document.GetPosition().iParent, 0);
  EXPECT_FALSE(document.OutOfElement());

  // A multi-step path moves the element to the found element's parent.
  CXmlDocument deep(kCatalog);
  EXPECT_FALSE(deep.FindChildElement(L"a/b"));  // the first a has no b
  // The root was passed on the way but is not kept when the path fails, so there is still no
  // current node.
  EXPECT_EQ(deep.GetNodeKind(), 0);
  ASSERT_TRUE(deep.FindChildElement(L"a/x"));
  SXmlPosition q = deep.GetPosition();
  EXPECT_EQ(deep.GetTagName(q.iChild), L"x");
  EXPECT_EQ(deep.GetTagName(q.iElement), L"a");
  EXPECT_EQ(deep.GetTagName(q.iParent), L"catalog");
}

// FindNode returns the kind it found, or 0 at the end of the level. The argument 0 accepts the
// next node of whatever kind, whitespace included, while another value skips nodes until that kind
// turns up.
TEST(XmlDocument, FindsNodesOnOneLevel) {
  CXmlDocument document(kCatalog);
  EXPECT_EQ(document.FindNode(0), kXmlProcessingInstruction);
  EXPECT_EQ(document.GetNodeName(), L"xml");
  EXPECT_EQ(document.GetData(), L"xml version=\"1.0\"");
  EXPECT_EQ(document.FindNode(0), kXmlWhitespace);
  EXPECT_EQ(document.GetNodeName(), L"#text");
  EXPECT_EQ(document.FindNode(0), kXmlElement);
  EXPECT_EQ(document.GetNodeName(), L"catalog");
  ASSERT_TRUE(document.IntoElement());
  // Elements are passed over, never entered.
  EXPECT_EQ(document.FindNode(kXmlComment), kXmlComment);
  EXPECT_EQ(document.GetData(), L" note ");
  EXPECT_EQ(document.GetNodeName(), L"#comment");
  EXPECT_EQ(document.FindNode(kXmlElement), kXmlElement);
  EXPECT_EQ(document.GetNodeName(), L"c");
  EXPECT_EQ(document.FindNode(kXmlElement), 0);  // stops at the end tag

  // Nodes behind the root belong to the document level too, and the root is passed over on the way
  // to them.
  CXmlDocument trailer(L"<r/><?after x?>");
  EXPECT_EQ(trailer.FindNode(kXmlProcessingInstruction), kXmlProcessingInstruction);
  EXPECT_EQ(trailer.GetNodeName(), L"after");

  CXmlDocument empty(L"<r><e/></r>");
  ASSERT_TRUE(empty.FindElement(L"/r/e"));
  ASSERT_TRUE(empty.IntoElement());
  // An element written as <e/> has no content, so the search must not run on into what follows it
  // in the parent.
  EXPECT_EQ(empty.FindNode(0), 0);

  // The '>' of the inner declaration must not end the document type, or the rest of it would be
  // read as text. A section splits off from the text before it as a node of its own.
  CXmlDocument types(L"<!DOCTYPE d [ <!ELEMENT a (b)> ]><a>t &amp; u<![CDATA[c]]></a>");
  EXPECT_EQ(types.FindNode(0), kXmlDocumentType);
  EXPECT_EQ(types.GetNodeName(), L"d");
  ASSERT_EQ(types.FindNode(0), kXmlElement);
  ASSERT_TRUE(types.IntoElement());
  EXPECT_EQ(types.FindNode(0), kXmlText);
  EXPECT_EQ(types.GetData(), L"t & u");
  EXPECT_EQ(types.FindNode(0), kXmlCData);
  EXPECT_EQ(types.GetData(), L"c");
  EXPECT_EQ(types.GetNodeName(), L"#cdata-section");
}

// Whitespace ahead of a section is ignored, and a text behind it is left out. If other text comes
// first, the content reads as plain text with the section markup in it. A split "]]>" is joined
// from "x ]]" and "> z" to "x ]]> z".
TEST(XmlDocument, ReadsElementData) {
  struct Case {
    const wchar_t* text;
    const wchar_t* data;
    bool cdata;
  };
  const Case cases[] = {
      {L"<a>x &amp; y</a>", L"x & y", false},
      {L"<a>  <![CDATA[1<2]]></a>", L"1<2", true},
      {L"<a><![CDATA[&amp;]]> tail</a>", L"&amp;", true},
      {L"<a>t<![CDATA[z]]></a>", L"t<![CDATA[z]]>", false},
      {L"<a><b/></a>", L"", false},
      {L"<a/>", L"", false},
      {L"<a> padded </a>", L" padded ", false},
      {L"<a><![CDATA[]]></a>", L"", true},
      // Sections with nothing but whitespace between them read as one text,
      // so a "]]>" written across two sections comes back whole.
      {L"<s><![CDATA[a]]><![CDATA[b]]></s>", L"ab", true},
      {L"<s><![CDATA[x ]]]]><![CDATA[> z]]></s>", L"x ]]> z", true},
      {L"<s>\r\n <![CDATA[a]]>\r\n <![CDATA[]]> <![CDATA[b]]>\t</s>", L"ab", true},
      // Other content after the first section is not joined.
      {L"<s><![CDATA[a]]><!-- c --><![CDATA[b]]></s>", L"a", true},
      {L"<s><![CDATA[a]]><![CDATA[b]]>t</s>", L"a", true},
  };
  for (const Case& c : cases) {
    CXmlDocument document(c.text);
    ASSERT_TRUE(document.FindElement()) << c.text;
    EXPECT_EQ(document.GetData(), c.data) << c.text;
    // The flag tells an empty section from an empty element, as the data is an empty string for
    // both.
    EXPECT_EQ(document.IsDataCData(), c.cdata) << c.text;
  }
}

TEST(XmlDocument, ReadsAttributes) {
  CXmlDocument document(L"<a x=\"1\" y='2 &lt;' z=3 w = \"4\"></a>");
  EXPECT_EQ(document.GetAttribute(1, L"x"), L"");  // no current node yet
  ASSERT_TRUE(document.FindElement());
  EXPECT_EQ(document.GetAttribute(L"x"), L"1");
  EXPECT_EQ(document.GetAttribute(L"y"), L"2 <");
  EXPECT_EQ(document.GetAttribute(L"z"), L"");  // unquoted values are no values
  EXPECT_EQ(document.GetAttribute(L"w"), L"4");
  EXPECT_EQ(document.GetAttribute(L""), L"");
  // The index counts names, not pairs of name and value. In z=3 the unquoted 3 counts as a name of
  // its own, which moves w from index 3 to 4.
  const wchar_t* names[] = {L"x", L"y", L"z", L"3", L"w", L""};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(document.GetAttributeName(i), names[i]) << i;
  EXPECT_EQ(document.GetAttributeName(-1), L"");
}

// A quote never closed takes the rest of the text as the value, while the
// element ends at the next '>' and what follows is parsed as ever; the
// first of duplicate attributes is the one read; names take any character
// that is no delimiter.
TEST(XmlDocument, ReadsLenientAttributesAsTheyCome) {
  CXmlDocument unclosed(L"<a x=\"1><b/></a>");
  ASSERT_TRUE(unclosed.IsWellFormed()) << unclosed.GetError();
  ASSERT_TRUE(unclosed.FindElement());
  EXPECT_EQ(unclosed.GetAttribute(L"x"), L"1><b/></a>");
  EXPECT_TRUE(unclosed.FindChildElement(L"b"));
  CXmlDocument duplicate(L"<a k=\"1\" k=\"2\" <c& d.é=\"3\"></a>");
  ASSERT_TRUE(duplicate.IsWellFormed()) << duplicate.GetError();
  ASSERT_TRUE(duplicate.FindElement());
  EXPECT_EQ(duplicate.GetAttribute(L"k"), L"1");
  EXPECT_EQ(duplicate.GetAttribute(L"d.é"), L"3");
}

TEST(XmlDocument, FindsElementsByAttribute) {
  CXmlDocument document(kCatalog);
  ASSERT_TRUE(document.FindElement());
  ASSERT_TRUE(document.IntoElement());
  // Without a value it is enough that the attribute exists, so the first a is skipped. The last
  // argument decides whether case matters when values are compared.
  EXPECT_TRUE(document.FindElementWithAttribute(L"kind", std::nullopt, true));
  EXPECT_EQ(document.GetAttribute(L"id"), L"2");
  EXPECT_FALSE(document.FindElementWithAttribute(L"kind", std::nullopt, true));
  EXPECT_EQ(document.GetAttribute(L"id"), L"2");
  // Goes back to the start of the root's children. Otherwise the search would begin behind the
  // second a and miss it for that reason alone.
  document.SetPosition(1, 0, 0);
  EXPECT_FALSE(document.FindElementWithAttribute(L"kind", L"big", true));
  EXPECT_EQ(document.GetNodeKind(), 0);
  EXPECT_TRUE(document.FindElementWithAttribute(L"kind", L"big", false));
  EXPECT_FALSE(document.FindElementWithAttribute(L"", std::nullopt, false));
}

// The line break behind a is followed by <b/> and belongs to the source of a. The blank behind b
// leads into text, so it stays out.
TEST(XmlDocument, SubDocumentTakesTrailingWhitespaceOnlyBeforeATag) {
  CXmlDocument document(L"<r><a>1</a>\r\n<b/> text<c/></r>");
  ASSERT_TRUE(document.FindElement(L"/r/a"));
  EXPECT_EQ(document.GetSubDocument(), L"<a>1</a>\r\n");
  ASSERT_TRUE(document.FindElement(L"b"));
  EXPECT_EQ(document.GetSubDocument(), L"<b/>");
  // Leaving the level makes r the element and b its child, so the same source is now read through
  // the child.
  ASSERT_TRUE(document.OutOfElement());
  EXPECT_EQ(document.GetChildSubDocument(), L"<b/>");
  EXPECT_EQ(document.GetSubDocument(0), L"");
}

TEST(XmlDocument, NamedPositions) {
  CXmlDocument document(kCatalog);
  ASSERT_TRUE(document.FindChildElement(L"a"));
  EXPECT_TRUE(document.SavePosition(L"first"));
  ASSERT_TRUE(document.FindChildElement(L"a"));
  EXPECT_TRUE(document.SavePosition(L"second"));
  EXPECT_FALSE(document.SavePosition(L""));
  // The third argument is a mask of the parts to compare. Both positions have the same parent and
  // element, so 1 and 3 match, while 7 takes in the child, where they differ.
  EXPECT_TRUE(document.IsSamePosition(L"first", L"second", 1));
  EXPECT_TRUE(document.IsSamePosition(L"first", L"second", 3));
  EXPECT_FALSE(document.IsSamePosition(L"first", L"second", 7));
  EXPECT_FALSE(document.IsSamePosition(L"first", L"none", 1));
  EXPECT_TRUE(document.RestorePosition(L"first"));
  ASSERT_TRUE(document.IntoElement());
  EXPECT_EQ(document.GetAttribute(L"id"), L"1");
  EXPECT_FALSE(document.RestorePosition(L"First"));  // names match with case

  EXPECT_TRUE(document.RemovePosition(L"second", false));
  EXPECT_FALSE(document.RemovePosition(L"second", false));

  // Without a name: the entries on the current element, and with the
  // subtree flag those anywhere inside it.
  document.SetDocument(kCatalog);
  ASSERT_TRUE(document.FindElement(L"/catalog/a/x"));
  document.SavePosition(L"inside");
  ASSERT_TRUE(document.FindElement(L"/catalog"));
  document.SavePosition(L"root");
  document.RemovePosition({}, false);
  EXPECT_FALSE(document.RestorePosition(L"root"));
  EXPECT_TRUE(document.RestorePosition(L"inside"));
  ASSERT_TRUE(document.FindElement(L"/catalog"));
  document.RemovePosition({}, true);
  EXPECT_FALSE(document.RestorePosition(L"inside"));

  // A new text invalidates every position.
  document.SavePosition(L"old");
  // The text is the same as before, yet the saved position is gone: it belongs to the parse it was
  // taken from.
  document.SetDocument(kCatalog);
  EXPECT_FALSE(document.RestorePosition(L"old"));
}

// An assignment replaces the text, the current position and the saved names, so "own" is lost.
// Assigning the copy to itself must change nothing, which the checks behind it would notice.
// Giving the source a new text afterwards must not reach the copy.
TEST(XmlDocument, CopiesEverything) {
  CXmlDocument source(kCatalog);
  ASSERT_TRUE(source.FindElement(L"/catalog/c"));
  source.SavePosition(L"c");
  CXmlDocument copy;
  copy.SavePosition(L"own");
  copy = source;
  CXmlDocument& alias = copy;
  copy = alias;
  EXPECT_EQ(copy.GetText(), source.GetText());
  EXPECT_EQ(copy.GetTagName(copy.GetPosition().iElement), L"c");
  EXPECT_FALSE(copy.RestorePosition(L"own"));
  source.SetDocument(L"<other/>");
  EXPECT_TRUE(copy.RestorePosition(L"c"));
  EXPECT_EQ(copy.GetNodeName(), L"c");
}

TEST(XmlDocument, OutOfRangeIndicesReadNothing) {
  CXmlDocument document(L"<a><b/></a>");
  // Numbers without a record behind them turn into 0, meaning no element, and are not stored as
  // given.
  document.SetPosition(7, 99, -3);
  EXPECT_EQ(document.GetPosition().iElement, 0);
  // The text has two records, 1 and 2, so 3 is the first number past the end. 0 reads nothing here
  // because no node is current.
  for (int i : {-1, 0, 3, 1000}) {
    EXPECT_EQ(document.GetTagName(i), L"");
    EXPECT_EQ(document.GetData(i), L"");
    EXPECT_EQ(document.GetSubDocument(i), L"");
  }
}

}  // namespace
