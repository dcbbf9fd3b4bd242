// Edits of CXmlDocument: each splices the text once and shifts the offsets
// of the records behind the splice, so record indices stay valid.

#include <algorithm>
#include <string>

#include "items/xml/xml_document.h"

namespace {

using Lock = platform::CriticalSectionLock;

bool IsXmlSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

// Nodes written on a line of their own.
bool IsBlockNode(int kind) {
  return kind == kXmlProcessingInstruction || kind == kXmlComment || kind == kXmlDocumentType;
}

}  // namespace

void CXmlDocument::ShiftRecords(int offset, int delta) {
  // The records and the current non-element node move with the text. An
  // offset inside a removed range belongs to removed text; it collapses to
  // the removal point, so that no record ever points outside the text.
  int removedEnd = delta < 0 ? offset - delta : offset;
  auto shift = [&](int32_t& field) {
    if (field >= removedEnd) {
      field += delta;
    } else if (field >= offset) {
      field = delta < 0 ? offset : field + delta;
    }
  };
  auto shiftRecord = [&](int i) {
    SXmlElement& r = Rec(i);
    shift(r.nStartTag);
    shift(r.nStartTagEnd);
    shift(r.nEndTag);
    shift(r.nEndTagEnd);
  };
  if (m_nNodeKind > kXmlElement) shift(m_nNodeOffset);
  SXmlElement& document = Rec(0);
  shift(document.nEndTag);
  shift(document.nEndTagEnd);
  // Every record that starts at or behind the change moves; of those that
  // start before it, only the last one and its ancestors can reach over it.
  auto first = std::lower_bound(m_aOrder.begin(), m_aOrder.end(), offset,
                                [this](int32_t id, int value) { return m_aRecords[id].nStartTag < value; });
  for (auto it = first; it != m_aOrder.end(); ++it) shiftRecord(*it);
  if (first != m_aOrder.begin())
    for (int a = *(first - 1); IsRecord(a); a = m_aRecords[a].iParent) shiftRecord(a);
}

void CXmlDocument::SpliceText(int offset, int length, std::wstring_view text) {
  offset = std::clamp(offset, 0, TextLength());
  length = std::clamp(length, 0, TextLength() - offset);
  ReplaceText(offset, length, text);
  ShiftRecords(offset, static_cast<int>(text.size()) - length);
}

bool CXmlDocument::IsLinked(int element) const {
  for (int steps = 0; steps < m_nRecordsUsed; ++steps) {
    if (element == 0) return true;
    if (!IsRecord(element)) return false;
    int parent = m_aRecords[element].iParent;
    if (parent < 0 || parent >= m_nRecordsUsed) return false;
    int sibling = m_aRecords[parent].iFirstChild;
    while (IsRecord(sibling) && sibling != element) sibling = m_aRecords[sibling].iNext;
    if (sibling != element) return false;
    element = parent;
  }
  return false;
}

CXmlDocument::EDeclaredEncoding CXmlDocument::FindDeclaration() {
  SetPosition(0, 0, 0);
  if (FindNode(kXmlProcessingInstruction) == 0) return EDeclaredEncoding::kNone;
  std::wstring data = GetData();
  if (data.find(L"UTF-8") != std::wstring::npos) return EDeclaredEncoding::kUtf8;
  if (data.find(L"windows-1252") != std::wstring::npos) return EDeclaredEncoding::kWindows1252;
  return EDeclaredEncoding::kNone;
}

bool CXmlDocument::SavesWindows1252() {
  SXmlCursor cursor = GetCursor();
  bool windows1252 = FindDeclaration() == EDeclaredEncoding::kWindows1252;
  SetCursor(cursor);
  return windows1252;
}

