// XML documents: parse, walk every element and node and read what stands
// there, then edit the document with a fragment.
#include "fuzz/fuzz_input.h"
#include "items/xml/xml_document.h"

namespace {

void Walk(CXmlDocument& document, int depth) {
  for (int n = 0; n < 20 && document.FindElement(); ++n) {
    document.GetTagName(0);
    document.GetData();
    document.GetSubDocument();
    document.IsDataCData();
    for (int a = 0; a < 3; ++a) document.GetAttribute(document.GetAttributeName(a));
    for (int k = 0; k < 5 && document.FindNode(0xFF); ++k) document.GetNodeName();
    if (depth < 8 && document.IntoElement()) {
      Walk(document, depth + 1);
      document.OutOfElement();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const std::wstring text = FuzzText(pData, nSize);
  const size_t cut = text.find(L'\x7f');
  CXmlDocument document;
  CXmlDocument::UnescapeText(text.c_str(), 0, static_cast<int>(text.size()));
  if (!document.SetDocument(std::wstring_view(text).substr(0, cut))) {
    document.GetError();
    return 0;
  }
  Walk(document, 0);
  if (cut != std::wstring::npos) {
    document.SetPosition(0, 0, 0);
    document.FindElement();
    const std::wstring fragment = text.substr(cut + 1);
    document.AddSubDocument(fragment, false, true);
    document.SetAttribute(L"a", fragment);
    document.SetData(0, fragment, true);
    document.AddNode(8, fragment, true);
    document.GetText();
    document.RemoveElement();
    document.IsWellFormed();
  }
  return 0;
}
