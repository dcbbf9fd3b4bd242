#include "library/commands/command_keywords.h"

#include <array>

#include "shell/core/shell.h"

namespace {

constexpr int kItemTypeCount = CShell::kDcom - CShell::kTable + 1;

// The item type names as the shell knows them, then the extra words and the
// terminating null.
template <size_t N>
std::array<const wchar_t*, kItemTypeCount + N + 1> ItemTypesThen(const std::array<const wchar_t*, N>& extra) {
  std::array<const wchar_t*, kItemTypeCount + N + 1> words{};
  for (int i = 0; i < kItemTypeCount; ++i) words[i] = CShell::GetTypeName(CShell::kTable + i);
  for (size_t i = 0; i < N; ++i) words[kItemTypeCount + i] = extra[i];
  return words;
}

}  // namespace

const KeywordTable& ItemTypeKeywords() {
  static const auto kWords = ItemTypesThen(std::array<const wchar_t*, 0>{});
  static const KeywordTable table(kWords.data());
  return table;
}

const KeywordTable& ListKindKeywords() {
  static const auto kWords =
      ItemTypesThen(std::array<const wchar_t*, 5>{L"SHELL", L"MACROCODE", L"SPUCODE", L"SOUNDFILE", L"CLASS"});
  static const KeywordTable table(kWords.data());
  return table;
}

const KeywordTable& MessageKindKeywords() {
  static const wchar_t* const kWords[] = {L"LOOP", L"MAIN",  L"MENU",  L"DESKTOP", L"EXIT",  L"RUN",
                                          L"LOGFILE", L"BEEP", L"DEBUG", L"NOMAIN", nullptr};
  static const KeywordTable table(kWords);
  return table;
}

const KeywordTable& SourceKindKeywords() {
  static const wchar_t* const kWords[] = {L"MACROCODE", L"SPUCODE", L"SOUNDFILE", L"SOURCECODE", nullptr};
  static const KeywordTable table(kWords);
  return table;
}
