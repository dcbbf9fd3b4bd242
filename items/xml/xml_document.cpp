/*
 * Keeps an XML text together with an array of element records that hold offsets into it and link
 * to one another by index. Loading a text parses it into records; the navigation methods then move
 * one current place, made of parent, element, child and node, and the reading methods cut their
 * answers out of the text there. While an undo frame is open, changes are noted in a journal that
 * a rollback plays backwards. Locking methods call one another with the lock held, so the same
 * thread must be able to take it again; helpers such as ReadAttribute and RebuildOrder take none
 * and count on their caller's.
 */
#include "items/xml/xml_document.h"

#include <algorithm>
#include <cwctype>
#include <new>

namespace {

using Lock = platform::CriticalSectionLock;

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return true;
}

}  // namespace

CXmlDocument::CXmlDocument() {
  // A document built empty is one that files are loaded into: give its named
  // positions a large table, settling for a smaller one when memory is short.
  static const size_t kBuckets[] = {49999, 24989, 12497, 6491, 3299, 1699, 887, 449};
  for (size_t i = 0;; ++i) {
    try {
      m_mapPositions.rehash(kBuckets[i]);
      break;
    } catch (const std::bad_alloc&) {
      if (i + 1 == std::size(kBuckets)) throw;
    }
  }
  Reset({});
}

CXmlDocument::CXmlDocument(std::wstring_view text) { SetDocument(text); }

CXmlDocument::~CXmlDocument() = default;

CXmlDocument& CXmlDocument::operator=(const CXmlDocument& other) {
  if (this == &other) return *this;
  // Copy the other's state under its lock first, so that the two locks are
  // never held together.
  std::wstring text, error;
  int32_t errorCode, errorOffset;
  std::vector<SXmlElement> records;
  std::vector<int32_t> order;
  std::unordered_map<std::wstring, SXmlPosition> positions;
  SXmlPosition position;
  int32_t used, kind, offset, length;
  {
    Lock lock(other.m_csLock);
    text = other.m_strText;
    error = other.m_strError;
    errorCode = other.m_nErrorCode;
    errorOffset = other.m_nErrorOffset;
    records = other.m_aRecords;
    order = other.m_aOrder;
    positions = other.m_mapPositions;
    position = {other.m_iParent, other.m_iElement, other.m_iChild};
    used = other.m_nRecordsUsed;
    kind = other.m_nNodeKind;
    offset = other.m_nNodeOffset;
    length = other.m_nNodeLength;
  }
  Lock lock(m_csLock);
  m_strError = std::move(error);
  m_nErrorCode = errorCode;
  m_nErrorOffset = errorOffset;
  m_iParent = position.iParent;
  m_iElement = position.iElement;
  m_iChild = position.iChild;
  m_nRecordsUsed = used;
  m_nNodeKind = kind;
  m_nNodeOffset = offset;
  m_nNodeLength = length;
  m_aRecords = std::move(records);
  m_aOrder = std::move(order);
  m_strText = std::move(text);
  ++m_nGeneration;
  m_aJournal.clear();
  m_nUndoRecords = 0;
  m_mapPositions.clear();
  m_mapPositions.insert(positions.begin(), positions.end());
  return *this;
}

// Takes no lock: SetDocument holds it already and the constructor has no rival yet. The undo depth
// is left alone, so open frames still pair with their EndUndo.
void CXmlDocument::Reset(std::wstring_view text) {
  // A new document: what a running undo frame noted belongs to the old one.
  ++m_nGeneration;
  m_aJournal.clear();
  m_nUndoRecords = 0;
  m_aOrder.clear();
  m_strText.assign(text);
  // Record 0 is the document itself and not an element, so counting starts at 1 and index 0 is
  // free to mean none.
  m_nRecordsUsed = 1;
  m_iParent = m_iElement = m_iChild = 0;
  m_nNodeKind = m_nNodeOffset = m_nNodeLength = 0;
  m_mapPositions.clear();
  size_t wanted = text.size() / 64 + 8;
  if (m_aRecords.size() < wanted) m_aRecords.resize(wanted);
  m_aRecords[0] = SXmlElement{};
}

