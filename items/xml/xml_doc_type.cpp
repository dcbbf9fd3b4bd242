#include "items/xml/xml_doc_type.h"

#include <algorithm>
#include <cwchar>

#include "items/xml/xml_document.h"
#include "shell/core/key_compare.h"
#include "shell/core/keyword_table.h"
#include "shell/values/number_parser.h"

namespace {

enum { kChoiceNo, kChoiceYes, kChoiceAll };
constexpr const wchar_t* kYesNo[] = {L"no", L"yes", L"all", nullptr};
enum { kStatementRoot, kStatementElement, kStatementChild, kStatementAttribute, kStatementName, kStatementClose };
constexpr const wchar_t* kStatements[] = {L"root", L"element", L"child", L"attribute", L"name", L"close", nullptr};
constexpr const wchar_t* kTypes[] = {L"integer", L"number", L"string", L"valuelist", nullptr};
enum { kXdtName, kXdtRoot, kXdtElements, kXdtChildren, kXdtAttributes, kXdtIsA };
constexpr const wchar_t* kSchemaWords[] = {L"XDTNAME",       L"XDTROOT", L"XDTELEMENTS", L"XDTCHILDREN",
                                           L"XDTATTRIBUTES", L"XDTISA",  nullptr};

int YesNo(const std::wstring& word) {
  static const KeywordTable table(kYesNo);
  return table.Lookup(word, true);
}

// Written and not "*".
bool Given(std::span<const std::wstring> words, size_t n) {
  return n < words.size() && !words[n].empty() && words[n] != L"*";
}

// Keeps the document's cursor across a check.
class CKeepPosition {
 public:
  explicit CKeepPosition(CXmlDocument* document)
      : m_pDocument(document), m_position(document ? document->GetPosition() : SXmlPosition{}) {}
  ~CKeepPosition() {
    if (m_pDocument) m_pDocument->SetPosition(m_position);
  }
  CKeepPosition(const CKeepPosition&) = delete;
  CKeepPosition& operator=(const CKeepPosition&) = delete;

 private:
  CXmlDocument* m_pDocument;
  SXmlPosition m_position;
};

std::wstring NumberText(double value) {
  wchar_t buffer[64];
  std::swprintf(buffer, 64, L"%lg", value);
  return buffer;
}

}  // namespace

// ---- Definitions ----

bool SXmlAttributeDef::Validate(std::wstring_view value, CXmlDocument* document, bool emptyAllowed,
                                bool againstCurrent, bool fromCurrent) const {
  if (value.empty()) return emptyAllowed || !(m_nFlags & kRequired);
  switch (m_nType) {
    case kInteger: {
      int32_t n = 0;
      return ParseInteger(value, n) && (!m_bHasMin || n >= m_dMin) && (!m_bHasMax || n <= m_dMax);
    }
    case kNumber: {
      double x = 0.0;
      return ParseNumber(value, x) && (!m_bHasMin || x >= m_dMin) && (!m_bHasMax || x <= m_dMax);
    }
    case kValueList:
      return std::any_of(m_values.begin(), m_values.end(), [&](const std::wstring& v) { return EqualNoCase(v, value); });
    default:
      break;
  }
  if (!m_bHasMax || !document) return true;
  CKeepPosition keep(document);
  SXmlPosition current = document->GetPosition();
  if (!fromCurrent) document->SetPosition(current.iParent, 0, 0);
  int matches = 0;
  while (document->FindElementWithAttribute(m_strName, value, m_bHasMin)) {
    int found = document->GetPosition().iElement;
    if (againstCurrent ? found != current.iElement : (fromCurrent || ++matches == 2)) return false;
  }
  return true;
}

