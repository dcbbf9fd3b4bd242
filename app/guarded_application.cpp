/*
 * Passes each event to Qt and turns a refused allocation or thread into a counted drop; the next
 * event handled while the count is not zero reports the total through the sink.
 */
#include "app/guarded_application.h"

#include <mutex>

#include "platform/memory/out_of_memory.h"

namespace {

std::mutex g_sinkMutex;
std::function<void(std::wstring)> g_dropSink;

}  // namespace

bool CGuardedApplication::notify(QObject* pReceiver, QEvent* pEvent) {
  try {
    const bool bHandled = QApplication::notify(pReceiver, pEvent);
    if (m_nDropped.load(std::memory_order_relaxed) != 0) TellDropped();
    return bHandled;
  } catch (...) {
    if (!platform::IsRefusal()) throw;
    ++m_nDropped;
    // False tells Qt that the event was not handled.
    return false;
  }
}

void CGuardedApplication::SetDropSink(std::function<void(std::wstring)> sink) {
  std::lock_guard lock(g_sinkMutex);
  g_dropSink = std::move(sink);
}

void CGuardedApplication::TellDropped() {
  std::lock_guard lock(g_sinkMutex);
  if (!g_dropSink) return;
  // Taking the count to zero before the call keeps drops added meanwhile for a later line; if the
  // sink finds no memory, this number is added back.
  const size_t nDropped = m_nDropped.exchange(0);
  if (nDropped == 0) return;
  try {
    g_dropSink(platform::DroppedLine(platform::CountOf(nDropped, L"window event", L"window events"), nDropped));
  } catch (...) {
    m_nDropped += nDropped;  // still short: told later
    if (!platform::IsOutOfMemory()) throw;
  }
}
