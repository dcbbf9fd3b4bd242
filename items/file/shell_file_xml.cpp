// The reading side of an XML FILE item: moving, named positions, paths of
// "ID" attributes, searches with attribute conditions, and the schema.

#include <memory>

#include "items/file/shell_file.h"
#include "items/file/shell_file_xml_support.h"
#include "items/xml/xml_attribute.h"
#include "items/xml/xml_condition.h"
#include "items/xml/xml_doc_type.h"
#include "items/xml/xml_file.h"
#include "shell/core/return_codes.h"

namespace {

using Guard = platform::CriticalSectionLock;

// A kind with no case here, kSeekElement among them, gives 0; FindNextNode sends element searches
// to FindElement before it asks for a mask.
int NodeMask(int kind) {
  switch (kind) {
    case CShellFile::kSeekComment: return kXmlComment;
    case CShellFile::kSeekProcessing: return kXmlProcessingInstruction;
    case CShellFile::kSeekDocType: return kXmlDocumentType;
    default: return 0;
  }
}

}  // namespace

// ---- Reading and moving ----

std::wstring CShellFile::GetTagName() {
  // The public methods take the guard even when another method that holds it calls them, as
  // FindFirstNode does with GoToLevelStart, so the lock must allow the same thread in again.
  Guard guard(m_guard);
  return IsXml() ? m_pDocument->GetNodeName() : std::wstring();
}

std::wstring CShellFile::GetAttributeName(int index) {
  Guard guard(m_guard);
  return IsXml() ? m_pDocument->GetAttributeName(index) : std::wstring();
}

std::wstring CShellFile::GetAttribute(std::wstring_view name) {
  Guard guard(m_guard);
  return IsXml() ? m_pDocument->GetAttribute(name) : std::wstring();
}

std::wstring CShellFile::GetElementText() {
  Guard guard(m_guard);
  return IsXml() ? m_pDocument->GetSubDocument() : std::wstring();
}

// An element index of 0 means that the cursor stands on no element, which is the state
// GoToLevelStart sets up.
bool CShellFile::HasCurrentElement() {
  Guard guard(m_guard);
  return IsXml() && m_pDocument->GetPosition().iElement != 0;
}

bool CShellFile::GoToParent() {
  Guard guard(m_guard);
  return IsXml() && m_pDocument->OutOfElement();
}

// The answer tells whether the level was entered, not whether an element was found on it: the
// result of FindElement is dropped.
bool CShellFile::GoToFirstChild() {
  Guard guard(m_guard);
  if (!IsXml() || !EnterLevel(*m_pDocument)) return false;
  m_pDocument->FindElement();
  return true;
}

// Keeps the parent and clears the rest of the position, so the next FindElement starts with the
// first element of this level.
bool CShellFile::GoToLevelStart() {
  Guard guard(m_guard);
  if (!IsXml()) return false;
  m_pDocument->SetPosition(m_pDocument->GetPosition().iParent, 0, 0);
  return true;
}

bool CShellFile::GoToRoot() {
  Guard guard(m_guard);
  if (!IsXml()) return false;
  m_pDocument->SetPosition(0, 0, 0);
  return m_pDocument->FindElement();
}

// The tag counts for elements only; for the other kinds the next node of that kind is taken,
// whatever its name.
bool CShellFile::FindNextNode(std::wstring_view tag, int kind) {
  Guard guard(m_guard);
  if (!IsXml()) return false;
  if (kind == kSeekElement) return m_pDocument->FindElement(tag);
  return m_pDocument->FindNode(NodeMask(kind)) != 0;
}

bool CShellFile::FindFirstNode(std::wstring_view tag, int kind) {
  Guard guard(m_guard);
  if (!IsXml()) return false;
  // The keeper puts the cursor back on every exit that does not call Release, so a failed search
  // leaves the position as it was.
  CXmlCursorKeeper keeper(*m_pDocument);
  GoToLevelStart();
  if (!FindNextNode(tag, kind)) return false;
  keeper.Release();
  return true;
}

// An element tag is cut at its first '/' or '*' and the first match on the level is taken:
// "item/x" looks for "item". With an empty head, as in "*", or with another kind, the cursor steps
// forward until no further node is found, and the answer is true even if there was none.
bool CShellFile::SeekNode(std::wstring_view tag, int kind) {
  Guard guard(m_guard);
  if (!IsXml()) return false;
  std::wstring_view head = tag.substr(0, std::min(tag.find(L'/'), tag.find(L'*')));
  if (kind == kSeekElement && !head.empty()) return FindFirstNode(head, kind);
  while (FindNextNode(tag, kind)) {
  }
  return true;
}

