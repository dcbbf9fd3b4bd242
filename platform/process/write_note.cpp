#include "platform/process/write_note.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>

#include "platform/process/end_cut.h"

namespace platform {
namespace {

struct SNotes {
  std::mutex lock;
  CWriteNote* pFirst = nullptr;
};

// Never destroyed: the end may be cut while the process's statics go.
SNotes& Notes() {
  static SNotes* notes = new SNotes;
  return *notes;
}

// How long the end waits for the notes: only making and dropping a note
// hold the lock, briefly.
constexpr std::chrono::milliseconds kNotesLockLimit{500};

}  // namespace

CWriteNote::CWriteNote(std::string path, int fd, int64_t total)
    : CWriteNote(EKind::kInPlace, std::move(path), fd, total) {}

CWriteNote::CWriteNote(std::string path, int64_t total) : CWriteNote(EKind::kInPlace, std::move(path), -1, total) {}

CWriteNote::CWriteNote(PathOf pathOf, const void* source) : CWriteNote(EKind::kSave, {}, -1, -1, pathOf, source) {}

CWriteNote::CWriteNote(EKind kind, std::string path, int fd, int64_t total, PathOf pathOf, const void* source)
    : m_eKind(kind), m_strPath(std::move(path)), m_nFd(fd), m_nTotal(total), m_pathOf(pathOf), m_pSource(source) {
  SNotes& notes = Notes();
  std::lock_guard lock(notes.lock);
  m_pNext = notes.pFirst;
  if (m_pNext) m_pNext->m_pPrev = this;
  notes.pFirst = this;
}

CWriteNote::~CWriteNote() {
  SNotes& notes = Notes();
  std::lock_guard lock(notes.lock);
  (m_pPrev ? m_pPrev->m_pNext : notes.pFirst) = m_pNext;
  if (m_pNext) m_pNext->m_pPrev = m_pPrev;
}

std::string CWriteNote::Describe() const {
  if (m_eKind == EKind::kSave) return "'" + m_pathOf(m_pSource) + "' not written: the SAVE was under way";
  const std::string file = "'" + m_strPath + "'";
  // The descriptor is open: its note goes before it is closed, and that
  // waits for the lock held here.
  const int64_t written = m_nFd >= 0 ? ::lseek(m_nFd, 0, SEEK_CUR) : m_nWritten.load(std::memory_order_relaxed);
  std::string text = file + " written in place only in part: " + std::to_string(std::max<int64_t>(written, 0));
  if (m_nTotal >= 0) text += " of " + std::to_string(m_nTotal);
  return text + " bytes";
}

std::vector<std::string> CWriteNote::DescribeWritesUnderWay() {
  SNotes& notes = Notes();
  std::unique_lock lock(notes.lock, std::defer_lock);
  if (!TryLockWithin(lock, kNotesLockLimit)) return {};
  std::vector<std::thread::id> writingInPlace;
  for (const CWriteNote* note = notes.pFirst; note; note = note->m_pNext)
    if (note->m_eKind == EKind::kInPlace) writingInPlace.push_back(note->m_thread);
  // The oldest first: the order the writes began in.
  std::vector<std::string> texts;
  for (const CWriteNote* note = notes.pFirst; note; note = note->m_pNext) {
    if (note->m_eKind == EKind::kSave && std::ranges::find(writingInPlace, note->m_thread) != writingInPlace.end())
      continue;
    texts.insert(texts.begin(), note->Describe());
  }
  return texts;
}

}  // namespace platform
