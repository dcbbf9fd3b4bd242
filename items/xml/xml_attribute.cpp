#include "items/xml/xml_attribute.h"

#include "items/xml/xml_document.h"
#include "shell/core/keyword_table.h"
#include "shell/items/item_attribute.h"
#include "shell/values/number_parser.h"

namespace {

enum {
  kXRoot, kXParent, kXParentPath, kXElements, kXAll, kXTag, kXAttributes, kXEmpty, kXCData, kXChilds, kXSize, kXData,
  kXNodeType, kXChildren
};
constexpr const wchar_t* kXmlKeywords[] = {L"XROOT",  L"XPARENT",     L"XPARENTPATH", L"XELEMENTS", L"XALL",
                                        L"XTAG",   L"XATTRIBUTES", L"XEMPTY",      L"XCDATA",    L"XCHILDS",
                                        L"XSIZE",  L"XDATA",       L"XNODETYPE",   L"XCHILDREN", nullptr};

// Puts the cursor back where it was, non-element node included, whatever
// the reading did to it.
class CPositionKeeper {
 public:
  explicit CPositionKeeper(CXmlDocument& document) : m_document(document), m_cursor(document.GetCursor()) {}
  ~CPositionKeeper() { m_document.SetCursor(m_cursor); }
  CPositionKeeper(const CPositionKeeper&) = delete;
  CPositionKeeper& operator=(const CPositionKeeper&) = delete;

 private:
  CXmlDocument& m_document;
  SXmlCursor m_cursor;
};

int CountElementsOnLevel(CXmlDocument& document, int parent) {
  CPositionKeeper keeper(document);
  document.SetPosition(parent, 0, 0);
  int count = 0;
  while (document.FindElement()) ++count;
  return count;
}

int CountAttributes(CXmlDocument& document) {
  int count = 0;
  while (!document.GetAttributeName(count).empty()) ++count;
  return count;
}

std::wstring ParentPath(CXmlDocument& document) {
  CPositionKeeper keeper(document);
  std::wstring path;
  for (int parent = document.GetPosition().iParent; parent > 0; parent = document.GetPosition().iParent) {
    path = L'/' + document.GetTagName(parent) + path;
    if (!document.OutOfElement()) break;
  }
  return path;
}

const wchar_t* NodeTypeText(int kind) {
  switch (kind) {
    case kXmlProcessingInstruction:
      return L"PROC";
    case kXmlComment:
      return L"COMMENT";
    case kXmlDocumentType:
      return L"DOCTYPE";
    default:
      return L"ELEMENT";
  }
}

}  // namespace

std::wstring GetXmlRootTag(CXmlDocument& document) {
  CPositionKeeper keeper(document);
  document.SetPosition(0, 0, 0);
  return document.FindElement() ? document.GetTagName(document.GetPosition().iElement) : std::wstring();
}

bool ReadXmlAttribute(CXmlDocument& document, int nCount, const std::wstring* pArgs, std::wstring& text) {
  static const KeywordTable keywords(kXmlKeywords);
  int32_t nKeyword = nCount >= 1 ? SelectAttributeKeyword(keywords, pArgs[0], true) : -1;
  if (nKeyword < 0) return false;
  SXmlPosition position = document.GetPosition();
  int element = position.iElement;
  switch (nKeyword) {
    case kXRoot:
      text = GetXmlRootTag(document);
      break;
    case kXParent:
      text = document.GetTagName(position.iParent);
      break;
    case kXParentPath:
      text = ParentPath(document);
      break;
    case kXElements:
      text = std::to_wstring(CountElementsOnLevel(document, position.iParent));
      break;
    case kXAll: {
      int nAttributes = CountAttributes(document);
      text = document.GetTagName(element) + L' ' + FlagText(document.GetData(element).empty()) + L' ' +
             FlagText(document.IsDataCData()) + L' ' + std::to_wstring(document.CountChildren()) + L' ' +
             std::to_wstring(document.GetData(element).size()) + L' ' + std::to_wstring(nAttributes);
      for (int n = 0; n < nAttributes; ++n) text += L' ' + document.GetAttributeName(n);
      break;
    }
    case kXTag:
      text = document.GetNodeName();
      break;
    case kXAttributes: {
      int32_t n = 0;
      if (nCount < 2)
        text = std::to_wstring(CountAttributes(document));
      else if (ParseInteger(pArgs[1], n))
        text = document.GetAttributeName(n);
      else
        text = document.GetAttribute(pArgs[1]);
      break;
    }
    case kXEmpty:
      text = FlagText(document.GetData(element).empty());
      break;
    case kXCData:
      text = FlagText(document.IsDataCData());
      break;
    case kXChilds:
    case kXChildren:
      text = std::to_wstring(document.CountChildren());
      break;
    case kXSize:
      text = std::to_wstring(document.GetData(element).size());
      break;
    case kXData:
      text = document.GetData(element);
      break;
    case kXNodeType:
      text = NodeTypeText(document.GetNodeKind());
      break;
    default:
      break;
  }
  return true;
}