bool CXmlDocument::WriteAttribute(int element, std::wstring_view name, std::wstring_view value) {
  if (!IsRecord(element) || !IsValidName(name)) return false;
  std::wstring escaped = EscapeText(value, true, SavesWindows1252());
  const SXmlElement& r = m_aRecords[element];
  // The attributes end where the start tag ends: the '/' of an empty element.
  int tagClose = IsEmptyElement(element) ? r.nEndTag : r.nStartTagEnd;
  SXmlToken token{0, -1, r.nStartTag + 1, Text(), false};
  if (!NextToken(token)) return false;
  if (FindAttributeToken(token, name)) {
    // A quoted value that runs past the start tag's '>' cannot be rewritten
    // without breaking the index.
    if (token.next > r.nStartTagEnd) return false;
    SpliceText(token.start, token.end - token.start + 1, escaped);
    return true;
  }
  if (token.start != tagClose) return false;
  SpliceText(tagClose, 0, L" " + std::wstring(name) + L"=\"" + escaped + L"\"");
  return true;
}

bool CXmlDocument::EraseAttribute(int element, std::wstring_view name) {
  if (!IsRecord(element) || name.empty()) return false;
  const SXmlElement& r = m_aRecords[element];
  SXmlToken token{0, -1, r.nStartTag + 1, Text(), false};
  if (!NextToken(token)) return false;
  while (FindAttributeToken(token, {})) {
    if (!TokenMatches(token, name)) continue;
    SXmlToken value = token;
    if (!NextToken(value) || value.quoted || value.start != value.end || Text()[value.start] != L'=') continue;
    if (!NextToken(value) || !value.quoted) continue;
    int closingQuote = value.end + 1;
    if (value.next != closingQuote + 1 || closingQuote > r.nStartTagEnd) return false;
    // The blank before the name goes with it, unless the next text is glued
    // to the closing quote and would then run into what stood before.
    wchar_t after = Text()[closingQuote + 1];
    int from = token.start;
    if (IsXmlSpace(Text()[from - 1]) && (IsXmlSpace(after) || after == L'>' || after == L'/')) --from;
    SpliceText(from, closingQuote + 1 - from, {});
    return true;
  }
  return false;
}

bool CXmlDocument::SetAttribute(int element, std::wstring_view name, std::wstring_view value) {
  Lock lock(m_csLock);
  return element != 0 && m_nNodeKind == kXmlElement && WriteAttribute(element, name, value);
}

bool CXmlDocument::SetAttribute(std::wstring_view name, std::wstring_view value) {
  Lock lock(m_csLock);
  return SetAttribute(m_iElement, name, value);
}

bool CXmlDocument::SetAttributeInt(int element, std::wstring_view name, int value) {
  return SetAttribute(element, name, std::to_wstring(value));
}

bool CXmlDocument::RemoveAttribute(int element, std::wstring_view name) {
  Lock lock(m_csLock);
  return element != 0 && m_nNodeKind == kXmlElement && EraseAttribute(element, name);
}

int CXmlDocument::Depth(int element) const {
  int depth = 0;
  for (; IsRecord(element) && depth < m_nRecordsUsed; element = m_aRecords[element].iParent) ++depth;
  return depth;
}

CXmlDocument::SInsertion CXmlDocument::LocateInsertion(int parent, int relative, bool withNode, bool insertBefore,
                                                       bool keepWhitespace) {
  SInsertion at;
  bool emptyParent = parent != 0 && IsEmptyElement(parent);
  if (withNode) {
    at.nOffset = insertBefore ? m_nNodeOffset : m_nNodeOffset + m_nNodeLength;
  } else if (relative != 0) {
    at.nOffset = insertBefore ? m_aRecords[relative].nStartTag : m_aRecords[relative].nEndTagEnd + 1;
  } else if (parent != 0) {
    const SXmlElement& p = m_aRecords[parent];
    at.nOffset = emptyParent ? p.nStartTagEnd : insertBefore ? p.nStartTagEnd + 1 : p.nEndTag;
  } else {
    at.nOffset = insertBefore ? 0 : TextLength();
  }
  // New text lands right in front of the next tag, behind the line break
  // that ends the previous one.
  if (!keepWhitespace && !emptyParent) at.nOffset = BreakEnd(at.nOffset);
  // The sibling chain follows the order of the text.
  if (withNode || (relative != 0 && !insertBefore)) {
    at.iPrevious = relative;
  } else if (relative == 0 && insertBefore) {
    at.iPrevious = 0;
  } else {  // before `relative`, or after the last child
    for (int i = m_aRecords[parent].iFirstChild; IsRecord(i) && i != relative; i = m_aRecords[i].iNext) at.iPrevious = i;
  }
  return at;
}