// Walks in document order: first child, then next sibling, then the next sibling of the nearest
// ancestor that has one. In a tree where a holds b and c, and d follows a, the calls lead from a
// to b, c and d. When nothing follows, the keeper restores the starting position.
bool CShellFile::NextElementInTree() {
  Guard guard(m_guard);
  if (!IsXml()) return false;
  CXmlDocument& document = *m_pDocument;
  CXmlCursorKeeper keeper(document);
  if (document.GetNodeKind() == kXmlElement && EnterLevel(document)) {
    if (document.FindElement()) {
      keeper.Release();
      return true;
    }
    // The level had no element, so step back out; the sibling search below has to start from the
    // original element.
    document.OutOfElement();
  }
  do {
    if (document.FindElement()) {
      keeper.Release();
      return true;
    }
  } while (document.OutOfElement());
  return false;
}

bool CShellFile::RemoveCurrentNode() {
  Guard guard(m_guard);
  return IsXml() && m_pDocument->RemoveNode();
}

// The mark belongs to a later RestoreDocument call, which ends the edit and, with rollback set,
// undoes what was changed since. An item that is not XML gets an empty mark.
SXmlEditMark CShellFile::SnapshotDocument() {
  Guard guard(m_guard);
  return IsXml() ? m_pDocument->BeginEdit() : SXmlEditMark{};
}

void CShellFile::RestoreDocument(const SXmlEditMark& mark, bool rollback) {
  Guard guard(m_guard);
  if (IsXml()) m_pDocument->EndEdit(mark, rollback);
}

// ---- Named positions ----

bool CShellFile::SavePosition(std::wstring_view name) {
  Guard guard(m_guard);
  return IsXml() && m_pDocument->SavePosition(name);
}

bool CShellFile::RestorePosition(std::wstring_view name) {
  Guard guard(m_guard);
  return IsXml() && m_pDocument->RestorePosition(name);
}

// Answers true in every case, also when the item is not XML.
bool CShellFile::RemovePosition(std::wstring_view name, bool inside) {
  Guard guard(m_guard);
  if (IsXml()) m_pDocument->RemovePosition(name, inside);
  return true;
}

// The name is removed even when the position could not be restored, so a name can be popped only
// once.
bool CShellFile::PopPosition(std::wstring_view name) {
  Guard guard(m_guard);
  if (!IsXml()) return false;
  bool restored = m_pDocument->RestorePosition(name);
  m_pDocument->RemovePosition(name, false);
  return restored;
}

bool CShellFile::IsSamePosition(std::wstring_view name1, std::wstring_view name2) {
  Guard guard(m_guard);
  return IsXml() && m_pDocument->IsSamePosition(name1, name2, 1);
}

// Returns a generated name such as "P#7", or an empty string if the position could not be saved;
// callers have to test for that.
std::wstring CShellFile::SaveNewPosition() {
  Guard guard(m_guard);
  std::wstring name = L"P#" + std::to_wstring(NextPositionId());
  return SavePosition(name) ? name : std::wstring();
}

// ---- ID paths ----

bool CShellFile::GoToIdPath(std::wstring_view path) {
  Guard guard(m_guard);
  if (!IsXml() || path.empty() || path[0] != L'/') return false;
  CXmlDocument& document = *m_pDocument;
  CXmlCursorKeeper keeper(document);
  if (!GoToRoot()) return false;
  for (size_t start = 1; start < path.size();) {
    size_t end = std::min(path.find(L'/', start), path.size());
    std::wstring_view step = path.substr(start, end - start);
    if (step.empty() || !EnterLevel(document)) return false;
    bool found = false;
    while (!found && document.FindElement()) found = document.GetAttribute(L"ID") == step;
    if (!found) return false;
    start = end + 1;
  }
  keeper.Release();
  return true;
}

// Climbs from the current node to the root and puts each ID in front of those gathered: B, then
// its parent A, gives "/A/B", and the root alone gives "/". A node without an ID on the way fails
// the call and leaves path empty. The keeper is never released, so the cursor returns on success
// too.
bool CShellFile::GetIdPath(std::wstring& path) {
  Guard guard(m_guard);
  path.clear();
  if (!IsXml()) return false;
  CXmlDocument& document = *m_pDocument;
  std::wstring root = GetXmlRootTag(document);
  if (root.empty()) return false;
  CXmlCursorKeeper keeper(document);
  std::wstring steps;
  while (document.GetNodeName() != root) {
    std::wstring id = document.GetAttribute(L"ID");
    if (id.empty() || document.GetNodeKind() != kXmlElement) return false;
    steps = steps.empty() ? id : id + L'/' + steps;
    if (!document.OutOfElement()) return false;
  }
  path = L'/' + steps;
  return true;
}

// ---- Searches ----

bool CShellFile::TagMatches(std::wstring_view name, bool byBase) {
  Guard guard(m_guard);
  if (!IsXml()) return false;
  if (name == L"*") return true;
  if (byBase && m_pDocType->IsClosed()) return m_pDocType->IsA(name);
  return m_pDocument->GetNodeName() == name;
}