std::wstring SXmlAttributeDef::Describe() const {
  int display = (m_nFlags & kShownWithName) ? 2 : (m_nFlags & kShown) ? 1 : 0;
  std::wstring text = m_strName + L' ' + std::to_wstring((m_nFlags & kRequired) ? 1 : 0) + L' ' +
                      std::to_wstring(display) + L' ' + (m_strDefault.empty() ? L"*" : m_strDefault) + L' ';
  switch (m_nType) {
    case kInteger:
    case kNumber: {
      auto bound = [this](bool has, double value) {
        if (!has) return std::wstring(L"*");
        return m_nType == kInteger ? std::to_wstring(static_cast<int32_t>(value)) : NumberText(value);
      };
      text += (m_nType == kInteger ? L"Integer " : L"Number ") + bound(m_bHasMin, m_dMin) + L' ' +
              bound(m_bHasMax, m_dMax);
      break;
    }
    case kString:
      text += L"String " + std::to_wstring(m_bHasMin ? 1 : 0) + L' ' + std::to_wstring(m_bHasMax ? 1 : 0);
      break;
    default:
      text += L"ValueList";
      for (const std::wstring& value : m_values) text += L' ' + value;
      break;
  }
  return text;
}

const SXmlAttributeDef* SXmlElementDef::FindAttribute(std::wstring_view name) const {
  for (const auto& attribute : m_attributes)
    if (attribute->m_strName == name) return attribute.get();
  return nullptr;
}

const SXmlChildDef* SXmlElementDef::FindChild(std::wstring_view name) const {
  for (const SXmlChildDef& child : m_children)
    if (child.m_pDef->m_strName == name) return &child;
  return nullptr;
}

void SXmlElementDef::ResolveInheritance() {
  if (m_nFlags & kResolved) return;
  m_nFlags |= kResolved;
  if (!m_pBase) return;
  m_pBase->ResolveInheritance();
  if (!m_pRequiredAncestor) m_pRequiredAncestor = m_pBase->m_pRequiredAncestor;
  if (!m_pExcludedAncestor) m_pExcludedAncestor = m_pBase->m_pExcludedAncestor;
  for (const SXmlChildDef& child : m_pBase->m_children)
    if (!FindChild(child.m_pDef->m_strName)) m_children.push_back(child);
  for (const auto& attribute : m_pBase->m_attributes)
    if (!FindAttribute(attribute->m_strName)) m_attributes.push_back(std::make_unique<SXmlAttributeDef>(*attribute));
}

bool SXmlElementDef::IsA(std::wstring_view name) const {
  for (const SXmlElementDef* def = this; def; def = def->m_pBase)
    if (def->m_strName == name) return true;
  return false;
}

// ---- Statements ----

SXmlElementDef* CXmlDocType::FindDef(std::wstring_view name) const {
  for (const auto& def : m_elements)
    if (def->m_strName == name) return def.get();
  return nullptr;
}

SXmlElementDef* CXmlDocType::FindOrCreate(std::wstring_view name) {
  if (SXmlElementDef* def = FindDef(name)) return def;
  m_elements.push_back(std::make_unique<SXmlElementDef>());
  m_elements.back()->m_strName = name;
  return m_elements.back().get();
}

const SXmlElementDef* CXmlDocType::Find(std::wstring_view name) const { return m_bClosed ? FindDef(name) : nullptr; }

bool CXmlDocType::Define(std::span<const std::wstring> words) {
  static const KeywordTable statements(kStatements);
  if (m_bClosed || words.empty()) return false;
  switch (statements.Lookup(words[0], true)) {
    case kStatementRoot: {
      SXmlElementDef* def = words.size() >= 2 ? FindDef(words[1]) : nullptr;
      if (!def) return false;
      m_pRoot = def;
      return true;
    }
    case kStatementElement:
      return DefineElement(words);
    case kStatementChild:
      return DefineChild(words);
    case kStatementAttribute:
      return DefineAttribute(words);
    case kStatementName:
      if (words.size() < 2 || words[1].empty()) return false;
      m_strName = words[1];
      return true;
    case kStatementClose:
      return Close();
    default:
      return false;
  }
}

