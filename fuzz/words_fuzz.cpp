// A command line split into words, its options taken out, and its first
// word used as a format over the rest.
#include "fuzz/fuzz_input.h"
#include "library/commands/extract_options.h"
#include "shell/language/command_words.h"
#include "shell/language/format_arguments.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const std::wstring line = FuzzText(pData, nSize);
  std::vector<CommandWord> words;
  std::vector<int> positions;
  SplitCommandWords(line, words, &positions);
  JoinCommandWords(words);
  JoinCommandWords(words, true);
  int32_t argc = static_cast<int32_t>(words.size());
  std::vector<OptionEntry> options;
  ExtractOptions(argc, words, options);
  if (argc > 0) {
    std::wstring out;
    int code = 0;
    const std::span<const CommandWord> args(words.data() + 1, static_cast<size_t>(argc - 1));
    FormatArguments(args, words[0].m_strText.c_str(), out, code);
    FormatArguments({}, words[0].m_strText.c_str(), out, code, true, 12.5, L',');
  }
  return 0;
}
