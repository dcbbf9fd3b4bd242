#pragma once

#include <sys/resource.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

// The sanitizers bring their own heap, which mallopt and malloc_trim do not set.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kGlibcHeap = false;
#elif defined(__has_feature)
inline constexpr bool kGlibcHeap = !__has_feature(address_sanitizer) && !__has_feature(thread_sanitizer);
#else
inline constexpr bool kGlibcHeap = true;
#endif

// The minor page faults of the calling thread so far.
inline long ThreadMinorFaults() {
  struct rusage usage {};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

// Blocks of 1 MiB written whole, each held in place by a small block after
// it that stays: once the large ones are freed, no two of them join, and
// no free joins them to the heap's top.
class CPinnedBlocks {
 public:
  explicit CPinnedBlocks(int count) {
    for (int k = 0; k < count; ++k) {
      void* block = std::malloc(kBlock);
      std::memset(block, 1, kBlock);
      m_blocks.push_back(block);
      // Past the thread's cache of small blocks, so it lies right behind.
      m_pins.push_back(std::malloc(2048));
    }
  }
  ~CPinnedBlocks() {
    FreeBlocks();
    for (void* pin : m_pins) std::free(pin);
  }
  void FreeBlocks() {
    for (void* block : m_blocks) std::free(block);
    m_blocks.clear();
  }
  static constexpr size_t kBlock = size_t{1} << 20;

 private:
  std::vector<void*> m_blocks, m_pins;
};
