// The text syntax of CXmlDocument: tokenizer, node scanner, element parser,
// entities and the text forms of new nodes. The parser is lenient: it
// indexes elements and checks only that start and end tags pair up.

#include <cstdint>
#include <cstdio>
#include <cwchar>

#include "items/xml/xml_document.h"
#include "shell/core/return_codes.h"
#include "shell/language/code_pages.h"

namespace {

bool IsWhitespace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

// wcschr also finds the terminating zero of its search string, so without the test for zero the
// end of the text would count as a delimiter.
bool IsDelimiter(wchar_t c) { return IsWhitespace(c) || (c != 0 && std::wcschr(L"<>=\\/?!", c) != nullptr); }

// Characters that may follow a name inside a longer expression such as "ab[1]" or "ab/c".
bool IsNameEnd(wchar_t c) { return c == L' ' || c == L'=' || c == L'/' || c == L'['; }

// Offset of the first occurrence of `what` at or after `from`, or -1.
int FindText(const wchar_t* text, int from, const wchar_t* what) {
  const wchar_t* found = std::wcsstr(text + from, what);
  return found ? static_cast<int>(found - text) : -1;
}

struct SEntity {
  wchar_t c;
  const wchar_t* name;  // without the '&'
};
// Each name includes its ';', so "&lt" alone does not match. No name is the start of another, so
// their order does not matter.
constexpr SEntity kEntities[] = {
    {L'<', L"lt;"}, {L'&', L"amp;"}, {L'>', L"gt;"}, {L'\'', L"apos;"}, {L'"', L"quot;"}};

std::wstring CharacterReference(wchar_t c) {
  wchar_t reference[16];
  // ASCII is written in decimal, the rest in hexadecimal: a line feed gives "&#10;", U+4E2D gives
  // "&#x4E2D;".
  std::swprintf(reference, 16, c < 0x80 ? L"&#%u;" : L"&#x%X;", static_cast<unsigned>(c));
  return reference;
}

// The character of a decimal ("&#233;") or hexadecimal ("&#xE9;") reference
// whose ';' stands at or before `end`; 0 when there is none or it names no
// character a document may hold (zero, a surrogate, most control characters).
wchar_t ReadCharacterReference(const wchar_t* text, int& i, int end) {
  // On entry i stands on the '&'. It moves only on success, to the ';', and the caller's loop then
  // steps past that.
  int p = i + 2;
  bool hex = p <= end && text[p] == L'x';
  if (hex) ++p;
  uint32_t value = 0;
  int digits = 0;
  // Stopping once the value passes 0x10FFFF keeps the 32-bit sum from overflowing.
  // "&#99999999999;" stops after seven nines and fails because no ';' follows; "&#x110000;"
  // reaches its ';' and fails the range test.
  for (; p <= end && value <= 0x10FFFF; ++p, ++digits) {
    wchar_t c = text[p];
    int digit = c >= L'0' && c <= L'9'           ? c - L'0'
                : hex && c >= L'a' && c <= L'f' ? c - L'a' + 10
                : hex && c >= L'A' && c <= L'F' ? c - L'A' + 10
                                                : -1;
    if (digit < 0) break;
    value = value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
  }
  if (digits == 0 || p > end || text[p] != L';') return 0;
  bool allowed = value == 0x9 || value == 0xA || value == 0xD || (value >= 0x20 && value <= 0xD7FF) ||
                 (value >= 0xE000 && value <= 0xFFFD) || (value >= 0x10000 && value <= 0x10FFFF);
  if (!allowed) return 0;
  i = p;
  // Values above 0xFFFF survive the cast only where wchar_t has 32 bits, which the tests with
  // "&#x1F600;" count on.
  return static_cast<wchar_t>(value);
}

}  // namespace

bool CXmlDocument::SkipWhitespace(const wchar_t* text, int& offset) {
  while (IsWhitespace(text[offset])) ++offset;
  return text[offset] != 0;
}

// The character at offset itself is tested first. On failure offset stands on the terminating
// zero, which ParseElement reports as the place of a missing element.
bool CXmlDocument::FindChar(const wchar_t* text, int& offset, wchar_t c) {
  while (text[offset] != 0 && text[offset] != c) ++offset;
  return text[offset] != 0;
}