bool CXmlDocument::SetDocument(std::wstring_view text) {
  Lock lock(m_csLock);
  Reset(text);
  m_nErrorOffset = -1;
  if (text.empty()) return false;
  int root = ParseElement(0, 1);
  if (root > 0) {
    m_aRecords[0].iFirstChild = root;
    RebuildOrder();
    return true;
  }
  // A failed parse drops the records it had made but keeps the text, which GetText still returns
  // and in which GetErrorPlace counts lines.
  m_aRecords[0] = SXmlElement{};
  m_nRecordsUsed = 1;
  return false;
}

bool CXmlDocument::IsWellFormed() {
  Lock lock(m_csLock);
  return !m_aRecords.empty() && m_aRecords[0].iFirstChild != 0;
}

std::wstring CXmlDocument::GetText() {
  Lock lock(m_csLock);
  return m_strText;
}

std::wstring CXmlDocument::GetError() {
  Lock lock(m_csLock);
  return m_strError;
}

bool CXmlDocument::GetErrorPlace(int& line, int& column) {
  Lock lock(m_csLock);
  if (m_nErrorOffset < 0) return false;
  line = column = 1;
  const int end = std::min(m_nErrorOffset, TextLength());
  for (int i = 0; i < end; ++i) {
    const wchar_t c = m_strText[static_cast<size_t>(i)];
    // CR LF, LF and a lone CR each end a line; the second half of a
    // surrogate pair is no character of its own.
    if (c == L'\n' || (c == L'\r' && (i + 1 == TextLength() || m_strText[static_cast<size_t>(i) + 1] != L'\n'))) {
      ++line;
      column = 1;
    } else if (c < 0xDC00 || c > 0xDFFF) {
      ++column;
    }
  }
  return true;
}

int CXmlDocument::GetErrorCode() {
  Lock lock(m_csLock);
  return m_nErrorCode;
}

// Changes the text alone. The offsets in the records stay as they were, so the caller has to shift
// those behind the edit.
void CXmlDocument::ReplaceText(int start, int length, std::wstring_view text) {
  Lock lock(m_csLock);
  start = std::clamp(start, 0, TextLength());
  length = std::clamp(length, 0, TextLength() - start);
  if (m_nUndoDepth > 0) {
    SUndoEntry entry;
    entry.nKind = SUndoEntry::kText;
    entry.nIndex = start;
    // The entry holds the length of the new text and the characters of the old, since undoing
    // replaces the one by the other. Putting X over the bc of abcd notes index 1, length 1 and bc.
    entry.nLength = static_cast<int32_t>(text.size());
    entry.strText = m_strText.substr(static_cast<size_t>(start), static_cast<size_t>(length));
    m_aJournal.push_back(std::move(entry));
  }
  m_strText.replace(static_cast<size_t>(start), static_cast<size_t>(length), text);
}