bool CXmlDocType::DefineElement(std::span<const std::wstring> words) {
  if (!Given(words, 1)) return false;
  SXmlElementDef* def = FindOrCreate(words[1]);
  m_pCurrent = def;
  if (Given(words, 2)) def->m_pBase = FindOrCreate(words[2]);
  if (Given(words, 3)) def->m_pRequiredAncestor = FindOrCreate(words[3]);
  if (Given(words, 4)) def->m_pExcludedAncestor = FindOrCreate(words[4]);
  if (Given(words, 5)) def->m_strDescription = words[5];
  auto flag = [&](size_t n, uint32_t bit) {
    int word = Given(words, n) ? YesNo(words[n]) : -1;
    if (word == kChoiceNo) def->m_nFlags &= ~bit;
    if (word == kChoiceYes || word == kChoiceAll) def->m_nFlags |= bit;
  };
  flag(6, SXmlElementDef::kShowTag);
  flag(7, SXmlElementDef::kShowChildren);
  int display = Given(words, 8) ? YesNo(words[8]) : -1;
  if (display >= 0)
    def->m_nFlags = (def->m_nFlags & ~SXmlElementDef::kDisplayMask) | (display == kChoiceAll ? 3u : uint32_t(display));
  return true;
}

bool CXmlDocType::DefineChild(std::span<const std::wstring> words) {
  if (!m_pCurrent || !Given(words, 1) || m_pCurrent->FindChild(words[1])) return false;
  SXmlElementDef* def = FindOrCreate(words[1]);
  SXmlChildDef child{def, 0, -1};
  if (Given(words, 2) && (!ParseInteger(words[2], child.m_nMin) || child.m_nMin < 0)) return false;
  if (Given(words, 3) &&
      (!ParseInteger(words[3], child.m_nMax) || child.m_nMax < 1 || child.m_nMax < child.m_nMin))
    return false;
  m_pCurrent->m_children.push_back(child);
  return true;
}

bool CXmlDocType::DefineAttribute(std::span<const std::wstring> words) {
  static const KeywordTable types(kTypes);
  if (!m_pCurrent || words.size() < 6 || !Given(words, 1) || m_pCurrent->FindAttribute(words[1])) return false;
  auto attribute = std::make_unique<SXmlAttributeDef>();
  attribute->m_strName = words[1];
  int required = YesNo(words[2]);
  if (required < 0) return false;
  if (required != kChoiceNo) attribute->m_nFlags |= SXmlAttributeDef::kRequired;
  if (words[3] == L"*") {
    attribute->m_nFlags |= m_pCurrent->m_nFlags & SXmlElementDef::kDisplayMask;
  } else {
    int display = YesNo(words[3]);
    if (display < 0) return false;
    attribute->m_nFlags |= display == kChoiceAll ? 3u : uint32_t(display);
  }
  if (Given(words, 4)) attribute->m_strDefault = words[4];
  int type = types.Lookup(words[5], true);
  if (type < 0) return false;
  attribute->m_nType = type + 1;
  switch (attribute->m_nType) {
    case SXmlAttributeDef::kInteger:
    case SXmlAttributeDef::kNumber: {
      auto bound = [&](size_t n, bool& has, double& value) {
        if (!Given(words, n)) return true;
        has = true;
        int32_t i = 0;
        if (attribute->m_nType == SXmlAttributeDef::kNumber) return ParseNumber(words[n], value);
        if (!ParseInteger(words[n], i)) return false;
        value = i;
        return true;
      };
      if (!bound(6, attribute->m_bHasMin, attribute->m_dMin) || !bound(7, attribute->m_bHasMax, attribute->m_dMax))
        return false;
      if (attribute->m_bHasMin && attribute->m_bHasMax && attribute->m_dMin > attribute->m_dMax) return false;
      break;
    }
    case SXmlAttributeDef::kString: {
      auto flag = [&](size_t n, bool& on) {
        if (n >= words.size()) return true;
        int word = YesNo(words[n]);
        on = word == kChoiceYes || word == kChoiceAll;
        return word >= 0;
      };
      if (!flag(6, attribute->m_bHasMin) || !flag(7, attribute->m_bHasMax)) return false;
      break;
    }
    default:
      attribute->m_values.assign(words.begin() + std::min<size_t>(6, words.size()), words.end());
      break;
  }
  if (!attribute->Validate(attribute->m_strDefault, nullptr, true, false, false)) return false;
  m_pCurrent->m_attributes.push_back(std::move(attribute));
  return true;
}

