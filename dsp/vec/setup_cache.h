#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <utility>

// A few set-ups of one kind (transform tables and their buffers, windows),
// kept so that repeated calls with the same key build and allocate nothing.
// Keep one per thread and kind (platform::ThreadOwned): an instance is not
// shared between threads. The most recently used entry comes first and the least recently
// used is replaced. A set-up the caller says not to keep (a huge one) is made
// for that call alone, so that it does not hold its memory for the thread's
// lifetime.
namespace vec {

template <typename Key, typename Setup, size_t kCapacity = 4>
class SetupCache {
 public:
  // The set-up for key: a kept one, else one made by make(Setup&), which
  // returns false when the key cannot be set up (then nullptr).
  template <typename Make>
  std::shared_ptr<Setup> Find(const Key& key, bool keep, Make make) {
    for (size_t i = 0; i < m_count; ++i) {
      if (m_entries[i].first == key) {
        std::rotate(m_entries.begin(), m_entries.begin() + i, m_entries.begin() + i + 1);
        return m_entries[0].second;
      }
    }
    auto setup = std::make_shared<Setup>();
    if (!make(*setup)) return nullptr;
    if (keep) {
      if (m_count < kCapacity) ++m_count;
      std::rotate(m_entries.begin(), m_entries.begin() + m_count - 1, m_entries.begin() + m_count);
      m_entries[0] = {key, setup};
    }
    return setup;
  }

 private:
  std::array<std::pair<Key, std::shared_ptr<Setup>>, kCapacity> m_entries;
  size_t m_count = 0;
};

// Set-ups of transforms longer than this are not kept.
inline constexpr size_t kMaxKeptSetupLength = size_t{1} << 18;

}  // namespace vec