// Token bounds are inclusive, and next is where the following call resumes. A quote opens a string
// only at the start of a token; inside a word it is an ordinary character, so a"b is one token.
bool CXmlDocument::NextToken(SXmlToken& token) {
  const wchar_t* text = token.text;
  int p = token.next;
  if (!SkipWhitespace(text, p)) {
    token.start = token.next = p;
    token.end = p;
    return false;
  }
  token.quoted = false;
  wchar_t c = text[p];
  if (c == L'"' || c == L'\'') {
    token.quoted = true;
    token.start = p + 1;
    int q = p + 1;
    bool closed = FindChar(text, q, c);
    // The quotes stay outside the bounds, so an empty string gives end = start - 1, which
    // GetTokenText returns as empty text.
    token.end = q - 1;
    token.next = closed ? q + 1 : q;
    return true;
  }
  token.start = p;
  if (IsDelimiter(c)) {
    token.end = p;
    token.next = p + 1;
    return true;
  }
  int q = p;
  while (text[q] != 0 && !IsDelimiter(text[q])) ++q;
  token.end = q - 1;
  token.next = q;
  return true;
}

// The token must equal the beginning of name, case included, and name may go on only with an
// IsNameEnd character: token "ab" fits "ab/c" but not "abc".
bool CXmlDocument::TokenMatches(const SXmlToken& token, std::wstring_view name) {
  size_t length = token.end >= token.start ? static_cast<size_t>(token.end - token.start + 1) : 0;
  if (length > name.size() || name.compare(0, length, token.text + token.start, length) != 0) return false;
  return length == name.size() || IsNameEnd(name[length]);
}

std::wstring CXmlDocument::GetTokenText(const SXmlToken& token) {
  if (token.text == nullptr || token.end < token.start) return {};
  int end = token.start;
  while (end <= token.end && token.text[end] != 0) ++end;
  return std::wstring(token.text + token.start, token.text + end);
}

// Classifies the node at token.next and moves next behind it. The result 0 covers the end of the
// text, an end tag and a node without its terminator; next then stays where it was.
int CXmlDocument::ScanNode(SXmlToken& token) {
  const wchar_t* text = token.text;
  int p = token.next;
  token.start = p;
  if (text[p] == 0) return 0;
  if (text[p] != L'<') {
    int q = p;
    bool more = SkipWhitespace(text, q);
    if (!more || text[q] == L'<') {
      token.next = q;
      return kXmlWhitespace;
    }
    FindChar(text, q, L'<');
    token.next = q;
    return kXmlText;
  }
  if (text[p + 1] == 0 || text[p + 2] == 0) return 0;
  auto endAfter = [&](int from, const wchar_t* terminator, int kind) {
    int at = FindText(text, from, terminator);
    if (at < 0) return 0;
    token.next = at + static_cast<int>(std::wcslen(terminator));
    return kind;
  };
  if (text[p + 1] == L'?') return endAfter(p + 2, L"?>", kXmlProcessingInstruction);
  if (text[p + 1] == L'!') {
    if (text[p + 2] == L'[') return endAfter(p + 3, L"]]>", kXmlCData);
    // The search starts behind "<!--" so that "<!-->" is not closed by its own dashes. If the text
    // ends after "<!-", p + 4 would lie beyond the terminating zero.
    if (text[p + 2] == L'-') return endAfter(text[p + 3] == 0 ? p + 3 : p + 4, L"-->", kXmlComment);
    // A document type: brackets nest, quoted strings are skipped whole.
    SXmlToken walk{0, -1, p + 2, text, false};
    // In "<!DOCTYPE d [ <!ELEMENT a (b)> ]>" the first '>' meets level 1 and is passed over; the
    // last meets level 0 and ends the node.
    int level = 0;
    while (NextToken(walk)) {
      if (walk.quoted) continue;
      wchar_t c = text[walk.start];
      if (c == L'[') {
        ++level;
      } else if (c == L']') {
        --level;
      } else if (c == L'>' && level <= 0) {
        token.next = walk.end + 1;
        return kXmlDocumentType;
      }
    }
    return 0;
  }
  if (text[p + 1] == L'/') return 0;
  // For an element next stays on the '<', so a caller that simply continued from next would not
  // move on.
  token.next = p;
  return kXmlElement;
}

// Callers get an index because growing the array can invalidate references to records. The slot is
// reset since ParseElement gives indexes back for reuse.
int CXmlDocument::NewRecord() {
  if (m_nRecordsUsed >= static_cast<int>(m_aRecords.size()))
    m_aRecords.resize(m_aRecords.size() + m_aRecords.size() / 2 + 1);
  m_aRecords[m_nRecordsUsed] = SXmlElement{};
  return m_nRecordsUsed++;
}