bool CXmlDocType::Close() {
  if (m_strName.empty() || !m_pRoot || m_elements.empty()) return false;
  // A chain of bases longer than the definitions runs in a circle, which
  // inheritance would follow for ever.
  for (const auto& def : m_elements) {
    size_t steps = 0;
    for (const SXmlElementDef* base = def->m_pBase; base; base = base->m_pBase)
      if (++steps > m_elements.size()) return false;
  }
  for (const auto& def : m_elements) def->ResolveInheritance();
  m_bClosed = true;
  return true;
}

// ---- Checks ----

const SXmlElementDef* CXmlDocType::CurrentDef() const {
  if (!m_bClosed || !m_pDocument) return nullptr;
  return FindDef(m_pDocument->GetNodeName());
}

bool CXmlDocType::CheckAncestors(std::wstring_view name, bool atCurrentLevel) const {
  const SXmlElementDef* def = Find(name);
  if (!def || !m_pDocument || (!def->m_pRequiredAncestor && !def->m_pExcludedAncestor)) return true;
  SXmlPosition position = m_pDocument->GetPosition();
  for (int ancestor = atCurrentLevel ? position.iElement : position.iParent; ancestor > 0;
       ancestor = m_pDocument->GetParentElement(ancestor)) {
    for (const SXmlElementDef* a = FindDef(m_pDocument->GetTagName(ancestor)); a; a = a->m_pBase) {
      if (a == def->m_pExcludedAncestor) return false;
      if (a == def->m_pRequiredAncestor) return true;
    }
  }
  return !def->m_pRequiredAncestor;
}

bool CXmlDocType::CheckAttributes(bool checkValues, bool withDocument, bool fromCurrent) const {
  const SXmlElementDef* def = CurrentDef();
  if (!def) return true;
  for (const auto& attribute : def->m_attributes)
    if ((attribute->m_nFlags & SXmlAttributeDef::kRequired) && m_pDocument->GetAttribute(attribute->m_strName).empty())
      return false;
  if (!checkValues) return true;
  for (int n = 0;; ++n) {
    std::wstring name = m_pDocument->GetAttributeName(n);
    if (name.empty()) return true;
    const SXmlAttributeDef* attribute = def->FindAttribute(name);
    if (attribute && !attribute->Validate(m_pDocument->GetAttribute(name), withDocument ? m_pDocument : nullptr, false,
                                          false, fromCurrent))
      return false;
  }
}

bool CXmlDocType::CheckAttributeValue(std::wstring_view tag, std::wstring_view name, std::wstring_view value) const {
  const SXmlElementDef* def = Find(tag);
  const SXmlAttributeDef* attribute = def ? def->FindAttribute(name) : nullptr;
  return !attribute || attribute->Validate(value, m_pDocument, false, true, false);
}

bool CXmlDocType::CheckChildCounts(std::wstring_view name) const {
  const SXmlElementDef* def = Find(name);
  if (!def || !m_pDocument) return true;
  for (const SXmlChildDef& child : def->m_children) {
    if (child.m_nMin <= 0 && child.m_nMax < 0) continue;
    CKeepPosition keep(m_pDocument);
    int count = 0;
    if (m_pDocument->IntoElement()) {
      m_pDocument->SetPosition(m_pDocument->GetPosition().iParent, 0, 0);
      while (m_pDocument->FindElement(child.m_pDef->m_strName)) ++count;
    }
    if (count < child.m_nMin || (child.m_nMax >= 0 && count > child.m_nMax)) return false;
  }
  return true;
}

bool CXmlDocType::IsA(std::wstring_view name) const {
  const SXmlElementDef* def = CurrentDef();
  return def && def->IsA(name);
}

