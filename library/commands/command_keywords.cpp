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

const wchar_t* const kMessageKindWords[] = {L"LOOP",    L"MAIN", L"MENU",  L"DESKTOP", L"EXIT", L"RUN",
                                            L"LOGFILE", L"BEEP", L"DEBUG", L"NOMAIN",  nullptr};
const wchar_t* const kSourceKindWords[] = {L"MACROCODE", L"SPUCODE", L"SOUNDFILE", L"SOURCECODE", nullptr};

const auto& ItemTypeList() {
  static const auto kWords = ItemTypesThen(std::array<const wchar_t*, 0>{});
  return kWords;
}

const auto& ListKindList() {
  static const auto kWords =
      ItemTypesThen(std::array<const wchar_t*, 5>{L"SHELL", L"MACROCODE", L"SPUCODE", L"SOUNDFILE", L"CLASS"});
  return kWords;
}

// The words of a null-terminated list without its terminator.
template <size_t N>
std::span<const wchar_t* const> Words(const std::array<const wchar_t*, N>& list) {
  return {list.data(), N - 1};
}

}  // namespace

const KeywordTable& ItemTypeKeywords() {
  static const KeywordTable table(ItemTypeList().data());
  return table;
}

const KeywordTable& ListKindKeywords() {
  static const KeywordTable table(ListKindList().data());
  return table;
}

const KeywordTable& MessageKindKeywords() {
  static const KeywordTable table(kMessageKindWords);
  return table;
}

const KeywordTable& SourceKindKeywords() {
  static const KeywordTable table(kSourceKindWords);
  return table;
}

std::span<const wchar_t* const> ItemTypeWords() { return Words(ItemTypeList()); }
std::span<const wchar_t* const> ListKindWords() { return Words(ListKindList()); }
std::span<const wchar_t* const> MessageKindWords() { return ListWords(kMessageKindWords); }
std::span<const wchar_t* const> SourceKindWords() { return ListWords(kSourceKindWords); }
