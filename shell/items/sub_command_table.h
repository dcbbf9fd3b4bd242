#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/core/keyword_table.h"
#include "shell/core/return_codes.h"
#include "shell/language/command_words.h"

// The codes a kind's SET command gives when word 1 names no sub-command or
// the arguments after it are too few or too many; with option S the soft
// twins (equal to the hard ones where the kind has none).
struct SSubCommandCodes {
  int m_nUnknown;
  int m_nTooFew;
  int m_nTooMany;
  int m_nSoftTooFew;
  int m_nSoftTooMany;
};

// The codes of a kind without soft twins for them.
inline constexpr SSubCommandCodes kHardSubCommandCodes{rc::kUnknownSubCommand, rc::kTooFewArguments,
                                                       rc::kTooManyArguments, rc::kTooFewArguments,
                                                       rc::kTooManyArguments};

// No upper bound on a sub-command's arguments.
inline constexpr size_t kAnyArguments = std::numeric_limits<size_t>::max();

// One sub-command: its keyword, its handler and how many words may follow
// the keyword. Bounds that depend on more than the count stay in the handler.
template <class THandler>
struct SSubCommand {
  const wchar_t* m_pszKeyword;
  THandler m_handler;
  size_t m_nMinArguments = 0;
  size_t m_nMaxArguments = kAnyArguments;
};

// The sub-commands of one kind's SET command, found by the keyword rules of
// the language (whole or abbreviated, case-insensitive: the shortest keyword
// that begins with the word). Positions are those of the list as given, so
// the keyword list a kind exports keeps its order.
class CSubCommandKeywords {
 public:
  CSubCommandKeywords(const CSubCommandKeywords&) = delete;
  CSubCommandKeywords& operator=(const CSubCommandKeywords&) = delete;

  // The position of the sub-command the word names, or -1.
  int32_t Find(std::wstring_view word) const { return m_table.Lookup(word, false); }
  // 0 when the count of words after the keyword fits the sub-command's
  // bounds, else the too-few or too-many code (soft with bSoft).
  int CheckArguments(int32_t index, size_t nArguments, bool bSoft) const;
  // Word 0 the item's name, word 1 the keyword: finds the sub-command and
  // checks the words after it. 0 with its position, else the too-few (no
  // keyword), unknown, too-few or too-many code.
  int Select(std::span<const CommandWord> words, bool bSoft, int32_t& index) const;

  int32_t GetCount() const { return static_cast<int32_t>(m_bounds.size()); }
  size_t MinArguments(int32_t index) const { return m_bounds[static_cast<size_t>(index)].first; }
  size_t MaxArguments(int32_t index) const { return m_bounds[static_cast<size_t>(index)].second; }
  const SSubCommandCodes& Codes() const { return m_codes; }
  // The keywords in position order, without a terminator.
  std::span<const wchar_t* const> Words() const { return {m_words.data(), m_words.size() - 1}; }

 protected:
  explicit CSubCommandKeywords(const SSubCommandCodes& codes) : m_codes(codes) {}
  void Add(const wchar_t* pszKeyword, size_t nMin, size_t nMax);
  // Builds the look-up once every keyword is added.
  void Seal();

 private:
  SSubCommandCodes m_codes;
  std::vector<const wchar_t*> m_words;  // null-terminated
  std::vector<std::pair<size_t, size_t>> m_bounds;
  KeywordTable m_table;
};

template <class THandler>
class CSubCommandTable : public CSubCommandKeywords {
 public:
  CSubCommandTable(std::initializer_list<SSubCommand<THandler>> commands, const SSubCommandCodes& codes)
      : CSubCommandKeywords(codes) {
    for (const SSubCommand<THandler>& command : commands) {
      Add(command.m_pszKeyword, command.m_nMinArguments, command.m_nMaxArguments);
      m_handlers.push_back(command.m_handler);
    }
    Seal();
  }

  const THandler& Handler(int32_t index) const { return m_handlers[static_cast<size_t>(index)]; }

 private:
  std::vector<THandler> m_handlers;
};
