#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sync/thread_owned.h"
#include "shell/language/command_words.h"

// The expanded text, the split words and the value of one statement. Each
// thread keeps one set per nesting level (inline commands, macros run to
// their end), whose strings keep their memory from statement to statement.
class CStatementBuffers {
 public:
  CStatementBuffers() : m_levels(ThreadLevels()), m_buffers(m_levels.Take()) {
    m_buffers.m_strText.clear();
    m_buffers.m_strValue.clear();
  }
  ~CStatementBuffers() {
    // A rare huge text is not kept for the rest of the thread's life.
    if (m_buffers.m_strText.capacity() > kKeptCapacity) std::wstring().swap(m_buffers.m_strText);
    if (m_buffers.m_strValue.capacity() > kKeptCapacity) std::wstring().swap(m_buffers.m_strValue);
    --m_levels.m_nLevel;
  }
  CStatementBuffers(const CStatementBuffers&) = delete;
  CStatementBuffers& operator=(const CStatementBuffers&) = delete;

  std::wstring& Text() { return m_buffers.m_strText; }
  std::wstring& Value() { return m_buffers.m_strValue; }
  // The words are the first of a vector that never shrinks: the words
  // beyond keep their memory for the next statement of this level.
  std::vector<CommandWord>& WordStore() { return m_buffers.m_words; }
  std::span<CommandWord> Words(size_t nCount) { return std::span(m_buffers.m_words).first(nCount); }
  // Splits the text into the words; the count of words it holds, of which
  // at most the first 256 are stored.
  size_t Split(std::wstring_view text) { return SplitCommandWordsInto(text, m_buffers.m_words); }

 private:
  static constexpr size_t kKeptCapacity = 1 << 16;
  struct SBuffers {
    std::wstring m_strText;
    std::wstring m_strValue;
    std::vector<CommandWord> m_words;
  };
  // Each set on the heap: the sets of outer levels stay put while this grows.
  struct SLevels {
    size_t m_nLevel = 0;
    std::vector<std::unique_ptr<SBuffers>> m_sets;
    SBuffers& Take() {
      if (m_nLevel == m_sets.size()) m_sets.push_back(std::make_unique<SBuffers>());
      return *m_sets[m_nLevel++];
    }
  };
  static SLevels& ThreadLevels() {
    thread_local SLevels* t_pLevels = nullptr;
    auto& levels = platform::ThreadOwned(t_pLevels);
    return levels;
  }
  SLevels& m_levels;
  SBuffers& m_buffers;
};
