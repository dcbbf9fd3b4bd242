/*
 * Checks the text syntax of CXmlDocument from the bottom up: tokens, node kinds and ends, whole
 * parses with their errors, nesting, entities and the texts of new nodes. The static helpers are
 * called directly on literals, while the parser tests go through SetDocument and read the outcome
 * from the document. Case tables print the text of a failing row, since the assertion line is
 * shared by all rows. Offsets count from 0, lines and columns from 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/xml/xml_document.h"

namespace {

// Marks quoted tokens with "q:", because their text no longer contains the quotes and would look
// like a plain word.
std::vector<std::wstring> Tokens(const wchar_t* text) {
  std::vector<std::wstring> tokens;
  SXmlToken token{0, -1, 0, text, false};
  while (CXmlDocument::NextToken(token)) tokens.push_back((token.quoted ? L"q:" : L"") + CXmlDocument::GetTokenText(token));
  return tokens;
}

TEST(XmlTokenizer, SplitsAtDelimitersAndKeepsQuotedTextWhole) {
  EXPECT_EQ(Tokens(L"<a x = \"1 > 2\" y='z'/>"),
            (std::vector<std::wstring>{L"<", L"a", L"x", L"=", L"q:1 > 2", L"y", L"=", L"q:z", L"/", L">"}));
  // Quotes inside a word do not start a string; an unclosed quote runs to the end.
  EXPECT_EQ(Tokens(L"a\"b 'open"), (std::vector<std::wstring>{L"a\"b", L"q:open"}));
  // With only blanks left, start and next move to the terminating zero, here offset 4 after two
  // spaces, CR and LF.
  SXmlToken token{0, -1, 0, L"  \r\n", false};
  EXPECT_FALSE(CXmlDocument::NextToken(token));
  EXPECT_EQ(token.start, 4);
  EXPECT_EQ(token.next, 4);
}

TEST(XmlTokenizer, TokenMatchesNameFollowedByContinuation) {
  SXmlToken token{0, -1, 0, L"ab", false};
  ASSERT_TRUE(CXmlDocument::NextToken(token));
  // The longer names pass because the character after "ab" ends a name; "abc" fails because 'c'
  // does not.
  for (const wchar_t* name : {L"ab", L"ab/c", L"ab[1]", L"ab=x", L"ab c"}) EXPECT_TRUE(CXmlDocument::TokenMatches(token, name)) << name;
  for (const wchar_t* name : {L"a", L"abc", L"AB", L""}) EXPECT_FALSE(CXmlDocument::TokenMatches(token, name)) << name;
}

TEST(XmlScanner, ClassifiesNodesAndFindsTheirEnds) {
  struct Case {
    const wchar_t* text;
    int kind;
    // For an element this is the offset of its own '<', since ScanNode does not move past it.
    int end;  // where the next node starts
  };
  const Case cases[] = {
      {L"", 0, 0},
      {L" \r\n\t<a/>", kXmlWhitespace, 4},
      {L"  ", kXmlWhitespace, 2},
      {L" text <a/>", kXmlText, 6},
      {L"<?xml version=\"1.0\"?><a/>", kXmlProcessingInstruction, 21},
      {L"<?pi no end", 0, 0},
      {L"<![CDATA[<b>]]>x", kXmlCData, 15},
      {L"<!-- - -->x", kXmlComment, 10},
      {L"<!-->", 0, 0},
      {L"<!DOCTYPE d [ <!ELEMENT a (b)> ]><a/>", kXmlDocumentType, 33},
      {L"<!DOCTYPE d SYSTEM \"x>y\">", kXmlDocumentType, 25},
      {L"<!DOCTYPE d [ <!ELEMENT a (b)> ", 0, 0},
      {L"</a>", 0, 0},
      {L"<a", 0, 0},
      {L"<ab>", kXmlElement, 0},
  };
  for (const Case& c : cases) {
    SXmlToken token{0, -1, 0, c.text, false};
    EXPECT_EQ(CXmlDocument::ScanNode(token), c.kind) << c.text;
    // A result of 0 has no following node, so next is compared only for recognised kinds.
    if (c.kind) {
      EXPECT_EQ(token.next, c.end) << c.text;
    }
  }
}

// Each failure has its message and the place where the parse stopped: the
// '<' of the tag at fault, or the end of the text when no tag was left.
TEST(XmlParser, ReportsEachFailureWithItsMessageAndPlace) {
  struct Case {
    const wchar_t* text;
    const wchar_t* error;
    int line;
    int column;
  };
  // The column is the offset within the line plus one: in "<a></b>" the end tag stands at offset
  // 3, so column 4. In "<a>text" no '<' is left, so the place is the end of the text, offset 7 and
  // column 8.
  const Case cases[] = {
      {L"<a></b>", L"End tag does not correspond to a", 1, 4},
      {L"<a></a", L"End tag not completed for element a", 1, 4},
      {L"<a>text", L"Element tag not found", 1, 8},
      {L"<\"a\">", L"Tag starts with quote", 1, 1},
      {L"<a", L"End of tag not found", 1, 1},
      {L"<a><!-- open</a>", L"Invalid node", 1, 4},
      {L"<a>< ?x?></a>", L"Invalid node", 1, 4},
      {L"< !-- c --><a/>", L"Invalid node", 1, 1},
      {L"text only", L"Element tag not found", 1, 10},
      {L"<", L"Abrupt end within tag", 1, 1},
      {L"<r>\r\n  <a>\n  </b>\n</r>", L"End tag does not correspond to a", 3, 3},
      // A lone CR ends a line too; a character beyond the BMP is one column.
      {L"<r>\r<a>\U0001F3B5</b></r>", L"End tag does not correspond to a", 2, 5},
  };
  for (const Case& c : cases) {
    // A new document for each row keeps the error of one case from showing up in the next.
    CXmlDocument document;
    EXPECT_FALSE(document.SetDocument(c.text)) << c.text;
    EXPECT_FALSE(document.IsWellFormed());
    EXPECT_EQ(document.GetError(), c.error) << c.text;
    int line = 0, column = 0;
    EXPECT_TRUE(document.GetErrorPlace(line, column)) << c.text;
    EXPECT_EQ(line, c.line) << c.text;
    EXPECT_EQ(column, c.column) << c.text;
    EXPECT_EQ(document.GetText(), c.text);  // the text stays
    // No element can be reached after a failed parse, even where the start tag was read correctly.
    EXPECT_FALSE(document.FindElement());
  }
  CXmlDocument document;
  ASSERT_FALSE(document.SetDocument(L"<a></b>"));
  // The failure before it had a place, so this also shows that a new text discards the old one.
  EXPECT_FALSE(document.SetDocument(L""));
  int line = 0, column = 0;
  EXPECT_FALSE(document.GetErrorPlace(line, column)) << "an empty text is not parsed";
}

TEST(XmlParser, AcceptsLenientText) {
  // These pass because start tags end at the first '>', attributes are not checked and nothing
  // behind the root element is parsed. In the last text "<c" therefore belongs to the start tag of
  // a, and in the fourth the open "<b>" is ignored.
  for (const wchar_t* text : {L"<a></a junk>", L"<a x=\"1>2\"></a>", L"<a>x & y > z</a>",
                              L"<?xml version=\"1.0\"?>\r\n<!-- c --><!DOCTYPE d [ <!ELEMENT a (b)> ]>lead<a/>trail <b>",
                              L"<a><!-- x --><?pi?><![CDATA[<b>]]></a>", L"<a b=1 b=2 <c></a>"}) {
    CXmlDocument document;
    EXPECT_TRUE(document.SetDocument(text)) << text << " " << document.GetError();
  }
  // The start tag ends at the first '>', inside the quotes.
  CXmlDocument document(L"<a x=\"1>2\"></a>");
  // FindElement must come first, as GetData reads from the current element. The first '>' is at
  // offset 7, so the data runs from offset 8 up to the end tag.
  ASSERT_TRUE(document.FindElement());
  EXPECT_EQ(document.GetData(), L"2\">");
}

TEST(XmlParser, RefusesNestingBeyondTheLimitWithoutExhaustingTheStack) {
  // Builds elements nested in one another: a depth of 2 gives "<e><e></e></e>".
  auto nested = [](int depth) {
    std::wstring text;
    for (int i = 0; i < depth; ++i) text += L"<e>";
    for (int i = 0; i < depth; ++i) text += L"</e>";
    return text;
  };
  CXmlDocument document;
  // Exactly kMaxDepth levels still parse; one more is refused, which fixes the root at depth 1.
  EXPECT_TRUE(document.SetDocument(nested(CXmlDocument::kMaxDepth)));
  EXPECT_FALSE(document.SetDocument(nested(CXmlDocument::kMaxDepth + 1)));
  EXPECT_EQ(document.GetError(), L"Element e nested too deeply");
  EXPECT_EQ(document.GetErrorCode(), 211);
  // Far more levels than the limit must end in the same refusal, since the parser recurses once
  // per level.
  EXPECT_FALSE(document.SetDocument(nested(200000)));
  // Parsing a plain syntax error on the same document shows that the code of the earlier failure
  // is cleared.
  EXPECT_FALSE(document.SetDocument(L"<a></b>"));
  EXPECT_EQ(document.GetErrorCode(), 0);  // a syntax error has no code
}

TEST(XmlEntities, EscapeAndUnescape) {
  EXPECT_EQ(CXmlDocument::EscapeText(L"<a&b>'\"", false), L"&lt;a&amp;b&gt;'\"");
  EXPECT_EQ(CXmlDocument::EscapeText(L"<a&b>'\"", true), L"&lt;a&amp;b&gt;&apos;&quot;");
  auto unescape = [](const wchar_t* text) { return CXmlDocument::UnescapeText(text, 0, static_cast<int>(std::wcslen(text)) - 1); };
  // The '&' produced from "&amp;" must not join the following "lt;" into a second entity.
  EXPECT_EQ(unescape(L"&amp;lt;"), L"&lt;");
  EXPECT_EQ(unescape(L"&lt;&gt;&apos;&quot;&amp;"), L"<>'\"&");
  // Entity names are case-sensitive and need their ';', so only the numeric reference is replaced.
  EXPECT_EQ(unescape(L"&#65;&LT;&lt"), L"A&LT;&lt");
  // An entity is taken only when it ends within the range.
  EXPECT_EQ(CXmlDocument::UnescapeText(L"x&lt;", 0, 3), L"x&lt");
  EXPECT_EQ(CXmlDocument::UnescapeText(L"x&lt;", 0, 4), L"x<");
}

TEST(XmlEntities, CharacterReferencesReadAsTheirCharacterUnlessTheyNameNone) {
  struct Case {
    const wchar_t* text;
    const wchar_t* read;
  };
  // Leading zeros are accepted, but the hexadecimal mark must be a lower-case 'x', so "&#X41;"
  // stays as written.
  const Case cases[] = {
      {L"caf&#233; &#x41;&#x4e2d;&#x1F600;", L"caf\u00e9 A\u4e2d\U0001F600"},
      {L"l1&#10;l2&#9;&#13;", L"l1\nl2\t\r"},
      {L"&#0065;&#x00041;", L"AA"},
      // No character, or none a document may hold: kept as written.
      {L"&#0;&#xD800;&#x110000;&#99999999999;&#1;&#xFFFE;", L"&#0;&#xD800;&#x110000;&#99999999999;&#1;&#xFFFE;"},
      {L"&#;&#x;&#X41;&#65&#x4G;&# 65;", L"&#;&#x;&#X41;&#65&#x4G;&# 65;"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CXmlDocument::UnescapeText(c.text, 0, static_cast<int>(std::wcslen(c.text)) - 1), c.read) << c.text;
  // The ';' must stand within the range.
  EXPECT_EQ(CXmlDocument::UnescapeText(L"&#65;", 0, 3), L"&#65");
}

TEST(XmlEntities, AttributeBreaksAndCharactersOutsideTheCodePageBecomeReferences) {
  // Only attribute values need this, and only there are the breaks replaced; the next check keeps
  // them raw in element text.
  EXPECT_EQ(CXmlDocument::EscapeText(L"l1\nl2\t\r", true), L"l1&#10;l2&#9;&#13;");
  EXPECT_EQ(CXmlDocument::EscapeText(L"l1\nl2\t\r", false), L"l1\nl2\t\r");
  EXPECT_EQ(CXmlDocument::EscapeText(L"\u00e9\u20ac\u4e2d\U0001F600", false), L"\u00e9\u20ac\u4e2d\U0001F600");
  // The code page has the first two characters, which stay raw; the other two become hexadecimal
  // references.
  EXPECT_EQ(CXmlDocument::EscapeText(L"\u00e9\u20ac\u4e2d\U0001F600", false, true), L"\u00e9\u20ac&#x4E2D;&#x1F600;");
}

TEST(XmlNodeText, BuildsNodesAndRefusesTextsThatWouldBreakThem) {
  struct Case {
    int kind;
    const wchar_t* content;
    bool ok;
    const wchar_t* text;
  };
  // The last row uses a kind with no case of its own, which succeeds with an empty text.
  const Case cases[] = {
      {kXmlElement, L"item", true, L"<item/>"},
      {kXmlElement, L"a b", false, L""},
      {kXmlElement, L"a>", false, L""},
      {kXmlElement, L"", false, L""},
      {kXmlText, L"1<2", true, L"1&lt;2"},
      {kXmlCData, L"1<2", true, L"<![CDATA[1<2]]>"},
      {kXmlCData, L"a]]>b", false, L""},
      {kXmlProcessingInstruction, L"pi data", true, L"<?pi data?>"},
      {kXmlProcessingInstruction, L"pi ?> x", false, L""},
      {kXmlComment, L" note ", true, L"<!-- note -->"},
      {kXmlComment, L"a--b", false, L""},
      {kXmlComment, L"ends-", false, L""},
      {kXmlDocumentType, L"<!DOCTYPE d>", true, L"<!DOCTYPE d>"},
      {3, L"x", true, L""},
  };
  for (const Case& c : cases) {
    std::wstring text;
    EXPECT_EQ(CXmlDocument::CreateNodeText(c.kind, c.content, text), c.ok) << c.content;
    // A refused text leaves the output alone, so there is nothing to compare.
    if (c.ok) {
      EXPECT_EQ(text, c.text) << c.content;
    }
  }
}

}  // namespace
