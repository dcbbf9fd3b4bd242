// Edits of CXmlDocument: each splices the text once and shifts the offsets
// of the records behind the splice, so record indices stay valid.

#include <algorithm>
#include <string>

#include "items/xml/xml_document.h"

namespace {

using Lock = platform::CriticalSectionLock;

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

}  // namespace

void CXmlDocument::ShiftRecords(int offset, int delta) {
  // An offset inside a removed range belongs to removed text; it collapses to
  // the removal point, so that no record ever points outside the text.
  int removedEnd = delta < 0 ? offset - delta : offset;
  auto shift = [&](int32_t& field) {
    if (field >= removedEnd) {
      field += delta;
    } else if (field >= offset) {
      field = delta < 0 ? offset : field + delta;
    }
  };
  SXmlElement& document = m_aRecords[0];
  shift(document.nEndTag);
  shift(document.nEndTagEnd);
  for (int i = 1; i < m_nRecordsUsed; ++i) {
    SXmlElement& r = m_aRecords[i];
    shift(r.nStartTag);
    shift(r.nStartTagEnd);
    shift(r.nEndTag);
    shift(r.nEndTagEnd);
  }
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

bool CXmlDocument::WriteAttribute(int element, std::wstring_view name, std::wstring_view value) {
  if (!IsRecord(element) || !IsValidName(name)) return false;
  const SXmlElement& r = m_aRecords[element];
  // The attributes end where the start tag ends: the '/' of an empty element.
  int tagClose = IsEmptyElement(element) ? r.nEndTag : r.nStartTagEnd;
  SXmlToken token{0, -1, r.nStartTag + 1, Text(), false};
  if (!NextToken(token)) return false;
  std::wstring escaped = EscapeText(value, true);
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
    if (IsSpace(Text()[from - 1]) && (IsSpace(after) || after == L'>' || after == L'/')) --from;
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

int CXmlDocument::UnlinkElement(int element) {
  SXmlElement r = m_aRecords[element];
  int end = r.nEndTagEnd + 1;
  int after = end;
  while (after < TextLength() && IsSpace(m_strText[after])) ++after;
  if (after >= TextLength() || m_strText[after] == L'<') end = after;

  int previous = 0;
  int* link = &m_aRecords[r.iParent].iFirstChild;
  while (*link != element && IsRecord(*link)) {
    previous = *link;
    link = &m_aRecords[*link].iNext;
  }
  if (*link == element) *link = r.iNext;
  m_aRecords[element].iNext = 0;
  SpliceText(r.nStartTag, end - r.nStartTag, {});
  return previous;
}

bool CXmlDocument::RemoveElement() {
  Lock lock(m_csLock);
  if (!IsRecord(m_iElement) || m_nNodeKind != kXmlElement) return false;
  LandOn(m_iParent, UnlinkElement(m_iElement), 0);
  return true;
}

bool CXmlDocument::RemoveChildElement() {
  Lock lock(m_csLock);
  if (!IsRecord(m_iChild)) return false;
  m_iChild = UnlinkElement(m_iChild);
  return true;
}
