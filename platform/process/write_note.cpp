#include "platform/process/write_note.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace platform {
namespace {

// A thread's notes: the last it made that still lives, the ones it made
// before behind it. A thread takes a slot at its first note and gives it
// back when it ends; slots are never freed, so the cut may read any.
struct SSlot {
  std::atomic<const CWriteNote*> pLast{nullptr};
  std::atomic<bool> bTaken{true};
  SSlot* pNext = nullptr;  // fixed before the slot is listed
};

std::atomic<SSlot*> g_pSlots{nullptr};
std::atomic<uint64_t> g_nNextBegun{0};
// The cuts reading the notes now: a note that goes waits for them.
std::atomic<int> g_nReaders{0};

// Counts a cut in while it reads the notes (also one that throws).
struct SReading {
  SReading() { g_nReaders.fetch_add(1, std::memory_order_seq_cst); }
  ~SReading() { g_nReaders.fetch_sub(1, std::memory_order_release); }
  SReading(const SReading&) = delete;
  SReading& operator=(const SReading&) = delete;
};

thread_local SSlot* t_pSlot = nullptr;
// Set once the thread's end has given its slot back.
thread_local bool t_bEnded = false;

// Gives the slot back when the thread ends, its notes all gone. A key's
// destructor, not a thread-local's: registering a thread-local's end at the
// first note would allocate, inside whatever statement makes that note,
// and glibc ends the program where memory refuses the registration.
void GiveSlotBack(void* slot) {
  static_cast<SSlot*>(slot)->bTaken.store(false, std::memory_order_release);
  t_pSlot = nullptr;
  t_bEnded = true;
}

const pthread_key_t g_slotKey = [] {
  pthread_key_t key{};
  pthread_key_create(&key, GiveSlotBack);
  return key;
}();

SSlot& TakeSlot() {
  SSlot* slot = g_pSlots.load(std::memory_order_acquire);
  for (bool bFree = false; slot; slot = slot->pNext, bFree = false)
    if (slot->bTaken.compare_exchange_strong(bFree, true, std::memory_order_acquire)) break;
  if (!slot) {
    slot = new SSlot;
    slot->pNext = g_pSlots.load(std::memory_order_relaxed);
    while (!g_pSlots.compare_exchange_weak(slot->pNext, slot, std::memory_order_release, std::memory_order_relaxed)) {
    }
  }
  t_pSlot = slot;
  // A note made later still, by another key's end, keeps its slot for
  // good. One of the first keys a thread holds without allocating.
  if (!t_bEnded) pthread_setspecific(g_slotKey, slot);
  return *slot;
}

}  // namespace

CWriteNote::CWriteNote(std::string path, int fd, int64_t total)
    : m_eKind(EKind::kInPlace), m_strPath(std::move(path)), m_nFd(fd), m_nTotal(total) {
  Publish();
}

CWriteNote::CWriteNote(std::string path, int64_t total) : CWriteNote(std::move(path), -1, total) {}

// A SAVE's note makes no path.
CWriteNote::CWriteNote(PathOf pathOf, const void* source) : m_eKind(EKind::kSave), m_pathOf(pathOf), m_pSource(source) {
  Publish();
}

void CWriteNote::Publish() {
  m_nBegun = g_nNextBegun.fetch_add(1, std::memory_order_relaxed);
  SSlot& slot = t_pSlot ? *t_pSlot : TakeSlot();
  m_pOuter = slot.pLast.load(std::memory_order_relaxed);
  // Whole before the cut can see it.
  slot.pLast.store(this, std::memory_order_release);
}

CWriteNote::~CWriteNote() {
  // Either the cut, counted in before it reads, finds the note gone, or
  // the note finds the cut counted in and waits until it has read.
  t_pSlot->pLast.store(m_pOuter, std::memory_order_seq_cst);
  while (g_nReaders.load(std::memory_order_seq_cst) > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string CWriteNote::Describe() const {
  if (m_eKind == EKind::kSave) return "'" + m_pathOf(m_pSource) + "' not written: the SAVE was under way";
  // The descriptor is open: its note goes before it is closed, and that
  // waits for the cut's reading.
  const int64_t written = m_nFd >= 0 ? ::lseek(m_nFd, 0, SEEK_CUR) : m_nWritten.load(std::memory_order_relaxed);
  // The writer goes on until it sees the stop, after this is read: the
  // file may hold more by the time the program has ended.
  return InPlacePart(m_strPath, written, m_nTotal);
}

std::string CWriteNote::InPlacePart(const std::string& path, int64_t written, int64_t total) {
  std::string text =
      "'" + path + "' written in place only in part: at least " + std::to_string(std::max<int64_t>(written, 0));
  if (total >= 0) text += " of " + std::to_string(total);
  return text + " bytes";
}

std::vector<std::string> CWriteNote::DescribeWritesUnderWay() {
  std::vector<std::pair<uint64_t, std::string>> writes;
  const SReading reading;
  for (const SSlot* slot = g_pSlots.load(std::memory_order_acquire); slot; slot = slot->pNext) {
    const CWriteNote* last = slot->pLast.load(std::memory_order_seq_cst);
    bool bInPlace = false;
    for (const CWriteNote* note = last; note; note = note->m_pOuter)
      bInPlace = bInPlace || note->m_eKind == EKind::kInPlace;
    for (const CWriteNote* note = last; note; note = note->m_pOuter)
      if (note->m_eKind == EKind::kInPlace || !bInPlace) writes.emplace_back(note->m_nBegun, note->Describe());
  }
  std::ranges::sort(writes);
  std::vector<std::string> texts;
  for (auto& [begun, text] : writes) texts.push_back(std::move(text));
  return texts;
}

}  // namespace platform
