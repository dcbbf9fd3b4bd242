// Named positions carried through the text: they store record indices,
// which a re-parse or a removal invalidates, so they are written into the
// reserved attribute "#posmap" of their elements and read back afterwards.

#include <vector>

#include "items/xml/xml_file.h"

namespace {

using Lock = platform::CriticalSectionLock;
constexpr wchar_t kPosMap[] = L"#posmap";

}  // namespace

void CXmlFile::PositionsToAttributes() {
  Lock lock(m_csLock);
  if (m_nPosMapDepth++ > 0) return;
  SXmlPosition saved = GetPosition();
  for (const auto& [name, position] : TakePositions()) {
    // A position without an element, or on a removed one, has nowhere to go.
    if (position.iElement == 0 || !IsLinked(position.iElement)) continue;
    std::wstring names;
    ReadAttribute(position.iElement, kPosMap, names);
    WriteAttribute(position.iElement, kPosMap, names.empty() ? name : names + L"," + name);
  }
  SetPosition(saved);
}

void CXmlFile::PositionsFromAttributes() {
  Lock lock(m_csLock);
  if (--m_nPosMapDepth > 0) return;
  m_nPosMapDepth = 0;
  SXmlPosition saved = GetPosition();
  // Depth first through the element tree, without recursion.
  std::vector<int> resume;
  int element = Record(0).iFirstChild;
  while (element != 0) {
    std::wstring names;
    if (ReadAttribute(element, kPosMap, names) && !names.empty()) {
      size_t start = 0;
      while (start <= names.size()) {
        size_t comma = names.find(L',', start);
        if (comma == std::wstring::npos) comma = names.size();
        if (comma > start) PutPosition(names.substr(start, comma - start), {Record(element).iParent, element, 0});
        start = comma + 1;
      }
      EraseAttribute(element, kPosMap);
    }
    if (Record(element).iFirstChild != 0) {
      resume.push_back(Record(element).iNext);
      element = Record(element).iFirstChild;
      continue;
    }
    element = Record(element).iNext;
    while (element == 0 && !resume.empty()) {
      element = resume.back();
      resume.pop_back();
    }
  }
  SetPosition(saved);
}

bool CXmlFile::RemoveElementKeepingPositions() {
  Lock lock(m_csLock);
  PositionsToAttributes();
  bool removed = RemoveElement();
  PositionsFromAttributes();
  return removed;
}

bool CXmlFile::RemoveChildElementKeepingPositions() {
  Lock lock(m_csLock);
  PositionsToAttributes();
  bool removed = RemoveChildElement();
  PositionsFromAttributes();
  return removed;
}
