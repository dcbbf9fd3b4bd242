// XML documents: parse, walk every element and node and read what stands
// there, then edit the document with a fragment. The fragment's words also
// serve as search conditions and as schema statements, which come from
// macros; after a second separator come lines of SET FILE sub-commands run
// on an XML FILE item holding the document.
#include <vector>

#include "fuzz/fuzz_input.h"
#include "items/file/set_file_command.h"
#include "items/file/set_file_xml_command.h"
#include "items/file/shell_file.h"
#include "items/xml/xml_file.h"
#include "items/xml/xml_condition.h"
#include "items/xml/xml_doc_type.h"
#include "items/xml/xml_document.h"

namespace {

std::vector<std::wstring> Words(const std::wstring& text) {
  std::vector<std::wstring> words;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(L" \n", start);
    if (end == std::wstring::npos) end = text.size();
    words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// Statements separated by line breaks define a schema that then checks the
// document's root.
void CheckSchema(CXmlDocument& document, const std::wstring& text) {
  CXmlDocType schema(&document);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::vector<std::wstring> words = Words(text.substr(start, end - start));
    for (auto& word : words)
      if (!word.empty() && word.back() == L'\r') word.pop_back();
    schema.Define(words);
    start = end + 1;
  }
  std::wstring label;
  schema.GetDisplayText(label);
  std::wstring tag = document.GetNodeName();
  schema.CheckAncestors(tag, true);
  schema.CheckAttributes(true, true, false);
  schema.CheckChildCounts(tag);
  schema.IsA(tag);
  schema.GetAttribute(std::vector<std::wstring>{L"!XDTELEMENTS", L"0"}, label);
}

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

// "KEYWORD word ... /X /X=value" per line.
void RunCommands(const std::wstring& document, const std::wstring& lines) {
  int rc = 0;
  CShellFile* file = new CShellFile(nullptr, CShellFile::kXml, L"", rc);
  file->GetDocument()->SetDocument(document);
  file->GoToRoot();
  const auto keywords = FileCommandWords();
  size_t start = 0;
  for (int count = 0; start < lines.size() && count < 40; ++count) {
    size_t end = lines.find(L'\n', start);
    if (end == std::wstring::npos) end = lines.size();
    std::vector<CommandWord> words{{CommandWord::kPlain, L"x"}};
    std::vector<OptionEntry> options;
    for (const std::wstring& word : Words(lines.substr(start, end - start))) {
      if (word.size() >= 2 && word[0] == L'/')
        options.push_back({word[1], word.size() > 3 ? word.substr(3) : std::wstring()});
      else
        words.push_back({CommandWord::kPlain, word});
    }
    start = end + 1;
    if (words.size() < 2) continue;
    for (size_t k = 0; k < keywords.size(); ++k) {
      // LOAD and SAVE would reach the file system.
      if (words[1].m_strText != keywords[k] || k == kFileLoad || k == kFileSave) continue;
      SetFileXmlCommand(nullptr, words, options, *file, static_cast<int>(k));
      break;
    }
  }
  CXmlDocument check(file->GetDocument()->GetText());
  Walk(check, 0);
  file->Release();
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
    // The edits run in an undo frame; rolled back, the document must read
    // exactly as before.
    const std::wstring before = document.GetText();
    const CXmlDocument::SUndoMark mark = document.BeginUndo();
    const size_t second = text.find(L'\x7f', cut + 1);
    const std::wstring fragment = text.substr(cut + 1, second == std::wstring::npos ? std::wstring::npos : second - cut - 1);
    if (second != std::wstring::npos) RunCommands(before, text.substr(second + 1));
    std::vector<SXmlCondition> conditions;
    if (ParseXmlConditions(Words(fragment), conditions) == 0)
      TestXmlConditions(conditions, [&document](const std::wstring& name) { return document.GetAttribute(name); });
    CheckSchema(document, fragment);
    document.AddSubDocument(fragment, false, true);
    document.SetAttribute(L"a", fragment);
    document.SetData(0, fragment, true);
    document.AddNode(8, fragment, true);
    document.GetText();
    document.RemoveElement();
    document.IsWellFormed();
    document.EndUndo(mark, true);
    if (document.GetText() != before) __builtin_trap();
    Walk(document, 0);
  }
  return 0;
}
