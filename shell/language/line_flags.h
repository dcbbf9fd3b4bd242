#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

// One flag word per line of a loaded source, sized once when the source is
// loaded. The debugger marks breakpoints in them from any thread while
// shells read them before each statement, so each word is read and
// written whole.
class CLineFlags {
 public:
  void Reset(size_t nLines) {
    m_pWords = std::make_unique<std::atomic<uint32_t>[]>(nLines);
    m_nLines = nLines;
  }
  size_t GetCount() const { return m_nLines; }
  // 0 for a line beyond the source.
  uint32_t Get(int64_t nLine) const {
    return nLine >= 0 && static_cast<size_t>(nLine) < m_nLines ? m_pWords[nLine].load(std::memory_order_relaxed) : 0;
  }
  void Set(size_t nLine, uint32_t nFlags) {
    if (nLine < m_nLines) m_pWords[nLine].store(nFlags, std::memory_order_relaxed);
  }

 private:
  std::unique_ptr<std::atomic<uint32_t>[]> m_pWords;
  size_t m_nLines = 0;
};
