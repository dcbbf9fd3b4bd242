#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class CShell;

// What the run-time dispatch made of a statement's first word when it named
// no item, macro or method: a built-in command, or plain text. A look-up
// runs once per statement and is kept while nothing could change its
// outcome: the same shell, the same word, and neither the shell's item
// names nor the loaded macros changed since (their key generations), so an
// item or macro of that name made later still wins. Direct-mapped by
// statement: a collision only costs a new look-up.
class CHeadCache {
 public:
  static constexpr int kUnknown = -2;
  static constexpr int kPlainText = -1;

  struct SKey {
    const CShell* m_pShell = nullptr;
    const void* m_pStatement = nullptr;
    uint64_t m_nItemGeneration = 0;
    uint64_t m_nMacroGeneration = 0;
    bool operator==(const SKey&) const = default;
  };

  // The calling thread's cache.
  static CHeadCache& OfThisThread();
  // The key under which the statement's first word is kept in this shell;
  // none when nothing may be kept: no statement, or a method of the frame's
  // instance could take the word.
  static std::optional<SKey> KeyOf(CShell& shell, const void* pStatement);

  // kPlainText, a built-in command's index, or kUnknown.
  int Find(const SKey& key, std::wstring_view head) const;
  void Store(const SKey& key, std::wstring_view head, int nResolution);

 private:
  struct SEntry {
    SKey m_key;
    std::wstring m_strHead;
    int m_nResolution = kUnknown;
  };
  static size_t SlotOf(const void* pStatement);

  std::array<SEntry, 256> m_entries;  // a power of two
};
