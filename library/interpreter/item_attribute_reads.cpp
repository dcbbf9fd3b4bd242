#include "items/item_attribute_readers.h"
#include "library/interpreter/interpreter_services.h"

// Element and attribute reads (T1[2,x], F1[!SIZE]) of the data items.
void CInterpreterServices::GetAttribute(CShell& shell, int nType, void* pItem, const std::wstring& /*name*/,
                                        const std::vector<std::wstring>& args, std::wstring& text) {
  // The readers set their text; the caller's text is the statement being expanded.
  std::wstring value;
  ReadDataItemAttribute(shell, nType, pItem, static_cast<int>(args.size()), args.data(), value);
  text += value;
}