bool CXmlDocument::CanOpen(int parent) {
  // Opening writes the tag name again in the new end tag; a name the parser
  // took leniently (such as ">") would not read back as the same tag, and a
  // start tag ending "//>" would still read as empty.
  if (parent == 0 || !IsEmptyElement(parent)) return true;
  int slash = m_aRecords[parent].nEndTag;
  return IsValidName(GetTagName(parent)) && slash > 0 && m_strText[slash - 1] != L'/';
}

int CXmlDocument::InsertText(int parent, const SInsertion& at, std::wstring_view text, bool breakOnOpen) {
  if (parent == 0 || !IsEmptyElement(parent)) {
    SpliceText(at.nOffset, 0, text);
    return at.nOffset;
  }
  int slash = m_aRecords[parent].nEndTag;
  std::wstring open = breakOnOpen ? L">\r\n" : L">";
  SpliceText(slash, 1, open + std::wstring(text) + L"</" + GetTagName(parent));
  // The old '>' now closes the end tag and has moved with the shift.
  Rec(parent).nStartTagEnd = slash;
  Rec(parent).nEndTag = slash + static_cast<int>(open.size() + text.size());
  return slash + static_cast<int>(open.size());
}

void CXmlDocument::LinkChild(int parent, int previous, int element) {
  int& link = previous != 0 ? Rec(previous).iNext : Rec(parent).iFirstChild;
  Rec(element).iParent = parent;
  Rec(element).iNext = link;
  link = element;
}

void CXmlDocument::AttachElement(int parent, int previous, int element, bool asChild) {
  LinkChild(parent, previous, element);
  InsertOrder(element);
  if (asChild) {
    LandOn(m_iParent, m_iElement, element);
  } else {
    LandOn(parent, element, 0);
  }
}

bool CXmlDocument::AddElement(std::wstring_view name, std::wstring_view data, bool insertBefore, bool asChild) {
  Lock lock(m_csLock);
  if (!IsValidName(name)) return false;
  int parent = asChild ? m_iElement : m_iParent;
  int relative = asChild ? m_iChild : m_iElement;
  if (asChild ? !IsRecord(parent) : parent == 0 && m_aRecords[0].iFirstChild != 0) return false;
  if (!CanOpen(parent)) return false;
  SInsertion at = LocateInsertion(parent, relative, !asChild && m_nNodeKind > kXmlElement, insertBefore, false);

  std::wstring tag(name);
  std::wstring escaped = EscapeText(data, false, SavesWindows1252());
  std::wstring text = data.empty() ? L"<" + tag + L"/>" : L"<" + tag + L">" + escaped + L"</" + tag + L">";
  int start = InsertText(parent, at, text + L"\r\n", true);

  int n = NewRecord();
  SXmlElement& r = m_aRecords[n];
  int nameLength = static_cast<int>(tag.size());
  r.nStartTag = start;
  if (data.empty()) {
    r.nEndTag = start + 1 + nameLength;
    r.nStartTagEnd = r.nEndTagEnd = r.nEndTag + 1;
  } else {
    r.nStartTagEnd = start + 1 + nameLength;
    r.nEndTag = r.nStartTagEnd + 1 + static_cast<int>(escaped.size());
    r.nEndTagEnd = r.nEndTag + 2 + nameLength;
  }
  AttachElement(parent, at.iPrevious, n, asChild);
  return true;
}