std::wstring CXmlDocument::Slice(int start, int end) const {
  start = std::clamp(start, 0, TextLength());
  end = std::clamp(end, start, TextLength());
  return m_strText.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

// Whitespace is passed over only when a tag or the end of the text follows it. In front of other
// characters the offset comes back unchanged, because the blanks belong to that text.
int CXmlDocument::BreakEnd(int offset) const {
  int end = offset;
  while (end < TextLength() && IsSpace(m_strText[end])) ++end;
  return end >= TextLength() || m_strText[end] == L'<' ? end : offset;
}

// True for a self-closed element, where nEndTag is the slash right before the closing bracket: for
// one named a at offset 0 these are 2 and 3. With a separate end tag nEndTag lies behind
// nStartTagEnd.
bool CXmlDocument::IsEmptyElement(int element) const {
  const SXmlElement& r = m_aRecords[element];
  return r.nStartTagEnd == r.nEndTag + 1;
}

void CXmlDocument::LandOn(int parent, int element, int child) {
  m_iParent = parent;
  m_iElement = element;
  m_iChild = child;
  m_nNodeKind = element ? kXmlElement : 0;
  m_nNodeOffset = m_nNodeLength = 0;
}

// ---- Navigation ----

int CXmlDocument::FindElementByPath(int parent, int previous, std::wstring_view path) {
  // Takes the path step by step: a match followed by a slash goes down to that element's children,
  // a mismatch on to the next sibling. The first match of a step is final; if its children do not
  // carry the rest of the path, the result is 0 and its later siblings are not tried.
  size_t p = 0;
  int candidate;
  if (!path.empty() && path[0] == L'/') {
    candidate = m_aRecords[0].iFirstChild;
    p = 1;
  } else if (IsRecord(previous)) {
    candidate = m_aRecords[previous].iNext;
  } else {
    candidate = m_aRecords[parent].iFirstChild;
  }
  while (IsRecord(candidate)) {
    // A path used up accepts the candidate at hand, so an empty path gives the next sibling and
    // one ending in a slash gives the first child.
    if (p >= path.size()) return candidate;
    std::wstring_view rest = path.substr(p);
    size_t consumed = 0;
    if (rest[0] == L'*') {
      consumed = 1;
    } else {
      SXmlToken name{0, -1, m_aRecords[candidate].nStartTag + 1, Text(), false};
      if (NextToken(name) && !name.quoted && TokenMatches(name, rest))
        consumed = static_cast<size_t>(name.end - name.start + 1);
    }
    if (consumed == 0) {
      candidate = m_aRecords[candidate].iNext;
      continue;
    }
    if (consumed < rest.size() && rest[consumed] == L'/') {
      p += consumed + 1;
      candidate = m_aRecords[candidate].iFirstChild;
      continue;
    }
    return candidate;
  }
  return 0;
}

bool CXmlDocument::FindElement(std::wstring_view path) {
  Lock lock(m_csLock);
  int found = FindElementByPath(m_iParent, m_iElement, path);
  if (!found) return false;
  LandOn(m_aRecords[found].iParent, found, 0);
  return true;
}

bool CXmlDocument::FindChildElement(std::wstring_view path) {
  Lock lock(m_csLock);
  SXmlPosition saved = GetPosition();
  int kind = m_nNodeKind, offset = m_nNodeOffset, length = m_nNodeLength;
  if (!m_iElement && !FindElement()) return false;
  int found = FindElementByPath(m_iElement, m_iChild, path);
  if (!found) {
    // FindElement above may have moved the place, and SetPosition resets the node fields, so these
    // are put back separately after it.
    SetPosition(saved);
    m_nNodeKind = kind;
    m_nNodeOffset = offset;
    m_nNodeLength = length;
    return false;
  }
  // The path may have led several levels down, so parent and element come from the record found
  // and not from where the search began.
  int element = m_aRecords[found].iParent;
  LandOn(IsRecord(element) ? m_aRecords[element].iParent : 0, element, found);
  return true;
}

// The current child becomes the current element one level down. With no child chosen the place is
// inside the element but on nothing, and the next search begins at its first child.
bool CXmlDocument::IntoElement() {
  Lock lock(m_csLock);
  if (!m_iElement || m_nNodeKind != kXmlElement) return false;
  LandOn(m_iElement, m_iChild, 0);
  return true;
}

bool CXmlDocument::OutOfElement() {
  Lock lock(m_csLock);
  if (!IsRecord(m_iParent)) return false;
  LandOn(m_aRecords[m_iParent].iParent, m_iParent, m_iElement);
  return true;
}

int CXmlDocument::FindNode(int mask) {
  Lock lock(m_csLock);
  int offset;
  // The scan begins behind the current node, else behind the current element, else at the first
  // character of the parent's content, else at the start of the text. A self-closed parent has no
  // content, and scanning behind it would yield its siblings.
  if (m_nNodeKind > kXmlElement) {
    offset = m_nNodeOffset + m_nNodeLength;
  } else if (IsRecord(m_iElement)) {
    offset = m_aRecords[m_iElement].nEndTagEnd + 1;
  } else if (IsRecord(m_iParent)) {
    if (IsEmptyElement(m_iParent)) return 0;
    offset = m_aRecords[m_iParent].nStartTagEnd + 1;
  } else {
    offset = 0;
  }
  // The scan reads characters while elements are known by record, so this follows along as the
  // last element gone by; its iNext is the record of the next element the scan meets.
  int passed = m_iElement;
  while (offset <= TextLength()) {
    SXmlToken node{0, -1, offset, Text(), false};
    int kind = ScanNode(node);
    if (kind == 0) return 0;
    if (kind == kXmlElement) {
      int element = passed ? m_aRecords[passed].iNext : m_aRecords[m_iParent].iFirstChild;
      if (!IsRecord(element)) return 0;
      if (mask == 0 || (mask & kXmlElement)) {
        LandOn(m_iParent, element, 0);
        return kXmlElement;
      }
      passed = element;
      offset = m_aRecords[element].nEndTagEnd + 1;
      continue;
    }
    if (mask == 0 || (mask & kind)) {
      // On a text or comment the last element passed stays in m_iElement, so a later FindElement
      // or FindNode goes on from the right sibling.
      m_iElement = passed;
      m_iChild = 0;
      m_nNodeKind = kind;
      m_nNodeOffset = node.start;
      m_nNodeLength = node.next - node.start;
      return kind;
    }
    offset = node.next;
  }
  return 0;
}

bool CXmlDocument::FindElementWithAttribute(std::wstring_view name, std::optional<std::wstring_view> value,
                                            bool caseSensitive) {
  Lock lock(m_csLock);
  if (name.empty()) return false;
  int element = m_iElement ? m_aRecords[m_iElement].iNext : m_aRecords[m_iParent].iFirstChild;
  for (; IsRecord(element); element = m_aRecords[element].iNext) {
    std::wstring found;
    if (!ReadAttribute(element, name, found)) continue;
    bool matches = !value ? !found.empty() : caseSensitive ? found == *value : EqualsNoCase(found, *value);
    if (matches) {
      LandOn(m_iParent, element, 0);
      return true;
    }
  }
  if (!m_iElement) LandOn(m_iParent, 0, 0);
  return false;
}

void CXmlDocument::SetPosition(int parent, int element, int child) {
  Lock lock(m_csLock);
  auto valid = [this](int i) { return IsRecord(i) ? i : 0; };
  LandOn(valid(parent), valid(element), valid(child));
}

bool CXmlDocument::SetPosition(const SXmlPosition& position) {
  Lock lock(m_csLock);
  SetPosition(position.iParent, position.iElement, position.iChild);
  return m_iElement != 0;
}

SXmlPosition CXmlDocument::GetPosition() {
  Lock lock(m_csLock);
  return {m_iParent, m_iElement, m_iChild};
}

SXmlCursor CXmlDocument::GetCursor() {
  Lock lock(m_csLock);
  return {{m_iParent, m_iElement, m_iChild}, m_nNodeKind, m_nNodeOffset, m_nNodeLength};
}

void CXmlDocument::SetCursor(const SXmlCursor& cursor) {
  Lock lock(m_csLock);
  SetPosition(cursor.position);
  m_nNodeKind = cursor.nNodeKind;
  m_nNodeOffset = cursor.nNodeOffset;
  m_nNodeLength = cursor.nNodeLength;
}

int CXmlDocument::GetParentElement(int element) {
  Lock lock(m_csLock);
  return IsRecord(element) ? m_aRecords[element].iParent : 0;
}

int CXmlDocument::GetNodeKind() {
  Lock lock(m_csLock);
  return m_nNodeKind;
}

// ---- Reading ----

std::wstring CXmlDocument::GetTagName(int element) {
  Lock lock(m_csLock);
  if (!IsRecord(element)) return {};
  SXmlToken name{0, -1, m_aRecords[element].nStartTag + 1, Text(), false};
  return NextToken(name) ? GetTokenText(name) : std::wstring();
}

std::wstring CXmlDocument::GetNodeName() {
  Lock lock(m_csLock);
  SXmlToken token{0, -1, m_nNodeOffset + 2, Text(), false};
  switch (m_nNodeKind) {
    case kXmlText:
    case kXmlWhitespace: return L"#text";
    case kXmlCData: return L"#cdata-section";
    case kXmlComment: return L"#comment";
    case kXmlProcessingInstruction: return NextToken(token) ? GetTokenText(token) : std::wstring();
    case kXmlDocumentType: return NextToken(token) && NextToken(token) ? GetTokenText(token) : std::wstring();
    default: return GetTagName(m_iElement);
  }
}

// False tells a missing attribute from one that is there but empty, a difference that GetAttribute
// drops. The tag name is read first so that the attribute search begins behind it.
bool CXmlDocument::ReadAttribute(int element, std::wstring_view name, std::wstring& value) {
  if (!IsRecord(element) || name.empty()) return false;
  SXmlToken token{0, -1, m_aRecords[element].nStartTag + 1, Text(), false};
  if (!NextToken(token) || !FindAttributeToken(token, name)) return false;
  value = UnescapeText(Text(), token.start, token.end);
  return true;
}

std::wstring CXmlDocument::GetAttribute(int element, std::wstring_view name) {
  Lock lock(m_csLock);
  std::wstring value;
  if (m_nNodeKind == kXmlElement) ReadAttribute(element, name, value);
  return value;
}

std::wstring CXmlDocument::GetAttribute(std::wstring_view name) {
  Lock lock(m_csLock);
  return GetAttribute(m_iElement, name);
}

std::wstring CXmlDocument::GetAttributeName(int n) {
  Lock lock(m_csLock);
  if (m_nNodeKind != kXmlElement || n < 0 || !IsRecord(m_iElement)) return {};
  SXmlToken token{0, -1, m_aRecords[m_iElement].nStartTag + 1, Text(), false};
  if (!NextToken(token)) return {};
  for (int i = 0; i <= n; ++i)
    if (!FindAttributeToken(token, {})) return {};
  return GetTokenText(token);
}

// Moves from over whitespace even when no section follows, which CDataContent relies on. On
// success from is left behind the closing brackets, and end is exclusive.
bool CXmlDocument::FindCDataSection(int& from, int limit, int& start, int& end) const {
  while (from < limit && IsSpace(m_strText[from])) ++from;
  // Twelve is the shortest section, nine characters to open and three to close. The close must
  // also lie before limit, because the search itself would run on into later elements.
  if (limit - from < 12 || m_strText.compare(from, 9, L"<![CDATA[") != 0) return false;
  size_t close = m_strText.find(L"]]>", from + 9);
  if (close == std::wstring::npos || static_cast<int>(close) + 3 > limit) return false;
  start = from + 9;
  end = static_cast<int>(close);
  from = end + 3;
  return true;
}

bool CXmlDocument::FindCData(int element, int& start, int& end) const {
  int from = m_aRecords[element].nStartTagEnd + 1;
  return FindCDataSection(from, m_aRecords[element].nEndTag, start, end);
}

// Joins the sections when only whitespace stands between and after them: a and b parted by a blank
// read as ab. If anything else follows, from stops short of limit and the first section alone is
// returned.
std::wstring CXmlDocument::CDataContent(int element, int start, int end) const {
  std::wstring joined = Slice(start, end);
  const int limit = m_aRecords[element].nEndTag;
  int from = end + 3, next = 0, nextEnd = 0;
  while (FindCDataSection(from, limit, next, nextEnd)) joined.append(m_strText, next, nextEnd - next);
  return from == limit ? joined : Slice(start, end);
}

std::wstring CXmlDocument::GetData(int element) {
  Lock lock(m_csLock);
  if (element == m_iElement && m_nNodeKind > kXmlElement) {
    // Each case strips the node's own delimiters, such as four and three characters for a comment.
    // UnescapeText takes an inclusive end and Slice an exclusive one, hence the - 1 for text.
    int start = m_nNodeOffset, end = m_nNodeOffset + m_nNodeLength;
    switch (m_nNodeKind) {
      case kXmlComment: return Slice(start + 4, end - 3);
      case kXmlProcessingInstruction: return Slice(start + 2, end - 2);
      case kXmlCData: return Slice(start + 9, end - 3);
      case kXmlText: return UnescapeText(Text(), start, end - 1);
      default: return Slice(start, end);
    }
  }
  if (!IsRecord(element) || m_aRecords[element].iFirstChild || IsEmptyElement(element)) return {};
  int start, end;
  if (FindCData(element, start, end)) return CDataContent(element, start, end);
  const SXmlElement& r = m_aRecords[element];
  return UnescapeText(Text(), r.nStartTagEnd + 1, r.nEndTag - 1);
}

std::wstring CXmlDocument::GetData() {
  Lock lock(m_csLock);
  return GetData(m_iElement);
}

std::wstring CXmlDocument::GetSubDocument(int element) {
  Lock lock(m_csLock);
  if (!IsRecord(element)) return {};
  const SXmlElement& r = m_aRecords[element];
  return Slice(r.nStartTag, BreakEnd(r.nEndTagEnd + 1));
}

std::wstring CXmlDocument::GetSubDocument() {
  Lock lock(m_csLock);
  return GetSubDocument(m_iElement);
}

std::wstring CXmlDocument::GetChildSubDocument() {
  Lock lock(m_csLock);
  return GetSubDocument(m_iChild);
}

bool CXmlDocument::IsDataCData() {
  Lock lock(m_csLock);
  int start, end;
  return IsRecord(m_iElement) && !m_aRecords[m_iElement].iFirstChild && !IsEmptyElement(m_iElement) &&
         FindCData(m_iElement, start, end);
}

int CXmlDocument::CountChildren() {
  Lock lock(m_csLock);
  if (m_nNodeKind != kXmlElement || !IsRecord(m_iElement)) return 0;
  int count = 0;
  for (int i = m_aRecords[m_iElement].iFirstChild; IsRecord(i); i = m_aRecords[i].iNext) ++count;
  return count;
}

// ---- Named positions ----

bool CXmlDocument::SavePosition(std::wstring_view name) {
  Lock lock(m_csLock);
  if (name.empty()) return false;
  std::wstring key(name);
  // Noted before the map changes, so that the journal holds the old entry or the fact that there
  // was none.
  NotePosition(key);
  m_mapPositions[key] = {m_iParent, m_iElement, m_iChild};
  return true;
}

// A saved position has only the three indices and no node, so a name saved on a comment comes back
// on the element passed before it, or on nothing.
bool CXmlDocument::RestorePosition(std::wstring_view name) {
  Lock lock(m_csLock);
  auto it = m_mapPositions.find(std::wstring(name));
  if (name.empty() || it == m_mapPositions.end()) return false;
  // The element of a position may have been removed since.
  if (it->second.iElement != 0 && !IsRecord(it->second.iElement)) return false;
  SetPosition(it->second);
  return true;
}

// A name removes that one entry and the result tells whether it existed. An empty name removes the
// entries on the current element, with subtree also those below it, and returns true even when
// there were none.
bool CXmlDocument::RemovePosition(std::wstring_view name, bool subtree) {
  Lock lock(m_csLock);
  if (!name.empty()) {
    std::wstring key(name);
    NotePosition(key);
    return m_mapPositions.erase(key) > 0;
  }
  // The parent is compared before it is checked, so with no current element the 0 above the root
  // matches, and subtree takes in the positions on all live elements.
  auto inside = [this](int element) {
    // Walk up from the entry's element; the chain is bounded by the records.
    for (int steps = 0; IsRecord(element) && steps < m_nRecordsUsed; ++steps) {
      element = m_aRecords[element].iParent;
      if (element == m_iElement) return true;
    }
    return false;
  };
  std::erase_if(m_mapPositions, [&](const auto& entry) {
    int element = entry.second.iElement;
    bool erase = element == m_iElement || (subtree && inside(element));
    if (erase) NotePosition(entry.first);
    return erase;
  });
  return true;
}

// Bit 1 compares the element, 2 the parent and 4 the child. With mask 0 two names that exist count
// as the same place.
bool CXmlDocument::IsSamePosition(std::wstring_view name1, std::wstring_view name2, int mask) {
  Lock lock(m_csLock);
  auto a = m_mapPositions.find(std::wstring(name1));
  auto b = m_mapPositions.find(std::wstring(name2));
  if (a == m_mapPositions.end() || b == m_mapPositions.end()) return false;
  const SXmlPosition &p = a->second, &q = b->second;
  return (!(mask & 2) || p.iParent == q.iParent) && (!(mask & 1) || p.iElement == q.iElement) &&
         (!(mask & 4) || p.iChild == q.iChild);
}

// Empties the map and hands its entries over, to be put back through PutPosition. Both note what
// they change, so a rollback first undoes what was put and then restores what was taken.
std::vector<std::pair<std::wstring, SXmlPosition>> CXmlDocument::TakePositions() {
  std::vector<std::pair<std::wstring, SXmlPosition>> all(m_mapPositions.begin(), m_mapPositions.end());
  for (const auto& entry : all) NotePosition(entry.first);
  m_mapPositions.clear();
  return all;
}

void CXmlDocument::PutPosition(const std::wstring& name, const SXmlPosition& position) {
  NotePosition(name);
  m_mapPositions[name] = position;
}

// ---- Undo journal ----

CXmlDocument::SUndoMark CXmlDocument::BeginUndo() {
  Lock lock(m_csLock);
  if (m_nUndoDepth++ == 0) {
    // Only the outermost frame starts an epoch. The new number makes the stamps that earlier
    // frames left in m_aTouched stale at once, without clearing the array.
    ++m_nEpoch;
    m_nUndoRecords = m_nRecordsUsed;
    if (m_aTouched.size() < static_cast<size_t>(m_nRecordsUsed)) m_aTouched.resize(static_cast<size_t>(m_nRecordsUsed));
  }
  return {m_aJournal.size(), GetCursor(), m_nRecordsUsed, m_nGeneration};
}

void CXmlDocument::EndUndo(const SUndoMark& mark, bool rollback) {
  Lock lock(m_csLock);
  if (m_nUndoDepth == 0) return;
  // Once the document has been replaced, the journal the mark counts in is gone, so the new
  // contents are kept.
  if (rollback && mark.nGeneration == m_nGeneration) RollBack(mark);
  // An inner frame leaves its entries in the journal, as the outer one may still roll them back.
  if (--m_nUndoDepth == 0) {
    m_aJournal.clear();
    if (m_aJournal.capacity() > 4096) m_aJournal.shrink_to_fit();
  }
}

void CXmlDocument::RollBack(const SUndoMark& mark) {
  // Newest entry first, since a text offset holds only for the text as its own edit left it: after
  // a later insertion at 0, an earlier edit at 3 would be undone in the wrong spot.
  for (size_t k = m_aJournal.size(); k-- > mark.nJournal;) {
    SUndoEntry& entry = m_aJournal[k];
    switch (entry.nKind) {
      case SUndoEntry::kRecord:
        m_aRecords[static_cast<size_t>(entry.nIndex)] = entry.record;
        m_aTouched[static_cast<size_t>(entry.nIndex)] = 0;  // noted again if changed again
        break;
      case SUndoEntry::kText:
        m_strText.replace(static_cast<size_t>(entry.nIndex), static_cast<size_t>(entry.nLength), entry.strText);
        break;
      case SUndoEntry::kPosition:
        if (entry.bHad) m_mapPositions[entry.strText] = entry.position;
        else m_mapPositions.erase(entry.strText);
        break;
    }
  }
  m_aJournal.resize(mark.nJournal);
  // Records added since the mark are dropped by count alone, and the rebuild takes them out of the
  // order list. The cursor comes last because SetPosition checks its indices against the restored
  // records.
  m_nRecordsUsed = mark.nRecordsUsed;
  RebuildOrder();
  SetCursor(mark.cursor);
}

// Copies the record as it stands, so this has to come before the change. The index must lie within
// the range that BeginUndo sized m_aTouched for.
void CXmlDocument::NoteRecord(int i) {
  m_aTouched[static_cast<size_t>(i)] = m_nEpoch;
  SUndoEntry entry;
  entry.nIndex = i;
  entry.record = m_aRecords[static_cast<size_t>(i)];
  m_aJournal.push_back(std::move(entry));
}

void CXmlDocument::NotePosition(const std::wstring& name) {
  if (m_nUndoDepth == 0) return;
  SUndoEntry entry;
  entry.nKind = SUndoEntry::kPosition;
  entry.strText = name;
  auto found = m_mapPositions.find(name);
  entry.bHad = found != m_mapPositions.end();
  if (entry.bHad) entry.position = found->second;
  m_aJournal.push_back(std::move(entry));
}

// ---- Document order ----

void CXmlDocument::RebuildOrder() {
  // Walks the tree without recursion: from each element to its first child, else to its next
  // sibling, else up to the nearest ancestor that has one. Root 1 with children 2 and 4, and 3
  // under 2, gives 1, 2, 3, 4.
  m_aOrder.clear();
  int element = m_aRecords[0].iFirstChild;
  while (IsRecord(element)) {
    m_aOrder.push_back(element);
    if (IsRecord(m_aRecords[element].iFirstChild)) {
      element = m_aRecords[element].iFirstChild;
      continue;
    }
    while (IsRecord(element) && !IsRecord(m_aRecords[element].iNext)) element = m_aRecords[element].iParent;
    if (IsRecord(element)) element = m_aRecords[element].iNext;
  }
}

void CXmlDocument::InsertOrder(int first) {
  // The records from `first` on are one new subtree, taken in document order.
  int start = m_aRecords[first].nStartTag;
  // The list is sorted by start offset, so the binary search is right only once the records behind
  // the insertion hold their shifted offsets.
  auto at = std::lower_bound(m_aOrder.begin(), m_aOrder.end(), start,
                             [this](int32_t id, int value) { return m_aRecords[id].nStartTag < value; });
  std::vector<int32_t> added;
  for (int i = first; i < m_nRecordsUsed; ++i) added.push_back(i);
  m_aOrder.insert(at, added.begin(), added.end());
}

// Takes out the element and its descendants, which follow it directly in document order. For an
// element from 10 to 20 an entry starting at 13 goes and one at 21 ends the run, so the offsets
// must not yet be shifted for the removal.
void CXmlDocument::EraseOrder(int element) {
  const SXmlElement& r = m_aRecords[element];
  auto at = std::lower_bound(m_aOrder.begin(), m_aOrder.end(), r.nStartTag,
                             [this](int32_t id, int value) { return m_aRecords[id].nStartTag < value; });
  // A miss of the binary search falls back to a linear one, and an element found by neither leaves
  // the list unchanged.
  if (at == m_aOrder.end() || *at != element) at = std::find(m_aOrder.begin(), m_aOrder.end(), element);
  if (at == m_aOrder.end()) return;
  auto end = at + 1;
  while (end != m_aOrder.end() && m_aRecords[*end].nStartTag < r.nEndTagEnd) ++end;
  // The removed records leave the tree for good (until the next SetDocument).
  for (auto it = at; it != end; ++it) Rec(*it).iParent = -1;
  m_aOrder.erase(at, end);
}
