// READ templates: the first line is the template, the rest the source.
#include "fuzz/fuzz_input.h"
#include "library/commands/read_template.h"
#include "shell/core/shell.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static CShell shell(nullptr, nullptr);
  const std::wstring text = FuzzText(pData, nSize);
  const size_t cut = text.find(L'\n');
  // Without a line break there is no source part, so the input ends here.
  if (cut == std::wstring::npos) return 0;
  std::vector<CommandWord> words;
  SplitCommandWords(std::wstring_view(text).substr(0, cut), words);
  const std::wstring_view source = std::wstring_view(text).substr(cut + 1);
  // A leading '!' swaps both flags and makes the backquote replace the backslash; the '!' itself
  // stays in the source.
  const bool bFlags = !source.empty() && source[0] == L'!';
  ParseReadTemplate(shell, source, words, {!bFlags, bFlags, bFlags ? L'`' : L'\\'});
  return 0;
}
