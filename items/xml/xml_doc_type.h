#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CXmlDocument;
struct SXmlElementDef;

// One defined attribute of an element.
struct SXmlAttributeDef {
  enum : uint32_t { kShown = 1, kShownWithName = 2, kRequired = 4 };
  enum : int { kInteger = 1, kNumber = 2, kString = 3, kValueList = 4 };

  std::wstring m_strName;
  std::wstring m_strDefault;
  uint32_t m_nFlags = 0;
  int m_nType = kString;
  // Integer and number: the bounds. String: m_bHasMin compares case-
  // sensitively, m_bHasMax asks for a value unique among siblings.
  bool m_bHasMin = false;
  double m_dMin = 0.0;
  bool m_bHasMax = false;
  double m_dMax = 0.0;
  std::vector<std::wstring> m_values;

  // With a document the uniqueness of a string is checked among the
  // current element's siblings: against the current element itself, or
  // (fromCurrent) among those after it, else from the level's start.
  bool Validate(std::wstring_view value, CXmlDocument* document, bool emptyAllowed, bool againstCurrent,
                bool fromCurrent) const;
  std::wstring Describe() const;
};

struct SXmlChildDef {
  SXmlElementDef* m_pDef = nullptr;
  int32_t m_nMin = 0;
  int32_t m_nMax = -1;  // unlimited
};

struct SXmlElementDef {
  enum : uint32_t { kDisplayMask = 3, kShowChildren = 8, kShowTag = 16, kResolved = 0x1000 };

  std::wstring m_strName;
  SXmlElementDef* m_pBase = nullptr;
  SXmlElementDef* m_pRequiredAncestor = nullptr;
  SXmlElementDef* m_pExcludedAncestor = nullptr;
  std::wstring m_strDescription;
  uint32_t m_nFlags = 0;
  std::vector<SXmlChildDef> m_children;
  std::vector<std::unique_ptr<SXmlAttributeDef>> m_attributes;

  const SXmlAttributeDef* FindAttribute(std::wstring_view name) const;
  const SXmlChildDef* FindChild(std::wstring_view name) const;
  // Takes over what the base chain defines and this one does not.
  void ResolveInheritance();
  // This definition or one of its bases has the name.
  bool IsA(std::wstring_view name) const;
};

// The schema of an XML FILE item: element and attribute definitions that a
// macro states one by one, then closes. Until it is closed no check is made
// and every check passes; once closed it takes no more statements. The
// checks navigate the bound document and leave its position as it was.
class CXmlDocType {
 public:
  explicit CXmlDocType(CXmlDocument* document = nullptr) : m_pDocument(document) {}
  void SetDocument(CXmlDocument* document) { m_pDocument = document; }

  // One statement: "root", "element", "child", "attribute", "name" or
  // "close" and its arguments; false when refused.
  bool Define(std::span<const std::wstring> words);
  bool IsClosed() const { return m_bClosed; }
  const std::wstring& GetName() const { return m_strName; }
  std::wstring GetRootName() const { return m_pRoot ? m_pRoot->m_strName : std::wstring(); }
  // The definition of the element of that name (null when the schema is
  // open or there is none).
  const SXmlElementDef* Find(std::wstring_view name) const;

  // The definition of the current element.
  const SXmlElementDef* CurrentDef() const;
  bool CheckAncestors(std::wstring_view name, bool atCurrentLevel) const;
  bool CheckAttributes(bool checkValues, bool withDocument, bool fromCurrent) const;
  bool CheckAttributeValue(std::wstring_view tag, std::wstring_view name, std::wstring_view value) const;
  bool CheckChildCounts(std::wstring_view name) const;
  bool IsA(std::wstring_view name) const;
  // The tree label of the current node; whether its children are shown.
  bool GetDisplayText(std::wstring& label) const;
  // The "!XDT..." attributes; false when the word or an argument names
  // nothing, or when the schema is open.
  bool GetAttribute(std::span<const std::wstring> args, std::wstring& text) const;

 private:
  SXmlElementDef* FindOrCreate(std::wstring_view name);
  SXmlElementDef* FindDef(std::wstring_view name) const;
  bool DefineElement(std::span<const std::wstring> words);
  bool DefineChild(std::span<const std::wstring> words);
  bool DefineAttribute(std::span<const std::wstring> words);
  bool Close();

  std::vector<std::unique_ptr<SXmlElementDef>> m_elements;
  SXmlElementDef* m_pRoot = nullptr;
  SXmlElementDef* m_pCurrent = nullptr;
  CXmlDocument* m_pDocument;
  std::wstring m_strName;
  bool m_bClosed = false;
};
