#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace platform {

// While it lives, a note of a write that changes a file: the end that a
// signal cuts short (which does not wait for a write stuck beyond its
// limit, nor for one it does not hold up) names each file so left, where
// no orderly end is left to say it. A note costs a brief lock when it is
// made and when it goes.
class CWriteNote {
 public:
  // A file written in place from its start: the bytes written are the
  // descriptor's position (the descriptor stays open while the note
  // lives), of `total` (-1: not known).
  CWriteNote(std::string path, int fd, int64_t total);
  // A file written in place out of order: the bytes written are told with
  // SetWritten.
  CWriteNote(std::string path, int64_t total);
  // A SAVE of the file whose path `pathOf(source)` builds only when the end
  // cut asks, so a SAVE pays nothing for it: the saving statement holds
  // its item, and so what pathOf reads, unchanged while the note lives,
  // and pathOf must take no lock the stuck SAVE may hold. A note in place
  // that the same thread makes while it runs says more, and stands for it.
  using PathOf = std::string (*)(const void* source);
  CWriteNote(PathOf pathOf, const void* source);
  ~CWriteNote();
  CWriteNote(const CWriteNote&) = delete;
  CWriteNote& operator=(const CWriteNote&) = delete;

  void SetWritten(int64_t bytes) { m_nWritten.store(bytes, std::memory_order_relaxed); }

  // The writes under way, one text each ("'x' written in place only in
  // part: N of M bytes", "'y' not written: the SAVE was under way"), for
  // the end cut: it waits at most briefly for the notes' lock.
  static std::vector<std::string> DescribeWritesUnderWay();

 private:
  enum class EKind { kInPlace, kSave };
  CWriteNote(EKind kind, std::string path, int fd, int64_t total, PathOf pathOf = nullptr,
             const void* source = nullptr);
  std::string Describe() const;

  EKind m_eKind;
  std::string m_strPath;  // in place
  int m_nFd;
  int64_t m_nTotal;
  PathOf m_pathOf;  // a SAVE
  const void* m_pSource;
  std::atomic<int64_t> m_nWritten{0};
  std::thread::id m_thread = std::this_thread::get_id();
  CWriteNote* m_pPrev = nullptr;
  CWriteNote* m_pNext = nullptr;
};

}  // namespace platform