// Returns -1 so that ParseElement can pass it straight on. The failing call's record is given
// back, but record 0 stays reserved, because index 0 stands for "no element".
int CXmlDocument::ParseError(const wchar_t* message, const std::wstring* tagName, int offset, int code) {
  m_strError = message;
  m_nErrorCode = code;
  m_nErrorOffset = offset;
  size_t at = m_strError.find(L"%s");
  if (at != std::wstring::npos) m_strError.replace(at, 2, tagName ? *tagName : std::wstring());
  if (m_nRecordsUsed > 1) --m_nRecordsUsed;
  return -1;
}

// Parses the next child of parent. Returns its record index, 0 when the parent's end tag comes
// first, or -1 after an error. While an element is open its nEndTag serves as the read position:
// for a in "<a><b/></a>" it is 3 after the start tag, then 7 behind b, which is the '<' of the end
// tag.
int CXmlDocument::ParseElement(int parent, int depth) {
  const wchar_t* text = Text();
  int n = NewRecord();
  Rec(n).iParent = parent;
  int scan = m_aRecords[parent].nEndTag;
  SXmlToken token{0, -1, 0, text, false};
  std::wstring name;
  int tagEnd = 0;
  for (;;) {
    int lt = scan;
    if (!FindChar(text, lt, L'<')) return ParseError(L"Element tag not found", nullptr, lt);
    Rec(n).nStartTag = lt;
    // If this '<' opens the parent's end tag, the parent's own call checks the name from here.
    Rec(parent).nEndTag = lt;
    token.next = lt + 1;
    if (!NextToken(token)) return ParseError(L"Abrupt end within tag", nullptr, lt);
    if (token.quoted) return ParseError(L"Tag starts with quote", nullptr, lt);
    wchar_t c = text[token.start];
    if (c == L'?' || c == L'!') {
      // Only "<?" and "<!" open a node; "< ?" names nothing and would not move on.
      SXmlToken node{0, -1, lt, text, false};
      const int kind = ScanNode(node);
      if (kind == 0 || kind == kXmlElement) return ParseError(L"Invalid node", nullptr, lt);
      scan = node.next;
      continue;
    }
    if (c == L'/') {
      // The record reserved above is the newest one, so lowering the count frees exactly that one.
      --m_nRecordsUsed;
      return 0;
    }
    // Depth is tested only after the '/' branch, because the deepest permitted element still makes
    // one call at kMaxDepth + 1 to find its end tag.
    name = GetTokenText(token);
    // "stack overflow - probably too deep or infinite recursion"
    if (depth > kMaxDepth) return ParseError(L"Element %s nested too deeply", &name, lt, rc::kStackOverflow);
    tagEnd = token.next;
    if (!FindChar(text, tagEnd, L'>')) return ParseError(L"End of tag not found", nullptr, lt);
    break;
  }
  Rec(n).nStartTagEnd = tagEnd;
  if (text[tagEnd - 1] == L'/') {
    // An empty element has nEndTag on its '/', before nStartTagEnd: "<a/>" gives nStartTag 0,
    // nStartTagEnd 3, nEndTag 2 and nEndTagEnd 3.
    Rec(n).nEndTag = tagEnd - 1;
    Rec(n).nEndTagEnd = tagEnd;
    return n;
  }
  Rec(n).nEndTag = tagEnd + 1;
  int previous = 0;
  for (;;) {
    // The recursion can grow m_aRecords, so records are looked up by index again afterwards.
    int child = ParseElement(n, depth + 1);
    if (child < 0) return -1;
    if (child == 0) break;
    if (previous == 0) {
      Rec(n).iFirstChild = child;
    } else {
      Rec(previous).iNext = child;
    }
    previous = child;
    Rec(n).nEndTag = m_aRecords[child].nEndTagEnd + 1;
  }
  // nEndTag now stands on the '<' of the end tag.
  token.next = m_aRecords[n].nEndTag + 1;
  int count = 0;
  while (NextToken(token)) {
    ++count;
    // Token 1 is the '/', token 2 the name. Later tokens are skipped up to the '>', so "</a junk>"
    // closes a.
    if (count == 2 && !token.quoted && !TokenMatches(token, name))
      return ParseError(L"End tag does not correspond to %s", &name, m_aRecords[n].nEndTag);
    if (count >= 2 && !token.quoted && text[token.start] == L'>') {
      Rec(n).nEndTagEnd = token.start;
      return n;
    }
  }
  return ParseError(L"End tag not completed for element %s", &name, m_aRecords[n].nEndTag);
}

