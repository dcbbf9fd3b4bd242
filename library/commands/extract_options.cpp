#include "library/commands/extract_options.h"

#include <algorithm>

namespace {

// Reads the options of one plain word whose first "/" is at nSlash; the word
// keeps the text before it. False when "/-" ended option processing.
bool ReadWordOptions(std::wstring& word, size_t nSlash, std::vector<OptionEntry>& options) {
  const std::wstring text = word;
  word.resize(nSlash);
  size_t nStart = nSlash + 1;
  while (nStart < text.size()) {
    if (text[nStart] == L'-') return false;
    size_t nStop = text.find_first_of(L"/=", nStart);
    // A "/" or "=" right at the option start is overwritten, so that option
    // has no letter.
    bool bLetter = nStop != nStart;
    if (bLetter && options.size() < kMaxOptionEntries) {
      OptionEntry entry{text[nStart], {}};
      if (nStop != std::wstring::npos && text[nStop] == L'=') entry.m_strValue = text.substr(nStop + 1);
      options.push_back(std::move(entry));
    }
    if (nStop == std::wstring::npos || text[nStop] == L'=') break;
    nStart = nStop + 1;
  }
  return true;
}

}  // namespace

int32_t ExtractOptions(int32_t& argc, std::span<CommandWord> argv, std::vector<OptionEntry>& options) {
  options.clear();
  size_t nCount = std::min(static_cast<size_t>(std::max(argc, 0)), argv.size());
  bool bSlashSeen = false;
  for (size_t i = 0; i < nCount; ++i) {
    CommandWord& word = argv[i];
    if (word.IsQuoted()) continue;
    size_t nSlash = word.m_strText.find(L'/');
    if (nSlash == std::wstring::npos) continue;
    bSlashSeen = true;
    if (!ReadWordOptions(word.m_strText, nSlash, options)) break;
  }
  if (bSlashSeen) {
    auto pEnd = std::remove_if(argv.begin(), argv.begin() + nCount,
                               [](const CommandWord& word) { return !word.IsQuoted() && word.m_strText.empty(); });
    argc = static_cast<int32_t>(pEnd - argv.begin());
  }
  return static_cast<int32_t>(options.size());
}
