#include "dsp/kit/worker_crew.h"

#include <new>
#include <system_error>

CWorkerCrew::~CWorkerCrew() {
  {
    std::lock_guard lock(m_mutex);
    m_bStop = true;
  }
  m_start.notify_all();
  for (std::thread& thread : m_threads) thread.join();
}

int CWorkerCrew::Reserve(int nParts) {
  while (static_cast<int>(m_threads.size()) + 1 < nParts) {
    const int k = static_cast<int>(m_threads.size()) + 1;
    try {
      m_threads.emplace_back(&CWorkerCrew::Work, this, k, m_nJob);
    } catch (const std::system_error&) {  // no thread to be had: the crew stays as it is
      break;
    } catch (const std::bad_alloc&) {  // nor memory for its state or its place
      break;
    }
  }
  return static_cast<int>(m_threads.size()) + 1;
}

void CWorkerCrew::RunParts(int nParts, PartFunction function, void* pPart) {
  {
    std::lock_guard lock(m_mutex);
    m_function = function;
    m_pPart = pPart;
    m_nParts = nParts;
    m_nPending = nParts - 1;
    ++m_nJob;
  }
  if (nParts > 1) m_start.notify_all();
  function(pPart, 0);
  std::unique_lock lock(m_mutex);
  m_done.wait(lock, [this] { return m_nPending == 0; });
}

// nSeen: the last job started before the thread was, which it leaves.
void CWorkerCrew::Work(int k, uint64_t nSeen) {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_start.wait(lock, [&] { return m_bStop || m_nJob != nSeen; });
    if (m_bStop) return;
    nSeen = m_nJob;
    if (k >= m_nParts) continue;
    const PartFunction function = m_function;
    void* pPart = m_pPart;
    lock.unlock();
    function(pPart, k);
    lock.lock();
    if (--m_nPending == 0) m_done.notify_one();
  }
}