bool CXmlDocType::GetDisplayText(std::wstring& label) const {
  label.clear();
  if (!m_pDocument) return true;
  std::wstring tag = m_pDocument->GetNodeName();
  if (tag.empty()) return true;
  const SXmlElementDef* def = m_bClosed ? FindDef(tag) : nullptr;
  if (!def || (def->m_nFlags & SXmlElementDef::kShowTag)) label = tag;
  for (int n = 0;; ++n) {
    std::wstring name = m_pDocument->GetAttributeName(n);
    if (name.empty()) break;
    if (name[0] == L'#') continue;
    uint32_t mode = 3;
    if (def) {
      const SXmlAttributeDef* attribute = def->FindAttribute(name);
      mode = (attribute ? attribute->m_nFlags : def->m_nFlags) & SXmlElementDef::kDisplayMask;
    }
    std::wstring value = m_pDocument->GetAttribute(name);
    std::wstring part = mode == 1 ? value : mode == 3 ? name + L"=\"" + value + L'"' : std::wstring();
    if (part.empty() && mode != 1) continue;
    if (!label.empty()) label += L' ';
    label += part;
  }
  return !def || (def->m_nFlags & SXmlElementDef::kShowChildren);
}

bool CXmlDocType::GetAttribute(std::span<const std::wstring> args, std::wstring& text) const {
  static const KeywordTable words(kSchemaWords);
  text.clear();
  if (!m_bClosed || args.empty()) return false;
  std::wstring_view word = args[0];
  if (!word.empty() && word[0] == L'!') word.remove_prefix(1);
  // An argument names a definition by its index from 0 or by its name.
  auto pick = [](const auto& list, const std::wstring& arg, auto name) -> decltype(&*list.begin()) {
    int32_t index = 0;
    if (ParseInteger(arg, index)) return index >= 0 && size_t(index) < list.size() ? &list[size_t(index)] : nullptr;
    for (const auto& entry : list)
      if (name(entry) == arg) return &entry;
    return nullptr;
  };
  switch (words.Lookup(word, false)) {
    case kXdtName:
      text = m_strName;
      return true;
    case kXdtRoot:
      text = m_pRoot ? m_pRoot->m_strName : std::wstring();
      return true;
    case kXdtElements: {
      if (args.size() < 2) {
        text = std::to_wstring(m_elements.size());
        return true;
      }
      auto* entry = pick(m_elements, args[1], [](const auto& def) -> const std::wstring& { return def->m_strName; });
      if (!entry) return false;
      const SXmlElementDef& def = **entry;
      auto or_star = [](const std::wstring& s) { return s.empty() ? std::wstring(L"*") : s; };
      auto def_name = [](const SXmlElementDef* d) { return d ? d->m_strName : std::wstring(L"*"); };
      text = def.m_strName + L' ' + def_name(def.m_pBase) + L' ' + def_name(def.m_pRequiredAncestor) + L' ' +
             def_name(def.m_pExcludedAncestor) + L' ' + or_star(def.m_strDescription);
      return true;
    }
    case kXdtChildren:
    case kXdtAttributes: {
      const SXmlElementDef* def = args.size() >= 2 ? FindDef(args[1]) : nullptr;
      if (!def) return false;
      bool children = words.Lookup(word, false) == kXdtChildren;
      if (args.size() < 3) {
        text = std::to_wstring(children ? def->m_children.size() : def->m_attributes.size());
        return true;
      }
      if (children) {
        auto* child = pick(def->m_children, args[2],
                           [](const SXmlChildDef& c) -> const std::wstring& { return c.m_pDef->m_strName; });
        if (!child) return false;
        text = child->m_pDef->m_strName + L' ' + std::to_wstring(child->m_nMin) + L' ' + std::to_wstring(child->m_nMax);
        return true;
      }
      auto* attribute =
          pick(def->m_attributes, args[2], [](const auto& a) -> const std::wstring& { return a->m_strName; });
      if (!attribute) return false;
      text = (*attribute)->Describe();
      return true;
    }
    case kXdtIsA:
      if (args.size() < 2) return false;
      text = IsA(args[1]) ? L"1" : L"0";
      return true;
    default:
      return false;
  }
}
