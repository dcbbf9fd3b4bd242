// The changing side of an XML FILE item: elements, nodes, attributes, the
// root and whole fragments, under the rules of the item's schema.

#include <memory>

#include "items/file/shell_file.h"
#include "items/file/shell_file_xml_support.h"
#include "items/xml/xml_doc_type.h"
#include "items/xml/xml_file.h"
#include "shell/core/return_codes.h"

namespace {

using Guard = platform::CriticalSectionLock;
// Has no delimiters, because AddNode takes the content of a processing instruction without them.
constexpr wchar_t kDeclaration[] = L"xml version=\"1.0\" encoding=\"UTF-8\"";

// The content of a node text without its delimiters, as AddNode takes it.
std::wstring NodeContent(int kind, const std::wstring& text) {
  switch (kind) {
    // Cuts two characters at each end: "<?abc?>" has 7 characters and gives the 3 from offset 2,
    // "abc".
    case kXmlProcessingInstruction: return text.size() >= 4 ? text.substr(2, text.size() - 4) : std::wstring();
    // Cuts four characters in front and three behind: "<!--ab-->" has 9 and gives "ab". Shorter
    // text than the delimiters gives an empty content.
    case kXmlComment: return text.size() >= 7 ? text.substr(4, text.size() - 7) : std::wstring();
    // A document type stays whole, since AddNode is given it with its delimiters, as AddNode of
    // this class does too.
    default: return text;
  }
}

}  // namespace

bool CShellFile::AddElement(std::wstring_view name, bool before) {
  Guard guard(m_guard);
  // A name that cannot stand in a tag would leave a document that no
  // longer loads.
  if (!IsXml() || !CXmlDocument::IsValidName(name)) return false;
  // Names the document type does not know are not held to its rules here; known ones must be
  // allowed under the present ancestors.
  if (m_pDocType->Find(name) && !m_pDocType->CheckAncestors(name, false)) return false;
  if (!m_pDocument->AddElement(name, {}, before, false)) return false;
  // Relies on the new element being the current one after the insertion.
  ApplyDefaultAttributes();
  return true;
}

bool CShellFile::AddNode(int kind, std::wstring_view text, bool before) {
  // The element case calls AddElement, which takes the same guard again, so the lock must allow
  // nested entry by one thread.
  Guard guard(m_guard);
  if (!IsXml()) return false;
  switch (kind) {
    case kSeekElement: return AddElement(text, before);
    case kSeekComment: return m_pDocument->AddNode(kXmlComment, text, before);
    case kSeekProcessing: return m_pDocument->AddNode(kXmlProcessingInstruction, text, before);
    case kSeekDocType: return m_pDocument->AddNode(kXmlDocumentType, L"<!DOCTYPE " + std::wstring(text) + L">", before);
    default: return false;
  }
}

// Sets, changes or removes an attribute of the current element. Name and value must pass the
// document type first, even when the value is already there.
bool CShellFile::SetElementAttribute(std::wstring_view name, std::wstring_view value) {
  Guard guard(m_guard);
  if (!IsXml()) return false;
  CXmlDocument& document = *m_pDocument;
  if (!CXmlDocument::IsValidName(name)) return false;
  if (!m_pDocType->CheckAttributeValue(document.GetNodeName(), name, value)) return false;
  // An unchanged value does not mark the parent for sorting. Emptying an attribute that is not
  // there also ends here, with success.
  if (document.GetAttribute(name) == value) return true;
  int element = document.GetPosition().iElement;
  if (value.empty()) return document.RemoveAttribute(element, name);
  if (!document.SetAttribute(name, value)) return false;
  // The sort keys stand on the parent, so the cursor goes up to mark it, and the keeper brings it
  // back to the element.
  CXmlCursorKeeper keeper(document);
  std::wstring key(name);
  if (document.OutOfElement()) MarkUnsorted(&key);
  return true;
}

bool CShellFile::SetParentAttribute(std::wstring_view name, std::wstring_view value) {
  Guard guard(m_guard);
  if (!IsXml()) return false;
  CXmlCursorKeeper keeper(*m_pDocument);
  // Fails if the current element has no parent to go to; the keeper restores the cursor in either
  // case.
  return m_pDocument->OutOfElement() && SetElementAttribute(name, value);
}

bool CShellFile::SetRootAttribute(std::wstring_view name, std::wstring_view value) {
  Guard guard(m_guard);
  if (!IsXml()) return false;
  CXmlCursorKeeper keeper(*m_pDocument);
  return GoToRoot() && SetElementAttribute(name, value);
}

