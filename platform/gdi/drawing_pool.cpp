#include "platform/gdi/drawing_pool.h"

#include <QString>
#include <QThreadPool>
#include <QtGlobal>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform {
namespace {

// The pool's jobs need little stack (a few buffers of pixels): a small one
// keeps the threads' address space low for runs under a memory limit.
constexpr int kPoolStackBytes = 512 * 1024;

// Qt's own words when the system refuses a thread, which it only logs.
const QLatin1String kRefusedStart("QThread::start: Thread creation error");

QtMessageHandler g_previous = nullptr;
QString g_refusal;

void NoteRefusedStart(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(kRefusedStart)) {
    g_refusal = message;
    return;
  }
  if (g_previous) g_previous(type, context, message);
}

// "... (Resource temporarily unavailable)": the system's reason.
std::wstring Reason(const QString& message) {
  const qsizetype open = message.lastIndexOf(QLatin1String(" ("));
  const QString reason = open < 0 ? message : message.mid(open + 2).chopped(message.endsWith(u')') ? 1 : 0);
  return L"cannot start a thread: " + reason.toStdWString();
}

}  // namespace

bool KeepDrawingPoolThreads(std::wstring& why) {
  QThreadPool* pool = QThreadPool::globalInstance();
  pool->setExpiryTimeout(-1);
  pool->setStackSize(kPoolStackBytes);
  // Each job holds its thread until every started thread has one, so that
  // each start needs a thread of its own. A refused start keeps its job
  // for good: the state is shared with it.
  struct SArrivals {
    std::mutex mutex;
    std::condition_variable changed;
    int nArrived = 0;
    bool bRelease = false;
  };
  const auto arrivals = std::make_shared<SArrivals>();
  int nStarted = 0;
  g_refusal.clear();
  g_previous = qInstallMessageHandler(NoteRefusedStart);
  for (const int n = pool->maxThreadCount(); nStarted < n && g_refusal.isEmpty(); ++nStarted) {
    pool->start([arrivals] {
      std::unique_lock lock(arrivals->mutex);
      ++arrivals->nArrived;
      arrivals->changed.notify_all();
      arrivals->changed.wait(lock, [&] { return arrivals->bRelease; });
    });
  }
  qInstallMessageHandler(g_previous);
  if (!g_refusal.isEmpty()) --nStarted;
  std::unique_lock lock(arrivals->mutex);
  arrivals->changed.wait(lock, [&] { return arrivals->nArrived == nStarted; });
  arrivals->bRelease = true;
  arrivals->changed.notify_all();
  if (g_refusal.isEmpty()) return true;
  why = Reason(g_refusal);
  return false;
}

}  // namespace platform
