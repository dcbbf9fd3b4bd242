/*
 * Edits a CXmlDocument through its current position (attributes, elements, nodes, fragments and
 * data) and compares the resulting text character by character. Most tests then call
 * ExpectIndexMatchesText, which walks the edited document and a fresh parse of its text alike, so
 * a stale offset or link shows up as a difference. That walk moves the position, so whatever a
 * test wants to know about the current node has to be read first. The later tests damage a text at
 * each offset, run a writer thread beside a reader, and apply seeded random edits.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>

#include "items/xml/xml_document.h"

namespace {

// After any edit, the index must read the same as a fresh parse of the text.
void ExpectIndexMatchesText(CXmlDocument& document) {
  // Only a text that parses can serve as the reference. The ASSERT returns from this helper alone,
  // so a caller that must stop has to ask gtest for the failure itself.
  CXmlDocument fresh(document.GetText());
  ASSERT_TRUE(fresh.IsWellFormed());
  // The search for elements goes on from the current position, so the walk has to start ahead of
  // the root to see the whole tree. The caller's position is lost.
  document.SetPosition(0, 0, 0);
  std::wstring walked, expected;
  // Each line carries the full source of its element, so a wrong start or end offset changes the
  // string even when the tree has the right shape. For <a x="1"><b/></a> the lines are a|x|<a
  // x="1"><b/></a> and b||<b/>.
  auto walk = [](CXmlDocument& d, std::wstring& out) {
    // Depth first: every element's tag, attribute list and sub-document.
    for (;;) {
      // An element is entered before its next sibling is sought. When a level is used up,
      // OutOfElement makes the parent current again, and the next search goes on behind it; on the
      // document level it returns false and the walk ends.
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

// A missing attribute goes in right before the end of the start tag, behind a blank of its own, so
// <a x="1" > ends up with two blanks ahead of y. An existing one keeps its quote character, and a
// double quote in the value is escaped even between single quotes.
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
    // Reading undoes the escaping. An empty value and a missing attribute both read as an empty
    // string, so for the last row it is the text comparison that proves x is still there.
    EXPECT_EQ(document.GetAttribute(c.name), c.value);
    ExpectIndexMatchesText(document);
  }
}

TEST(XmlEdit, RefusesAttributeEditsThatWouldBreakTheText) {
  CXmlDocument document(L"<a x=\"1>2\"><b/></a>");
  EXPECT_FALSE(document.SetAttribute(1, L"x", L"3"));  // no current node
  ASSERT_TRUE(document.FindElement());
  // Written out as they stand, these names would end the tag early, split into two names or leave
  // no name at all, so the edit is refused before the text changes.
  for (const wchar_t* name : {L"", L"a b", L"x>", L"q\"", L"&x"}) EXPECT_FALSE(document.SetAttribute(name, L"v")) << name;
  // The start tag ends inside the quoted value: neither rewriting nor
  // appending can keep the index right.
  EXPECT_FALSE(document.SetAttribute(L"x", L"3"));
  EXPECT_FALSE(document.SetAttribute(L"y", L"3"));
  EXPECT_EQ(document.GetText(), L"<a x=\"1>2\"><b/></a>");
}

// One blank goes with the attribute: of the two in <a  x="1"> the second stays. A name without a
// quoted value cannot be removed. In <r a="1"-b> the blank has to stay as well, because dropping
// it would give <r-b>, another tag name that </r> no longer closes.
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

// The new attribute n="-42" with its leading blank adds eight characters inside the start tag of
// a. The records of b and c, nested in a, and of d, behind it, must all move by eight, or GetData
// would cut its text from the wrong place.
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

// The whitespace behind an element goes with it only when a tag comes next. Here b is followed by
// " tail" and a by a line break and the same text, so both leave their whitespace in place.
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
  // With no current node left, the search starts again from the first child, which is now c.
  ASSERT_TRUE(document.FindElement());
  EXPECT_EQ(document.GetNodeName(), L"c");
  ExpectIndexMatchesText(document);

  // Removing a child makes its previous sibling the current child, so a second call takes a
  // without another search and a third finds nothing. The emptied parent keeps its pair of tags
  // and does not shrink to <r/>.
  CXmlDocument children(L"<r><a/><b/></r>");
  ASSERT_TRUE(children.FindChildElement(L"b"));
  ASSERT_TRUE(children.RemoveChildElement());
  EXPECT_EQ(children.GetText(), L"<r><a/></r>");
  EXPECT_EQ(children.GetChildSubDocument(), L"<a/>");
  ASSERT_TRUE(children.RemoveChildElement());
  EXPECT_FALSE(children.RemoveChildElement());
  EXPECT_EQ(children.GetText(), L"<r></r>");
}

// Records are numbered from 1 in text order, so b is 2. Neither the saved name nor the bare number
// may lead back to it, since its offsets now belong to other text.
TEST(XmlEdit, APositionLeftOnARemovedElementNoLongerRestores) {
  CXmlDocument document(L"<a><b>gone</b></a>");
  ASSERT_TRUE(document.FindElement(L"/a/b"));
  document.SavePosition(L"b");
  ASSERT_TRUE(document.RemoveElement());
  EXPECT_FALSE(document.RestorePosition(L"b"));
  document.SetPosition(1, 2, 0);  // the removed record, by number
  EXPECT_EQ(document.GetPosition().iElement, 0);
  EXPECT_EQ(document.GetData(), L"");
  EXPECT_EQ(document.GetText(), L"<a></a>");
}

// The third argument of AddElement asks for a place before the current node, the fourth for a
// place among the children of the current element. The new element becomes current in its slot, so
// the calls build on one another and cannot be reordered.
TEST(XmlEdit, AddsElementsWithLineBreaksInTextOrder) {
  CXmlDocument document;
  ASSERT_TRUE(document.AddElement(L"r", L"", false, false));
  EXPECT_EQ(document.GetText(), L"<r/>\r\n");
  EXPECT_FALSE(document.AddElement(L"second", L"", false, false));  // one root only
  // The root is written as <r/>, so the first child has to turn it into a pair of tags, with line
  // breaks around the child.
  ASSERT_TRUE(document.AddElement(L"a", L"", false, true));
  EXPECT_EQ(document.GetText(), L"<r>\r\n<a/>\r\n</r>\r\n");
  EXPECT_EQ(document.GetTagName(document.GetPosition().iChild), L"a");
  ASSERT_TRUE(document.AddElement(L"b", L"", false, true));  // after the child a
  ASSERT_TRUE(document.IntoElement());                       // b is the element now
  // c is placed before b and becomes the current element, which is why the next FindElement
  // arrives at b.
  ASSERT_TRUE(document.AddElement(L"c", L"x<y", true, false));
  EXPECT_EQ(document.GetText(), L"<r>\r\n<a/>\r\n<c>x&lt;y</c>\r\n<b/>\r\n</r>\r\n");
  EXPECT_EQ(document.GetData(), L"x<y");
  ASSERT_TRUE(document.FindElement());
  EXPECT_EQ(document.GetNodeName(), L"b");  // siblings follow the text
  // With a parent but no current element, "before" means ahead of the first child.
  document.SetPosition(1, 0, 0);
  ASSERT_TRUE(document.AddElement(L"first", L"", true, false));
  EXPECT_EQ(document.GetText(), L"<r>\r\n<first/>\r\n<a/>\r\n<c>x&lt;y</c>\r\n<b/>\r\n</r>\r\n");
  ExpectIndexMatchesText(document);

  for (const wchar_t* name : {L"", L"a b", L"<x", L"x/"}) EXPECT_FALSE(document.AddElement(name, L"", false, false)) << name;
  document.SetPosition(0, 0, 0);
  EXPECT_FALSE(document.AddElement(L"c", L"", false, true));  // no current element
}

// Content can only go into <p/> after it has been split into <p> and </p>. An element from
// AddElement and a comment come with line breaks, while text and an element from AddNode are
// written without, as a break there would become part of the content.
TEST(XmlEdit, OpensAnEmptyParent) {
  struct Case {
    int kind;  // 0: AddElement as child
    const wchar_t* content;
    const wchar_t* result;
  };
  const Case cases[] = {
      {0, L"c", L"<p>\r\n<c/>\r\n</p>"},
      {kXmlText, L"text", L"<p>text</p>"},
      {kXmlComment, L"x", L"<p>\r\n<!--x-->\r\n</p>"},
      {kXmlElement, L"e", L"<p><e/></p>"},
  };
  for (const Case& c : cases) {
    CXmlDocument document(L"<p/>");
    ASSERT_TRUE(document.FindElement());
    if (c.kind == 0) {
      ASSERT_TRUE(document.AddElement(c.content, L"", false, true));
    } else {
      ASSERT_TRUE(document.IntoElement());
      ASSERT_TRUE(document.AddNode(c.kind, c.content, false));
      // The new node is current after the call. For an element the content argument is its name,
      // so its data is empty.
      EXPECT_EQ(document.GetData(), c.kind == kXmlElement ? L"" : c.content);
    }
    EXPECT_EQ(document.GetText(), c.result);
    ExpectIndexMatchesText(document);
  }
}

// The added comment brings one line break along and text brings none. Each added node becomes
// current, so the text added "before" refers to the comment, and the next FindNode arrives at that
// comment again.
TEST(XmlEdit, AddsNodesAndRefusesBrokenOnes) {
  CXmlDocument document(L"<r>\r\n<a/>\r\n</r>");
  ASSERT_TRUE(document.FindElement(L"/r/a"));
  ASSERT_TRUE(document.AddNode(kXmlComment, L"after a", false));
  EXPECT_EQ(document.GetText(), L"<r>\r\n<a/>\r\n<!--after a-->\r\n</r>");
  EXPECT_EQ(document.GetNodeKind(), kXmlComment);
  EXPECT_EQ(document.GetData(), L"after a");
  ASSERT_TRUE(document.AddNode(kXmlText, L"1<2", true));  // before the comment, whitespace kept
  EXPECT_EQ(document.GetText(), L"<r>\r\n<a/>\r\n1&lt;2<!--after a-->\r\n</r>");
  EXPECT_EQ(document.GetData(), L"1<2");
  EXPECT_EQ(document.FindNode(0), kXmlComment);
  // One string breaks all four kinds: "--" may not stand in a comment, "?>" would end the
  // instruction, "]]>" would end the section, and an element name may not hold a blank or '>'.
  for (int kind : {kXmlComment, kXmlProcessingInstruction, kXmlCData, kXmlElement})
    EXPECT_FALSE(document.AddNode(kind, L"a--b?>]]> c", false)) << kind;
  EXPECT_FALSE(document.AddNode(kXmlText, L"", false));
  document.SetPosition(0, 0, 0);
  EXPECT_FALSE(document.AddNode(kXmlElement, L"root2", false));
  ASSERT_TRUE(document.AddNode(kXmlProcessingInstruction, L"xml version=\"1.0\"", true));
  EXPECT_EQ(document.GetText(), L"<?xml version=\"1.0\"?>\r\n<r>\r\n<a/>\r\n1&lt;2<!--after a-->\r\n</r>");
  ExpectIndexMatchesText(document);
}

// Here a itself moves along with its descendants, unlike an attribute edit in a, which leaves the
// start of a where it was.
TEST(XmlEdit, ACommentBeforeADeepChildShiftsAllItsDescendants) {
  CXmlDocument document(L"<r><a><b><c>deep</c></b></a></r>");
  ASSERT_TRUE(document.FindElement(L"/r/a"));
  ASSERT_TRUE(document.AddNode(kXmlComment, L"c", true));
  ASSERT_TRUE(document.FindElement(L"/r/a/b/c"));
  EXPECT_EQ(document.GetData(), L"deep");
  ExpectIndexMatchesText(document);
}

TEST(XmlEdit, InsertsFragmentsOrLeavesTheTextAlone) {
  CXmlDocument document(L"<r><p/></r>");
  ASSERT_TRUE(document.FindElement(L"/r/p"));
  // The declaration and the comment ahead of the first element are dropped, while the text behind
  // it is kept. The fragment becomes the current child, so IntoElement then lands on x.
  ASSERT_TRUE(document.AddSubDocument(L"<?xml version=\"1.0\"?>\r\n<!--c--><x><y/></x> word", false, true));
  EXPECT_EQ(document.GetText(), L"<r><p>\r\n<x><y/></x> word</p></r>");
  ASSERT_TRUE(document.IntoElement());
  EXPECT_EQ(document.GetNodeName(), L"x");
  ASSERT_TRUE(document.FindChildElement(L"y"));
  ExpectIndexMatchesText(document);

  const std::wstring before = document.GetText();
  document.SetPosition(0, 1, 0);
  // Wrongly nested tags, unclosed tags, a fragment without an element and an open comment are all
  // refused. The text must come out unchanged, with no part of the fragment written.
  for (const wchar_t* fragment : {L"<x><y></x>", L"<x>", L"<p>", L"no element", L"<!-- open"}) {
    EXPECT_FALSE(document.AddSubDocument(fragment, false, true)) << fragment;
    EXPECT_EQ(document.GetText(), before) << fragment;
  }
  CXmlDocument empty(L"<r><e/></r>");
  ASSERT_TRUE(empty.FindElement(L"/r/e"));
  // The target is an empty element that would have to be opened first. A refused fragment must not
  // leave it as <e></e>.
  EXPECT_FALSE(empty.AddSubDocument(L"<z>", false, true));
  EXPECT_EQ(empty.GetText(), L"<r><e/></r>");
  ExpectIndexMatchesText(empty);
  document.SetPosition(0, 0, 0);
  EXPECT_FALSE(document.AddSubDocument(L"<z/>", false, false));  // not on the document level
}

// An element with child elements refuses data, as the children would be lost. Data holding "]]>"
// cannot go into a single section, so the request for CDATA falls back to escaped text, x]]&gt;.
// Both forms read back as the same string.
TEST(XmlEdit, SetsData) {
  struct Case {
    const wchar_t* text;
    const wchar_t* data;
    bool cdata;
    bool ok;
    const wchar_t* result;
  };
  const Case cases[] = {
      {L"<a><b/></a>", L"x", false, false, L"<a><b/></a>"},
      {L"<a/>", L"1<2", true, true, L"<a><![CDATA[1<2]]></a>"},
      {L"<a/>", L"x]]>", true, true, L"<a>x]]&gt;</a>"},
      {L"<a>old &amp; long</a>", L"", false, true, L"<a></a>"},
      {L"<a></a>", L"new", false, true, L"<a>new</a>"},
  };
  for (const Case& c : cases) {
    CXmlDocument document(c.text);
    ASSERT_TRUE(document.FindElement());
    EXPECT_EQ(document.SetData(document.GetPosition().iElement, c.data, c.cdata), c.ok) << c.text;
    EXPECT_EQ(document.GetText(), c.result);
    if (c.ok) {
      EXPECT_EQ(document.GetData(), c.data);
    }
    ExpectIndexMatchesText(document);
  }
  // A current node is rebuilt in its own form.
  CXmlDocument nodes(L"<r><!--a--><b/></r>");
  ASSERT_TRUE(nodes.FindElement());
  ASSERT_TRUE(nodes.IntoElement());
  ASSERT_EQ(nodes.FindNode(kXmlComment), kXmlComment);
  // A comment is addressed as the current node, by index 0. The refused "x--y" must leave it
  // current, because the next call edits it again.
  EXPECT_FALSE(nodes.SetData(0, L"x--y", false));
  ASSERT_TRUE(nodes.SetData(0, L"longer", false));
  EXPECT_EQ(nodes.GetText(), L"<r><!--longer--><b/></r>");
  EXPECT_EQ(nodes.GetData(), L"longer");
  ExpectIndexMatchesText(nodes);
}

// Unlike RemoveElement, RemoveNode leaves the whitespace behind an element alone. With a gone, the
// two line breaks around it form one run that is current as a single node, so the second call
// removes both.
TEST(XmlEdit, RemovesNodes) {
  CXmlDocument document(L"<r>\r\n<a/>\r\n<b/>\r\n</r>");
  ASSERT_TRUE(document.FindElement(L"/r/a"));
  ASSERT_TRUE(document.RemoveNode());
  EXPECT_EQ(document.GetText(), L"<r>\r\n\r\n<b/>\r\n</r>");
  EXPECT_EQ(document.GetNodeKind(), kXmlWhitespace);
  ASSERT_TRUE(document.RemoveNode());
  EXPECT_EQ(document.GetText(), L"<r><b/>\r\n</r>");
  EXPECT_EQ(document.GetNodeKind(), 0);
  EXPECT_FALSE(document.RemoveNode());
  ASSERT_TRUE(document.FindElement());
  EXPECT_EQ(document.GetNodeName(), L"b");
  ASSERT_EQ(document.FindNode(0), kXmlWhitespace);
  // Removing the whitespace makes the node before it current, here b.
  ASSERT_TRUE(document.RemoveNode());
  EXPECT_EQ(document.GetText(), L"<r><b/></r>");
  EXPECT_EQ(document.GetNodeName(), L"b");
  ExpectIndexMatchesText(document);
}

TEST(XmlEdit, ANodeReplacedInPlaceKeepsTheLayout) {
  // A declaration, comment or document type takes its line break along, so
  // that a new one added before its successor stands where it stood.
  struct Case {
    const wchar_t* text;
    int kind;
    const wchar_t* content;
    const wchar_t* result;
  };
  const Case cases[] = {
      {L"<?xml version=\"1.0\"?>\r\n<r/>\r\n", kXmlProcessingInstruction, L"xml version=\"1.0\" encoding=\"UTF-8\"",
       L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r/>\r\n"},
      {L"<!--c-->\r\n<?xml?>\r\n<r/>", kXmlProcessingInstruction, L"xml v", L"<!--c-->\r\n<?xml v?>\r\n<r/>"},
      {L"<r>\r\n<!--c-->\r\n<a/>\r\n</r>", kXmlComment, L"d", L"<r>\r\n<!--d-->\r\n<a/>\r\n</r>"},
      {L"<!DOCTYPE r>\r\n<r/>", kXmlDocumentType, L"<!DOCTYPE s>", L"<!DOCTYPE s>\r\n<r/>"},
  };
  for (const Case& c : cases) {
    CXmlDocument document(c.text);
    ASSERT_TRUE(document.FindElement(L"/r")) << c.text;
    // The comment stands inside the root, the others on the document level.
    if (c.kind == kXmlComment) {
      ASSERT_TRUE(document.IntoElement());
    } else {
      document.SetPosition(0, 0, 0);
    }
    ASSERT_EQ(document.FindNode(c.kind), c.kind) << c.text;
    ASSERT_TRUE(document.RemoveNode()) << c.text;
    // The removal takes one line break and AddNode writes one. If only one side did so, each
    // replacement would lose a line or add an empty one. A document type is passed as its whole
    // markup, a comment or an instruction only as its inner text.
    ASSERT_TRUE(document.AddNode(c.kind, c.content, true)) << c.text;
    EXPECT_EQ(document.GetText(), c.result);
    ExpectIndexMatchesText(document);
  }
}

// Overwrites each offset in turn with six characters that matter to the parser. Beyond the final
// comparison, the test demands only that reads and edits return, whatever they answer.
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
      // Taken before the edits, because only a text that parsed to begin with can be compared with
      // a fresh parse afterwards.
      bool wellFormed = document.IsWellFormed();
      // Visit every node of every level, read it, and edit every element.
      for (int steps = 0; steps < 500; ++steps) {
        // Visited elements gain new children, so the length of the walk does not follow from the
        // original text. The step limit bounds it.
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
          // The value holds a quote and a '<' that need escaping. The results of the edits are
          // ignored, since a damaged tag may rightly refuse them.
          document.SetAttribute(L"n", L"v\"<");
          document.RemoveAttribute(document.GetPosition().iElement, L"a");
          document.AddElement(L"e", L"d", true, true);
          document.AddSubDocument(L"<f>x</f>", false, true);
          document.IntoElement();
        }
      }
      if (wellFormed) ExpectIndexMatchesText(document);
    }
  }
}

// The writer edits record 2, the element a, which stands ahead of b. The text of b therefore keeps
// moving back and forth while the reader takes copies.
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
    // The reader shares nothing but the text: it parses its own copy and moves only in that, so
    // the writer's position does not matter. A half-done edit would show as a copy that fails to
    // parse or has lost b.
    CXmlDocument copy(document.GetText());
    ASSERT_TRUE(copy.IsWellFormed());
    ASSERT_TRUE(copy.FindElement(L"/r/b"));
    ASSERT_EQ(copy.GetData(), L"text");
  }
  writer.join();
  // Each attribute set is removed again by the same thread, so the starting text must be back once
  // the writer has been joined.
  EXPECT_EQ(document.GetText(), L"<r><a/><b>text</b></r>");
}

}  // namespace

namespace {

TEST(XmlEdit, RandomEditsKeepTheIndexEqualToAFreshParse) {
  // The fixed seed gives the same numbers on every run, so a reported round and step can be
  // reached again. Adding or removing a pick call changes all the edits after it.
  std::mt19937 random(20261212);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 25; ++round) {
    CXmlDocument document(L"<?xml version=\"1.0\"?>\r\n<r a=\"1\">\r\n<x>t</x>\r\n<!-- c -->\r\n<y/>\r\n</r>\r\n");
    for (int step = 0; step < 40; ++step) {
      // Somewhere in the tree: a few moves along levels and into elements.
      document.SetPosition(0, 0, 0);
      for (int moves = pick(10); moves > 0; --moves) {
        if (document.FindElement()) {
          if (pick(2)) document.IntoElement();
        } else if (!document.OutOfElement()) {
          break;
        }
      }
      // The moves may end where no element is current, so iElement can be 0. The edits below then
      // refuse or work on the level itself, and the index must hold either way.
      const SXmlPosition at = document.GetPosition();
      const std::wstring name = L"n" + std::to_wstring(pick(5));
      const bool before = pick(2) != 0;
      switch (pick(7)) {
        case 0: document.AddElement(name, pick(2) ? L"" : L"d<&>", before, pick(2) != 0); break;
        // The value has both kinds of quote, so it needs escaping whichever one encloses it.
        case 1: document.SetAttribute(name, L"v\"'<&"); break;
        case 2: document.RemoveAttribute(at.iElement, pick(2) ? name : L"a"); break;
        case 3: if (at.iParent != 0) document.RemoveElement(); break;  // the root stays
        case 4: document.AddNode(kXmlComment, L"note", before); break;
        case 5: document.SetData(at.iElement, L"x&y", pick(2) != 0); break;
        case 6: document.AddSubDocument(L"<f g=\"1\"><h/>text</f>", before, pick(2) != 0); break;
      }
      ExpectIndexMatchesText(document);
      // A failed ASSERT in the helper does not end this test. Stopping at the first bad step keeps
      // later steps from reporting damage that only follows from it.
      if (::testing::Test::HasFatalFailure() || ::testing::Test::HasNonfatalFailure()) {
        ADD_FAILURE() << "round " << round << ", step " << step;
        return;
      }
    }
  }
}

}  // namespace
