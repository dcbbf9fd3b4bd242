// Appending preprocessed sources to a prepared library.
#include <mutex>

#include "shell/language/preprocessor.h"
#include "shell/language/source_lines.h"
#include "shell/language/source_log.h"
#include "shell/language/source_path.h"
#include "shell/language/source_registry.h"
#include "shell/language/text_encoding.h"
#include "shell/language/text_file.h"

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// One add at a time: each reads the library, then appends to it.
std::mutex g_addLock;

}  // namespace

bool CSourceRegistry::AddSourceToLibrary(const std::wstring& source, const std::wstring& library, NamedList& constants,
                                         CShellLog* pLog) {
  CShellLog privateLog;
  CShellLog& log = pLog ? *pLog : privateLog;
  std::optional<std::wstring> text = ReadSourceFile(source, log);
  if (!text) return false;
  std::unique_ptr<NamedList> pLines = SplitSourceLines(*text);
  if (!pLines) return false;
  NamedList codeLines(true);
  NamedList includes(true);
  const std::optional<std::wstring> directory = IncludeDirectoryOf(source);
  if (!Preprocess(*pLines, codeLines, constants, includes, 0, directory ? &*directory : nullptr, log)) return false;

  PostLogLine(log, L"add source file '" + source + L"' to library '" + library + L"'");
  std::lock_guard adding(g_addLock);
  CTextFile file;
  if (!file.Open(library, false, LinesTo(log))) {
    PostLogLine(log, L"open/create library file '" + library + L"' failed");
    return false;
  }
  const std::string marker(kLibraryMarker.begin(), kLibraryMarker.end());
  int64_t nSize = file.GetSize();
  std::string content;
  if (nSize < 0 || (nSize > 0 && !file.ReadAt(0, static_cast<size_t>(nSize), content))) {
    PostLogLine(log, L"open/create library file '" + library + L"' failed");
    return false;
  }
  if (content.empty()) {
    if (!file.Write(marker)) return false;
  } else {
    // The marker may stand behind the mark of a library that became UTF-8.
    std::string_view body(content);
    if (body.starts_with(kUtf8Mark)) body.remove_prefix(kUtf8Mark.size());
    if (!body.starts_with(marker)) {
      PostLogLine(log, L"'" + library + L"' is not a library file");
      return false;
    }
    // Drop the final zero byte first, so that a conversion of the whole
    // library to UTF-8 cannot leave it between the old and the new lines.
    if (content.back() == '\0') {
      content.pop_back();
      if (!file.Rewrite(content)) return false;
    }
  }
  for (SNamedNode* pNode = codeLines.GetHead(); pNode; pNode = pNode->m_pNext)
    if (!WriteEncodedText(file, pNode->GetKey()) || !file.Write(std::string_view("\0", 1))) return false;
  return file.Write(std::string_view("\0", 1));
}