bool CXmlDocument::AddSubDocument(std::wstring_view fragment, bool insertBefore, bool asChild) {
  Lock lock(m_csLock);
  int parent = asChild ? m_iElement : m_iParent;
  int relative = asChild ? m_iChild : m_iElement;
  if (!IsRecord(parent) || !CanOpen(parent)) return false;
  // Leading declarations, comments and text of the fragment are dropped.
  std::wstring source(fragment);
  SXmlToken scan{0, -1, 0, source.c_str(), false};
  int kind;
  while ((kind = ScanNode(scan)) != 0 && kind != kXmlElement) {
  }
  if (kind != kXmlElement) return false;
  std::wstring_view body = std::wstring_view(source).substr(static_cast<size_t>(scan.start));

  SInsertion at = LocateInsertion(parent, relative, !asChild && m_nNodeKind > kXmlElement, insertBefore, false);
  const SXmlElement parentBefore = m_aRecords[parent];
  bool opened = IsEmptyElement(parent);
  int used = m_nRecordsUsed;
  int lengthBefore = TextLength();
  int start = InsertText(parent, at, body, true);
  int parentEnd = m_aRecords[parent].nEndTag;
  Rec(parent).nEndTag = start;  // where the parse looks for the element
  int n = ParseElement(parent, Depth(parent) + 1);
  Rec(parent).nEndTag = parentEnd;
  int end = start + static_cast<int>(body.size());
  // The element must close inside the fragment: an end tag found beyond it
  // belongs to the document, not to the new element.
  if (n <= 0 || m_aRecords[n].nStartTag != start || m_aRecords[n].nEndTagEnd >= end) {
    m_nRecordsUsed = used;
    int grown = TextLength() - lengthBefore;
    if (opened) {
      SpliceText(parentBefore.nEndTag, grown + 1, L"/");
    } else {
      SpliceText(start, grown, {});
    }
    Rec(parent) = parentBefore;
    return false;
  }
  AttachElement(parent, at.iPrevious, n, asChild);
  return true;
}

bool CXmlDocument::AddNode(int kind, std::wstring_view content, bool insertBefore) {
  Lock lock(m_csLock);
  std::wstring text;
  if (!CreateNodeText(kind, content, text, SavesWindows1252()) || text.empty()) return false;
  int parent = m_iParent;
  if (kind == kXmlElement && parent == 0 && m_aRecords[0].iFirstChild != 0) return false;  // one root only
  if (!CanOpen(parent)) return false;
  bool block = IsBlockNode(kind);
  SInsertion at = LocateInsertion(parent, m_iElement, m_nNodeKind > kXmlElement, insertBefore, !block);
  int start = InsertText(parent, at, block ? text + L"\r\n" : text, block);
  if (kind == kXmlElement) {
    int n = NewRecord();
    SXmlElement& r = m_aRecords[n];
    r.nStartTag = start;
    r.nEndTag = start + static_cast<int>(text.size()) - 2;
    r.nStartTagEnd = r.nEndTagEnd = r.nEndTag + 1;
    AttachElement(parent, at.iPrevious, n, false);
    return true;
  }
  m_iElement = at.iPrevious;
  m_iChild = 0;
  m_nNodeKind = kind;
  m_nNodeOffset = start;
  m_nNodeLength = static_cast<int>(text.size());
  return true;
}