// Searches onward from the cursor and takes no guard itself, since its callers hold it. Without
// rows it stops at the first match, leaves the cursor there and returns true. With rows it visits
// everything, adds a saved position name per match and returns false at the end. Children are
// tested before their parent, so a holding b and c gives the order b, c, a.
bool CShellFile::FindElements(CTableRowFeeder<CShellTable>* rows, int field, std::wstring_view tag,
                              const std::vector<SXmlCondition>& conditions, bool recurse, bool byBase) {
  CXmlDocument& document = *m_pDocument;
  // Reads from whichever element the cursor is on when it is called, so one lambda serves the
  // whole walk.
  auto attribute = [&document](const std::wstring& name) { return document.GetAttribute(name); };
  while (document.FindElement()) {
    if (recurse && EnterLevel(document)) {
      if (FindElements(rows, field, tag, conditions, recurse, byBase) && !rows) return true;
      // Back to the element itself, so that its own tag is tested and the next FindElement
      // continues with its sibling.
      document.OutOfElement();
    }
    if (!TagMatches(tag, byBase) || !TestXmlConditions(conditions, attribute)) continue;
    if (!rows) return true;
    // Once the table refuses a row, the elements after it are only counted.
    rows->AddCell(field, SaveNewPosition());
  }
  return false;
}

int CShellFile::FindElement(std::span<const std::wstring> args, bool restart, bool byBase, int kind) {
  Guard guard(m_guard);
  if (args.empty()) return rc::kTooFewArguments;
  if (!IsXml()) return rc::kNoSuchXmlElement;
  std::wstring tag = args[0].empty() ? L"*" : args[0];
  std::vector<SXmlCondition> conditions;
  if (args.size() > 1) {
    // Conditions come in pairs after the tag, so a valid count is odd: 1, 3 or 5 pass, 2 or 4 are
    // refused.
    if (args.size() % 2 != 0) return rc::kTooManyArguments;
    if (int rc = ParseXmlConditions(args.subspan(1), conditions)) return rc;
  }
  CXmlDocument& document = *m_pDocument;
  CXmlCursorKeeper keeper(document);
  if (restart) GoToLevelStart();
  bool found = false;
  // FindElements visits elements only, so these node kinds need a loop of their own that compares
  // names.
  if (args.size() == 1 && (kind == kSeekProcessing || kind == kSeekDocType)) {
    while (!found && document.FindNode(NodeMask(kind))) found = document.GetNodeName() == tag;
  } else {
    found = FindElements(nullptr, 0, tag, conditions, false, byBase);
  }
  if (!found) return rc::kNoSuchXmlElement;
  keeper.Release();
  return 0;
}

// Unlike FindElement, finding nothing is no error: 0 is returned with no rows added, also for an
// item that is not XML. The search covers the level from its start, and the keeper brings the
// cursor back afterwards.
int CShellFile::FindAllElements(CTableRowFeeder<CShellTable>& rows, int field, std::span<const std::wstring> args, bool recurse,
                                bool byBase) {
  Guard guard(m_guard);
  if (args.empty()) return rc::kTooFewArguments;
  if (!IsXml()) return 0;
  std::vector<SXmlCondition> conditions;
  if (args.size() > 1) {
    if (args.size() % 2 != 0) return rc::kTooManyArguments;
    if (int rc = ParseXmlConditions(args.subspan(1), conditions)) return rc;
  }
  CXmlCursorKeeper keeper(*m_pDocument);
  GoToLevelStart();
  FindElements(&rows, field, args[0].empty() ? L"*" : args[0], conditions, recurse, byBase);
  return 0;
}

// ---- Schema ----

bool CShellFile::DefineSchema(std::span<const std::wstring> words) {
  Guard guard(m_guard);
  return IsXml() && m_pDocType->Define(words);
}

bool CShellFile::GetSchemaAttribute(std::span<const std::wstring> args, std::wstring& text) {
  Guard guard(m_guard);
  text.clear();
  return IsXml() && m_pDocType->GetAttribute(args, text);
}

// An item that is not XML has nothing to violate and passes.
bool CShellFile::CheckAttributes(bool checkValues, bool withDocument) {
  Guard guard(m_guard);
  return !IsXml() || m_pDocType->CheckAttributes(checkValues, withDocument, false);
}

bool CShellFile::GetElementDisplayText(std::wstring& label) {
  Guard guard(m_guard);
  label.clear();
  return !IsXml() || m_pDocType->GetDisplayText(label);
}

// An element without a schema definition shows its children; otherwise its flag decides.
bool CShellFile::ShowsChildren() {
  Guard guard(m_guard);
  if (!IsXml()) return false;
  const SXmlElementDef* def = m_pDocType->CurrentDef();
  return !def || (def->m_nFlags & SXmlElementDef::kShowChildren);
}

