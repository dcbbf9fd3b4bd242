#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// While it lives, a note of a write that changes a file: the end that a
// signal cuts short (which does not wait for a write stuck beyond its
// limit, nor for one it does not hold up) names each file so left, where
// no orderly end is left to say it. A note takes no lock: each thread
// keeps its notes in a slot of its own, which the end cut reads; a note
// that goes while the cut reads waits for it.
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
  // part: at least N of M bytes", "'y' not written: the SAVE was under
  // way"), the oldest first, for the end cut. Never waits.
  static std::vector<std::string> DescribeWritesUnderWay();
  // The words for a file written in place that holds `written` bytes of
  // the new content (of `total`, -1: not known) over the old.
  static std::string InPlacePart(const std::string& path, int64_t written, int64_t total);

 private:
  enum class EKind { kInPlace, kSave };
  // Makes the note, whole, seen by the cut.
  void Publish();
  std::string Describe() const;

  EKind m_eKind;
  std::string m_strPath;  // in place
  int m_nFd = -1;
  int64_t m_nTotal = -1;
  PathOf m_pathOf = nullptr;  // a SAVE
  const void* m_pSource = nullptr;
  std::atomic<int64_t> m_nWritten{0};
  uint64_t m_nBegun = 0;                 // the order the notes of all threads were made in
  const CWriteNote* m_pOuter = nullptr;  // the note this thread made before, still living
};

}  // namespace platform
