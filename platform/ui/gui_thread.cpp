#include "platform/ui/gui_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace platform {
namespace {

// What the caller and the GUI thread share: the caller may give up before
// the GUI thread takes the work, and the queued call may outlive the caller.
struct SHandOver {
  enum EStep { kQueued, kRunning, kDone, kDropped };
  std::mutex mutex;
  std::condition_variable changed;
  EStep step = kQueued;

  // The GUI thread's end of running work.
  void Finish(EStep end) {
    {
      std::lock_guard lock(mutex);
      step = end;
    }
    changed.notify_one();
  }
};

// Goes with the queued call and ends with it: a call that goes without
// running (Qt dropped its event, as when memory was refused before the work
// began, or removed it) ends the hand-over as dropped, so that its caller
// stops waiting at once rather than at its time-out.
struct SQueuedCall {
  explicit SQueuedCall(std::shared_ptr<SHandOver> pHandOver) : handOver(std::move(pHandOver)) {}
  SQueuedCall(const SQueuedCall&) = delete;
  SQueuedCall& operator=(const SQueuedCall&) = delete;
  ~SQueuedCall() {
    {
      std::lock_guard lock(handOver->mutex);
      if (handOver->step != SHandOver::kQueued) return;
      handOver->step = SHandOver::kDropped;
    }
    handOver->changed.notify_one();
  }

  const std::shared_ptr<SHandOver> handOver;
};

}  // namespace

bool RunInGuiThread(const std::function<void()>& work, std::chrono::milliseconds timeout) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  if (QThread::currentThread() == app->thread()) {
    work();
    return true;
  }
  auto handOver = std::make_shared<SHandOver>();
  QMetaObject::invokeMethod(
      app,
      [handOver, call = std::make_shared<SQueuedCall>(handOver), pWork = &work] {
        {
          std::lock_guard lock(handOver->mutex);
          if (handOver->step == SHandOver::kDropped) return;  // the caller has gone: so has the work
          handOver->step = SHandOver::kRunning;
        }
        // Work that throws (memory refused, which the program's notify
        // drops) ends as dropped: its caller stops waiting all the same.
        try {
          (*pWork)();
        } catch (...) {
          handOver->Finish(SHandOver::kDropped);
          throw;
        }
        handOver->Finish(SHandOver::kDone);
      },
      Qt::QueuedConnection);
  std::unique_lock lock(handOver->mutex);
  if (!handOver->changed.wait_for(lock, timeout, [&] { return handOver->step != SHandOver::kQueued; })) {
    handOver->step = SHandOver::kDropped;
    return false;
  }
  handOver->changed.wait(lock, [&] { return handOver->step != SHandOver::kRunning; });
  return handOver->step == SHandOver::kDone;
}

}  // namespace platform