int CShellFile::CountChildren() {
  Guard guard(m_guard);
  return IsXml() ? m_pDocument->CountChildren() : 0;
}

std::wstring CShellFile::GetDocumentText() {
  Guard guard(m_guard);
  return IsXml() ? m_pDocument->GetText() : std::wstring();
}

// Neither locks nor tests IsXml, so the caller must have done both. Every non-empty default is set
// without looking at the value the element already has.
void CShellFile::ApplyDefaultAttributes() {
  const SXmlElementDef* def = m_pDocType->CurrentDef();
  if (!def) return;
  for (const auto& attribute : def->m_attributes)
    if (!attribute->m_strDefault.empty()) m_pDocument->SetAttribute(attribute->m_strName, attribute->m_strDefault);
}

// Checks the children first, then the element under the cursor, and comes back to that element.
// The caller must hold the guard and have made sure that the item is XML.
bool CShellFile::ValidateTree(bool recurse, CTableRowFeeder<CShellTable>* rows, int flags, bool levelWalked) {
  CXmlDocument& document = *m_pDocument;
  SortPending();
  bool valid = true;
  if (recurse && EnterLevel(document)) {
    while (document.FindElement()) valid = ValidateTree(true, rows, flags, true) && valid;
    document.OutOfElement();
  }
  std::wstring tag = document.GetNodeName();
  // An element unknown to the schema is not judged itself; only the result of its children counts.
  if (!m_pDocType->CurrentDef()) return valid;
  std::wstring failed;
  // Joins the failed parts with '/', so a wrong place and a wrong child count read
  // "position/child" in a single row.
  auto fail = [&failed](const wchar_t* part) { failed += (failed.empty() ? L"" : L"/") + std::wstring(part); };
  // The element stands already: its ancestors begin with its parent.
  if ((flags & kCheckAncestors) && !m_pDocType->CheckAncestors(tag, false)) fail(L"position");
  if ((flags & kCheckAttributes) && !m_pDocType->CheckAttributes(true, true, levelWalked)) fail(L"attribute");
  if ((flags & kCheckChildren) && !m_pDocType->CheckChildCounts(tag)) fail(L"child");
  if (failed.empty()) return valid;
  if (rows) {
    std::wstring text;
    if (flags & kCheckNamePositions) {
      std::wstring name = SaveNewPosition();
      text = (name.empty() ? L"PositionFailed" : name) + L' ';
    }
    text += tag + L" has an invalid " + failed;
    // Once the table refuses a row, the findings after it are only
    // counted; the answer is false all the same.
    rows->AddCell(0, text);
  }
  return false;
}

// Without text the current element is checked. With text, the fragment is either inserted on trial
// or checked as a document of its own. Without a closed schema everything is valid.
bool CShellFile::Validate(int flags, CTableRowFeeder<CShellTable>* rows, const std::wstring* text) {
  Guard guard(m_guard);
  if (!IsXml() || !m_pDocType->IsClosed()) return true;
  if (rows) rows->GetTable().ModifyAllRows(-1);
  bool recurse = (flags & kCheckRecurse) != 0;
  if (!text) return ValidateTree(recurse, rows, flags, false);
  CXmlDocument& document = *m_pDocument;
  // At the document level a fragment takes the root's place: it is checked
  // as the whole document.
  if ((flags & kCheckFragmentAfter) && document.GetPosition().iParent != 0) {
    // A trial insertion, undone whatever the check finds.
    SXmlEditMark mark = m_pDocument->BeginEdit();
    // The fragment goes in below the current parent and is then entered. A failing step ends the
    // chain with false, and the rollback after it runs either way.
    bool valid = document.OutOfElement() && document.AddSubDocument(*text, false, true) && document.IntoElement() &&
                 ValidateTree(recurse, rows, flags, false);
    m_pDocument->EndEdit(mark, true);
    return valid;
  }
  // A whole other document is checked in a copy that takes this one's place
  // meanwhile.
  std::unique_ptr<CXmlFile> trial = std::make_unique<CXmlFile>(*text);
  // GoToRoot and ValidateTree work on m_pDocument, so the copy has to sit there, and the schema
  // must be pointed at it as well. Nothing may return before both are switched back.
  std::swap(trial, m_pDocument);
  m_pDocType->SetDocument(m_pDocument.get());
  // Text that is not well formed gives false without adding a row.
  bool valid = m_pDocument->IsWellFormed() && GoToRoot() && ValidateTree(recurse, rows, flags, false);
  std::swap(trial, m_pDocument);
  // The schema must point at the original again before trial goes out of scope and destroys the
  // copy.
  m_pDocType->SetDocument(m_pDocument.get());
  return valid;
}
