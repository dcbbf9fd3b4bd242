/*
 * Feeds a schema one-line statements, which Split cuts into the word lists that Define takes, and
 * then reads the closed schema back or checks a small document with it. Statements and checks run
 * in order on one schema or cursor, so moving a line changes what the later ones mean.
 */
#include "items/xml/xml_doc_type.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "items/xml/xml_document.h"

namespace {

// Blanks separate words and cannot be quoted, so a default or description used in these statements
// has to be a single word.
std::vector<std::wstring> Split(const std::wstring& statement) {
  std::wistringstream in(statement);
  std::vector<std::wstring> words;
  for (std::wstring word; in >> word;) words.push_back(word);
  return words;
}

TEST(XmlDocTypeTest, StatementsAreAcceptedOrRefused) {
  struct SCase {
    const wchar_t* statement;
    bool accepted;
  } cases[] = {
      {L"child a", false},  // no element yet
      {L"root top", false},  // not defined yet
      {L"element top * * * Top yes yes all", true},
      {L"child item 1 3", true},
      {L"child item", false},  // listed already
      {L"child other -1", false},
      {L"child other 2 1", false},
      {L"child other 0 0", false},
      {L"element item", true},
      {L"attribute id yes yes *", false},  // five words
      {L"attribute id yes yes * string no yes", true},
      {L"attribute id no no * string", false},  // defined already
      {L"attribute n no all 0 integer 1 10", false},  // default out of range
      {L"attribute n no all * integer 1 10", true},
      {L"attribute m no all * integer 5 1", false},
      {L"attribute x maybe all * string", false},
      {L"attribute x no all * text", false},
      {L"attribute x no all * number 0.5 1e3", true},
      {L"attribute k no 1 voice valuelist Voice Noise", true},
      {L"element special item", true},
      {L"root top", true},
      {L"name", false},
      {L"close", false},  // no name
      {L"name shop", true},
      {L"bogus", false},
      {L"close", true},
      {L"element late", false},  // closed
  };
  // One schema serves every case, so each row depends on those accepted before it: the attribute
  // rows go to item, the last element defined until special.
  CXmlDocType schema;
  for (const SCase& c : cases) EXPECT_EQ(schema.Define(Split(c.statement)), c.accepted) << c.statement;
  std::wstring text;
  ASSERT_TRUE(schema.GetAttribute(Split(L"!XDTELEMENTS"), text));
  EXPECT_EQ(text, L"4");  // top, item, other (created by a refused child), special
  ASSERT_TRUE(schema.GetAttribute(Split(L"!XDTATTRIBUTES special n"), text));
  // The attribute was stated for item; special has it through its base once the schema is closed.
  // No and all read back as 0 and 2.
  EXPECT_EQ(text, L"n 0 2 * Integer 1 10");
  ASSERT_TRUE(schema.GetAttribute(Split(L"!XDTATTRIBUTES item x"), text));
  EXPECT_EQ(text, L"x 0 2 * Number 0.5 1000");
  ASSERT_TRUE(schema.GetAttribute(Split(L"!XDTCHILDREN top 0"), text));
  EXPECT_EQ(text, L"item 1 3");
  EXPECT_FALSE(schema.GetAttribute(Split(L"!XDTCHILDREN top 1"), text));
}

TEST(XmlDocTypeTest, BasesInACircleAreRefusedAtClose) {
  CXmlDocType schema;
  for (const wchar_t* statement : {L"element a b", L"element b c", L"element c a", L"root a", L"name loop"})
    ASSERT_TRUE(schema.Define(Split(statement))) << statement;
  // Each statement passes alone, because a base may be named before it is defined; the circle
  // shows only when the whole chain is followed at close.
  EXPECT_FALSE(schema.Define(Split(L"close")));
  EXPECT_FALSE(schema.IsClosed());
}

TEST(XmlDocTypeTest, ChecksOfTheCurrentElement) {
  CXmlDocument document(L"<top><item id=\"A\" n=\"3\"/><item id=\"a\"/><special/><box/></top>");
  CXmlDocType schema(&document);
  for (const wchar_t* statement :
       {L"element top", L"child item 1 2", L"element item * top box", L"attribute id yes no * string no yes",
        L"attribute n no yes * integer 1 5", L"element special item", L"element box", L"root top", L"name s",
        L"close"})
    ASSERT_TRUE(schema.Define(Split(statement))) << statement;
  document.SetPosition(0, 0, 0);
  document.FindElement();
  EXPECT_TRUE(schema.CheckChildCounts(L"top"));  // two items; special is not named item
  EXPECT_FALSE(schema.CheckAncestors(L"item", false));  // beside the root: no top above
  EXPECT_TRUE(schema.CheckAncestors(L"item", true));    // inside the root
  document.IntoElement();
  // With no current element the next FindElement begins at the first child of the parent.
  document.SetPosition(document.GetPosition().iParent, 0, 0);
  document.FindElement();  // item A
  EXPECT_FALSE(schema.CheckAttributes(true, true, false));  // "a" equals "A" ignoring case
  // Without the document uniqueness is not looked at, and n = 3 lies within 1 to 5.
  EXPECT_TRUE(schema.CheckAttributes(true, false, false));
  EXPECT_FALSE(schema.CheckAttributeValue(L"item", L"n", L"6"));
  EXPECT_TRUE(schema.CheckAttributeValue(L"item", L"id", L"B"));
  // The second item already has this id, while B above is new among the siblings.
  EXPECT_FALSE(schema.CheckAttributeValue(L"item", L"id", L"a"));
  document.FindElement();
  document.FindElement();  // special
  EXPECT_TRUE(schema.IsA(L"item"));
  EXPECT_FALSE(schema.CheckAttributes(false, false, false));  // inherited required id missing
  std::wstring label;
  document.SetPosition(document.GetPosition().iParent, 0, 0);
  document.FindElement();
  // The label is filled in even though the result is false, so the two are checked apart.
  EXPECT_FALSE(schema.GetDisplayText(label));  // children not shown
  EXPECT_EQ(label, L"3");  // no tag; id not shown, n as its value
}

}  // namespace
