#include "items/table/table_row_freer.h"

#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

constexpr size_t kBackgroundRows = 1000;
constexpr int kMaxThreads = 16;
constexpr int kNormalPriorityThreads = 5;

std::mutex g_freerMutex;
std::condition_variable g_freerEnded;
int g_nRunning = 0;
uint64_t g_nStarted = 0;

void FreeFromLast(std::vector<std::unique_ptr<CTableRow>>& rows) {
  while (!rows.empty()) rows.pop_back();
}

void FreeInBackground(std::vector<std::unique_ptr<CTableRow>> rows, bool lowPriority) {
  if (lowPriority) setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
  FreeFromLast(rows);
  std::vector<std::unique_ptr<CTableRow>>().swap(rows);
  // Notified under the lock: once a waiter sees no thread running, none
  // touches the condition any more (it may be destroyed at exit).
  std::lock_guard lock(g_freerMutex);
  if (g_nRunning > 0) --g_nRunning;
  g_freerEnded.notify_all();
}

// Counts a new freeing thread when one may run; false when 16 run already.
bool ClaimThread(bool& lowPriority) {
  std::lock_guard lock(g_freerMutex);
  if (g_nRunning >= kMaxThreads) return false;
  lowPriority = ++g_nRunning > kNormalPriorityThreads;
  ++g_nStarted;
  return true;
}

}  // namespace

void FreeTableRows(std::vector<std::unique_ptr<CTableRow>> rows) {
  bool lowPriority = false;
  if (rows.size() > kBackgroundRows && ClaimThread(lowPriority)) {
    try {
      std::thread(FreeInBackground, std::move(rows), lowPriority).detach();
      return;
    } catch (const std::system_error&) {
      // The rows went down with the thread object; only the count is left.
      std::lock_guard lock(g_freerMutex);
      --g_nRunning;
    }
  }
  FreeFromLast(rows);
}

int GetTableRowFreerCount() {
  std::lock_guard lock(g_freerMutex);
  return g_nRunning;
}

void WaitForTableRowFreers() {
  std::unique_lock lock(g_freerMutex);
  g_freerEnded.wait(lock, [] { return g_nRunning == 0; });
}

uint64_t GetTableRowFreersStarted() {
  std::lock_guard lock(g_freerMutex);
  return g_nStarted;
}
