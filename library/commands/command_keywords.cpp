/*
 * Builds the keyword tables that turn a command's first argument into a mode, and offers the same
 * words as spans. The item type names come from ItemKinds, so NEW and LIST follow the kinds
 * registered there, while the message and source words are fixed arrays. Each table and its span
 * read the same null-terminated list, which keeps their indexes equal.
 */
#include "library/commands/command_keywords.h"

#include <initializer_list>
#include <vector>

#include "library/commands/item_kinds.h"
#include "shell/core/shell.h"

namespace {

// The item kinds' names in type-code order from TABLE, then the extra words
// and the terminating null.
std::vector<const wchar_t*> ItemTypesThen(std::initializer_list<const wchar_t*> extra) {
  // A vector of its own, so the words appended below don't touch the item kinds.
  std::vector<const wchar_t*> words = ItemKinds().GetNamesFrom(CShell::kTable);
  words.insert(words.end(), extra);
  words.push_back(nullptr);
  return words;
}

// The position of a word is the mode its handler receives, so inserting or moving a word here
// changes the meaning of the ones behind it.
const wchar_t* const kMessageKindWords[] = {L"LOOP",    L"MAIN", L"MENU",  L"DESKTOP", L"EXIT", L"RUN",
                                            L"LOGFILE", L"BEEP", L"DEBUG", L"NOMAIN",  nullptr};
const wchar_t* const kSourceKindWords[] = {L"MACROCODE", L"SPUCODE", L"SOUNDFILE", L"SOURCECODE", nullptr};

const std::vector<const wchar_t*>& ItemTypeList() {
  // Static, because the span from ItemTypeWords points into this vector and outlives the call.
  static const std::vector<const wchar_t*> kWords = ItemTypesThen({});
  return kWords;
}

const std::vector<const wchar_t*>& ListKindList() {
  // The extra words come last, so an item type has the same index here as in ItemTypeList.
  static const std::vector<const wchar_t*> kWords =
      ItemTypesThen({L"SHELL", L"MACROCODE", L"SPUCODE", L"SOUNDFILE", L"CLASS"});
  return kWords;
}

// The words of a null-terminated list without its terminator.
std::span<const wchar_t* const> Words(const std::vector<const wchar_t*>& list) { return {list.data(), list.size() - 1}; }

}  // namespace

const KeywordTable& ItemTypeKeywords() {
  // Built by the first caller; the command records keep its address.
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