// The walk begins with the token passed in (count 0), which is not itself a candidate. With an
// empty name it stops on the next attribute name, otherwise on the quoted value of the named
// attribute.
bool CXmlDocument::FindAttributeToken(SXmlToken& token, std::wstring_view name) {
  int matched = -1;
  for (int count = 0;; ++count) {
    if (count > 0 && !NextToken(token)) return false;
    if (token.quoted) {
      // Name, '=' and value are consecutive tokens, so in x="1" the value comes two after the
      // name. An unquoted value is not found.
      if (matched >= 0 && count == matched + 2) return true;
      continue;
    }
    wchar_t c = token.text[token.start];
    if (c == L'>' || c == L'/') return false;
    bool isEquals = c == L'=' && token.end == token.start;
    if (!isEquals && count > 0 && matched < 0) {
      if (name.empty()) return true;
      if (TokenMatches(token, name)) matched = count;
    }
  }
}

std::wstring CXmlDocument::EscapeText(std::wstring_view text, bool attribute, bool windows1252) {
  std::wstring out;
  out.reserve(text.size() + text.size() / 10 + 7);
  for (wchar_t c : text) {
    switch (c) {
      case L'<': out += L"&lt;"; break;
      case L'&': out += L"&amp;"; break;
      case L'>': out += L"&gt;"; break;
      case L'\'': out += attribute ? L"&apos;" : L"'"; break;
      case L'"': out += attribute ? L"&quot;" : L"\""; break;
      default:
        // Readers turn a raw line break or tab in an attribute value into a
        // blank, and a character the file's code page lacks cannot be saved:
        // both are written as references, which read back as the character.
        if ((attribute && (c == L'\t' || c == L'\n' || c == L'\r')) || (windows1252 && CharToWindows1252(c) < 0))
          out += CharacterReference(c);
        else
          out += c;
    }
  }
  return out;
}

// Reads the inclusive range in one pass and does not read its own output again: "&amp;lt;" becomes
// "&lt;". An '&' that starts nothing known is copied as it stands.
std::wstring CXmlDocument::UnescapeText(const wchar_t* text, int start, int end) {
  std::wstring out;
  for (int i = start; i <= end && text[i] != 0; ++i) {
    if (text[i] == L'&') {
      if (text[i + 1] == L'#') {
        if (wchar_t c = ReadCharacterReference(text, i, end)) {
          out += c;
          continue;
        }
      }
      const SEntity* hit = nullptr;
      for (const SEntity& entity : kEntities) {
        int length = static_cast<int>(std::wcslen(entity.name));
        // The whole entity must lie in the range: in "x&lt;" i is 1 and length 3, so end must be
        // at least 4.
        if (i + length <= end && std::wcsncmp(text + i + 1, entity.name, length) == 0) {
          hit = &entity;
          break;
        }
      }
      if (hit) {
        out += hit->c;
        i += static_cast<int>(std::wcslen(hit->name));
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Refuses what would end or split a name in this tokenizer. Further XML naming rules are not
// applied, so "1a" passes.
bool CXmlDocument::IsValidName(std::wstring_view name) {
  if (name.empty()) return false;
  for (wchar_t c : name)
    if (c == 0 || IsDelimiter(c) || c == L'"' || c == L'\'' || c == L'&') return false;
  return true;
}

// A refusal leaves out untouched. Only text and whitespace are escaped, so windows1252 has no
// effect on the other kinds.
bool CXmlDocument::CreateNodeText(int kind, std::wstring_view content, std::wstring& out, bool windows1252) {
  std::wstring c(content);
  switch (kind) {
    case kXmlElement:
      if (!IsValidName(content)) return false;
      out = L"<" + c + L"/>";
      return true;
    case kXmlText:
    case kXmlWhitespace:
      out = EscapeText(content, false, windows1252);
      return true;
    case kXmlCData:
      // CDATA has no escapes, so a terminator in the content would end the section early.
      if (c.find(L"]]>") != std::wstring::npos) return false;
      out = L"<![CDATA[" + c + L"]]>";
      return true;
    case kXmlProcessingInstruction:
      // A target must lead, and "?>" would end the instruction early.
      if (c.empty() || IsDelimiter(c[0]) || c.find(L"?>") != std::wstring::npos) return false;
      out = L"<?" + c + L"?>";
      return true;
    case kXmlComment:
      // "--" may not appear in a comment, nor may it end with "-".
      if (c.find(L"--") != std::wstring::npos || (!c.empty() && c.back() == L'-')) return false;
      out = L"<!--" + c + L"-->";
      return true;
    // The content must be the entire declaration, "<!DOCTYPE" included; it is copied unchecked.
    case kXmlDocumentType:
      out = c;
      return true;
    // An unknown kind succeeds with an empty text.
    default:
      out.clear();
      return true;
  }
}