// Covers the whole level of the current element, not just what follows it. With recurse, the
// elements below are handled before their parent.
void CShellFile::SetAttributesWhere(std::wstring_view tag, const AttributePairs& pairs, bool recurse, bool byBase) {
  Guard guard(m_guard);
  if (!IsXml()) return;
  CXmlDocument& document = *m_pDocument;
  CXmlCursorKeeper keeper(document);
  GoToLevelStart();
  while (document.FindElement()) {
    if (recurse && EnterLevel(document)) {
      // The nested call's keeper puts the cursor back inside the lower level, so the single step
      // out after it returns to the element.
      SetAttributesWhere(tag, pairs, recurse, byBase);
      document.OutOfElement();
    }
    if (!TagMatches(tag, byBase)) continue;
    // Results are ignored, so a pair that is refused does not stop the pairs after it.
    for (const auto& [name, value] : pairs) SetElementAttribute(name, value);
  }
}

// Removes matching elements from the current level or from the children's level. It returns false
// only if a removal failed; finding no match counts as success.
bool CShellFile::DeleteMatching(std::wstring_view tag, bool children) {
  CXmlFile& document = *m_pDocument;
  // Saved positions are kept as attributes during the removals, so those in the remaining elements
  // move with their text. The call at the end must run after a failure too.
  document.PositionsToAttributes();
  bool removed = true;
  if (children) {
    EnterLevel(document);
    while (removed && document.FindElement(tag)) removed = document.RemoveElement();
    document.OutOfElement();
    int element = document.GetPosition().iElement;
    // Once the last child element is gone, the data is emptied as well. Element 0 stands for the
    // document level and is left out.
    if (removed && element && !document.CountChildren()) document.SetData(element, L"", false);
  } else {
    GoToLevelStart();
    while (removed && document.FindElement(tag)) removed = document.RemoveElement();
    // The removed elements may include the current one, so the cursor goes to the first element
    // left on the level.
    GoToLevelStart();
    document.FindElement();
  }
  document.PositionsFromAttributes();
  return removed;
}

bool CShellFile::DeleteElements(std::wstring_view tag) {
  Guard guard(m_guard);
  if (!IsXml()) return false;
  // An empty tag means the current element alone.
  if (!tag.empty()) return DeleteMatching(tag, false);
  if (!m_pDocument->RemoveElementKeepingPositions()) return false;
  // Moves on to the next element; that there may be none does not change the result.
  m_pDocument->FindElement();
  return true;
}

bool CShellFile::DeleteChildren(std::wstring_view tag) {
  Guard guard(m_guard);
  return IsXml() && DeleteMatching(tag, true);
}

// Removes the current element and tells the caller, through before, on which side of the cursor
// its successor belongs.
bool CShellFile::ReplaceCurrentElement(bool& before) {
  Guard guard(m_guard);
  before = false;
  if (!IsXml() || !m_pDocument->RemoveElementKeepingPositions()) return false;
  // The removed element was the first of its level: what follows it now
  // comes first, and the new one goes in front of it.
  if (m_pDocument->GetPosition().iElement == 0) before = m_pDocument->FindElement();
  return true;
}

// Gives the root a new name and keeps its attributes and child elements. An empty name removes the
// root, and succeeds if there was none.
bool CShellFile::SetRoot(std::wstring_view name) {
  Guard guard(m_guard);
  if (!IsXml()) return false;
  CXmlFile& document = *m_pDocument;
  if (name.empty()) {
    if (GoToRoot()) document.RemoveElementKeepingPositions();
    return true;
  }
  // A closed document type allows just its own root name. This is tested before anything is
  // changed.
  if (m_pDocType->IsClosed() && m_pDocType->GetRootName() != name) return false;
  document.SetPosition(0, 0, 0);
  if (!document.FindNode(kXmlProcessingInstruction)) {
    document.SetPosition(0, 0, 0);
    document.AddNode(kXmlProcessingInstruction, kDeclaration, true);
  }
  // Positions inside the old root travel in its text to the new one.
  document.PositionsToAttributes();
  AttributePairs attributes;
  std::vector<std::wstring> children;
  if (GoToRoot()) {
    for (int n = 0;; ++n) {
      std::wstring attribute = document.GetAttributeName(n);
      if (attribute.empty()) break;
      attributes.emplace_back(attribute, document.GetAttribute(attribute));
    }
    // The children are kept as text, because the old root has to be removed before the new one can
    // be added.
    if (EnterLevel(document)) {
      while (document.FindElement()) children.push_back(document.GetSubDocument());
      document.OutOfElement();
    }
    document.RemoveElement();
  }
  document.SetPosition(0, 0, 0);
  bool made = document.AddElement(name, {}, false, false);
  if (made) {
    // Defaults come first so that the values of the old root replace them.
    ApplyDefaultAttributes();
    for (const auto& [attribute, value] : attributes)
      if (!(made = SetElementAttribute(attribute, value))) break;
    // Runs only if the attributes were all accepted, and stops at the first child that cannot be
    // added.
    for (size_t n = 0; made && n < children.size(); ++n) made = document.AddSubDocument(children[n], false, true);
  }
  SXmlCursor cursor = document.GetCursor();
  document.PositionsFromAttributes();
  document.SetCursor(cursor);
  return made;
}