bool CXmlDocument::SetData(int element, std::wstring_view content, bool asCData) {
  Lock lock(m_csLock);
  if (element == m_iElement && m_nNodeKind > kXmlElement) {
    std::wstring text;
    if (!CreateNodeText(m_nNodeKind, content, text, SavesWindows1252())) return false;
    int offset = m_nNodeOffset;
    SpliceText(offset, m_nNodeLength, text);
    m_nNodeOffset = offset;
    m_nNodeLength = static_cast<int>(text.size());
    if (text.empty()) LandOn(m_iParent, m_iElement, 0);  // the node is gone
    return true;
  }
  if (!IsRecord(element) || m_aRecords[element].iFirstChild != 0 || !CanOpen(element)) return false;
  std::wstring text = asCData && content.find(L"]]>") == std::wstring_view::npos
                          ? L"<![CDATA[" + std::wstring(content) + L"]]>"
                          : EscapeText(content, false, SavesWindows1252());
  if (IsEmptyElement(element)) {
    int slash = m_aRecords[element].nEndTag;
    SpliceText(slash, 1, L">" + text + L"</" + GetTagName(element));
    SXmlElement& r = Rec(element);
    r.nStartTagEnd = slash;
    r.nEndTag = slash + 1 + static_cast<int>(text.size());
  } else {
    const SXmlElement& r = m_aRecords[element];
    SpliceText(r.nStartTagEnd + 1, r.nEndTag - r.nStartTagEnd - 1, text);
  }
  return true;
}

int CXmlDocument::UnlinkElement(int element, bool withWhitespace) {
  SXmlElement r = m_aRecords[element];
  int end = withWhitespace ? BreakEnd(r.nEndTagEnd + 1) : r.nEndTagEnd + 1;

  int previous = 0;
  for (int sibling = m_aRecords[r.iParent].iFirstChild; IsRecord(sibling) && sibling != element;
       sibling = m_aRecords[sibling].iNext)
    previous = sibling;
  if (previous != 0) {
    if (m_aRecords[previous].iNext == element) Rec(previous).iNext = r.iNext;
  } else if (m_aRecords[r.iParent].iFirstChild == element) {
    Rec(r.iParent).iFirstChild = r.iNext;
  }
  Rec(element).iNext = 0;
  EraseOrder(element);
  SpliceText(r.nStartTag, end - r.nStartTag, {});
  return previous;
}

bool CXmlDocument::RemoveElement() {
  Lock lock(m_csLock);
  if (!IsRecord(m_iElement) || m_nNodeKind != kXmlElement) return false;
  LandOn(m_iParent, UnlinkElement(m_iElement, true), 0);
  return true;
}

bool CXmlDocument::RemoveChildElement() {
  Lock lock(m_csLock);
  if (!IsRecord(m_iChild)) return false;
  m_iChild = UnlinkElement(m_iChild, true);
  return true;
}

bool CXmlDocument::RemoveNode() {
  Lock lock(m_csLock);
  int removedAt, preceding;
  if (m_nNodeKind > kXmlElement) {
    removedAt = m_nNodeOffset;
    preceding = m_iElement;
    // A declaration, comment or document type stands on a line of its own
    // (AddNode writes it so): the line break goes with it, or a node added in
    // its place would follow a stray one.
    int end = m_nNodeOffset + m_nNodeLength;
    if (IsBlockNode(m_nNodeKind)) end = BreakEnd(end);
    SpliceText(m_nNodeOffset, end - m_nNodeOffset, {});
  } else if (IsRecord(m_iElement)) {
    removedAt = m_aRecords[m_iElement].nStartTag;
    preceding = UnlinkElement(m_iElement, false);
  } else {
    return false;
  }
  // The new current node is the one just before the removed one.
  LandOn(m_iParent, preceding, 0);
  int p = preceding ? m_aRecords[preceding].nEndTagEnd + 1
                    : IsRecord(m_iParent) ? m_aRecords[m_iParent].nStartTagEnd + 1 : 0;
  while (p < removedAt) {
    SXmlToken node{0, -1, p, Text(), false};
    int kind = ScanNode(node);
    if (kind == 0 || kind == kXmlElement) break;
    m_nNodeKind = kind;
    m_nNodeOffset = node.start;
    m_nNodeLength = node.next - node.start;
    p = node.next;
  }
  return true;
}
