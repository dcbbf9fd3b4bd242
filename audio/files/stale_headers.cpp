#include "audio/files/stale_headers.h"

#include <chrono>

#include "audio/files/sound_file.h"
#include "platform/process/end_cut.h"
#include "platform/sync/thread_start.h"

namespace {

// How often the thread looks: a header is at most this much later than
// the second after its last update.
constexpr std::chrono::milliseconds kLookInterval{200};

}  // namespace

CStaleHeaders::CStaleHeaders() {
  m_nEndCutStep = platform::AddEndCutStep([this] { MakeTrueAtEnd(); });
}

CStaleHeaders::~CStaleHeaders() {
  platform::RemoveEndCutStep(m_nEndCutStep);
  {
    std::lock_guard lock(m_mutex);
    m_bEnding = true;
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

void CStaleHeaders::Add(CSoundFile* file) {
  {
    std::lock_guard lock(m_mutex);
    m_files.insert(file);
    // Started by the first file that needs it, in whichever thread writes;
    // where the system has none to give, the next file asks again, and the
    // headers are made true when their files close or the end is cut.
    if (!m_thread.joinable()) {
      std::wstring why;
      platform::StartThread(m_thread, [this] { Run(); }, why);
    }
  }
  m_wake.notify_all();
}

void CStaleHeaders::Remove(CSoundFile* file) {
  std::lock_guard lock(m_mutex);
  m_files.erase(file);
}

void CStaleHeaders::Run() {
  std::unique_lock lock(m_mutex);
  while (!m_bEnding) {
    if (m_files.empty())
      m_wake.wait(lock);
    else
      m_wake.wait_for(lock, kLookInterval);
    // A file stays listed until it could be updated: while it is listed
    // it cannot go, since it removes itself under this lock. One whose
    // update found no memory is tried again at the next look.
    try {
      std::erase_if(m_files, [](CSoundFile* file) { return file->UpdateStaleSizes(); });
    } catch (...) {
    }
  }
}

void CStaleHeaders::MakeTrueAtEnd() {
  std::unique_lock lock(m_mutex, std::defer_lock);
  if (!platform::TryLockWithin(lock, std::chrono::milliseconds(200))) return;
  for (CSoundFile* file : m_files) file->MakeSizesTrueAtEnd();
}

CStaleHeaders& StaleHeaders() {
  static CStaleHeaders headers;
  return headers;
}