bool CShellFile::InsertDocument(std::wstring_view text, bool before, bool validate, bool asChild,
                                CTableRowFeeder<CShellTable>* rows, int& rc) {
  Guard guard(m_guard);
  // Stays 0 if the item is no XML item, so a false result can come without an error code.
  rc = 0;
  if (!IsXml()) return false;
  std::wstring fragment(text);
  // The fragment is checked before the document changes, so a failed validation leaves it as it
  // was.
  if (validate && !Validate(kCheckAncestors | kCheckChildren | kCheckAttributes | kCheckRecurse | kCheckFragmentAfter,
                            rows, &fragment)) {
    rc = rc::kXmlValidationFailed;
    return false;
  }
  CXmlDocument& document = *m_pDocument;
  CXmlCursorKeeper keeper(document);
  bool inserted;
  if (asChild) {
    inserted = document.AddSubDocument(fragment, before, true);
  } else if (document.GetPosition().iParent != 0) {
    // A sibling is added as a child of the parent; the step back in then makes it current.
    inserted = document.OutOfElement() && document.AddSubDocument(fragment, before, true) && document.IntoElement();
  } else {
    // A document has one root, so at the top level the fragment replaces it.
    inserted = ReplaceRootBy(fragment);
  }
  if (!inserted) {
    rc = rc::kXmlInsertionFailed;
    return false;
  }
  // After success the cursor stays where the insertion left it; on the failures above the keeper
  // takes it back.
  keeper.Release();
  return true;
}

// At the document level a fragment takes the root's place: its root's tag
// and attributes, then its root's nodes or, without child elements, its data.
bool CShellFile::ReplaceRootBy(const std::wstring& fragment) {
  CXmlDocument& document = *m_pDocument;
  CXmlDocument source(fragment);
  source.SetPosition(0, 0, 0);
  // A fragment without an element changes nothing and still counts as success.
  if (!source.FindElement()) return true;
  int sourceRoot = source.GetPosition().iElement;
  if (GoToRoot()) m_pDocument->RemoveElementKeepingPositions();
  document.SetPosition(0, 0, 0);
  if (!document.AddElement(source.GetNodeName(), {}, false, false)) return false;
  int root = document.GetPosition().iElement;
  for (int n = 0;; ++n) {
    std::wstring attribute = source.GetAttributeName(n);
    if (attribute.empty()) break;
    // Set directly on the document, so neither the document type's check nor the mark for sorting
    // applies here.
    document.SetAttribute(attribute, source.GetAttribute(attribute));
  }
  if (!source.CountChildren()) return document.SetData(root, source.GetData(sourceRoot), false);
  EnterLevel(source);
  EnterLevel(document);
  // Node offsets of the cursor count from the start of this text. They fit throughout the loop
  // because source is not changed.
  const std::wstring sourceText = source.GetText();
  bool copied = true;
  // Kind 0 asks for a node of whatever kind, and a result of 0 ends the level. Kinds not handled
  // below, such as text between elements, are not copied.
  for (int kind; copied && (kind = source.FindNode(0)) != 0;) {
    SXmlCursor node = source.GetCursor();
    if (kind == kXmlElement) {
      copied = document.AddSubDocument(source.GetSubDocument(), false, false);
    } else if (kind == kXmlProcessingInstruction || kind == kXmlComment || kind == kXmlDocumentType) {
      // The raw text includes the delimiters, so NodeContent brings it into the form AddNode
      // expects.
      std::wstring raw = sourceText.substr(size_t(node.nNodeOffset), size_t(node.nNodeLength));
      copied = document.AddNode(kind, NodeContent(kind, raw), false);
    }
  }
  document.OutOfElement();
  return copied;
}
