#include "platform/ui/window.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>

#include "platform/memory/allocation_probe.h"
#include "platform/memory/out_of_memory.h"
#include "platform/ui/gui_thread.h"

namespace platform {
namespace {

std::atomic<WindowHandle> g_nextHandle{1};
QObject* g_pDispatcher = nullptr;  // the GUI thread's receiver of posted messages
std::mutex g_registryMutex;
std::map<WindowHandle, Window*> g_windows;

Window* FindWindow(WindowHandle hWnd) {
  std::lock_guard lock(g_registryMutex);
  auto it = g_windows.find(hWnd);
  return it == g_windows.end() ? nullptr : it->second;
}

// A typed request on its way to a window.
struct SPostedMessage {
  WindowHandle hWnd = 0;
  std::unique_ptr<WindowRequest> pRequest;
};

// Posted messages wait in one queue. A post wakes the GUI thread only when
// no wake-up is due yet: a flood of messages (log lines) costs a Qt event a
// batch, not one a message. Messages leave the front one at a time, and
// while some wait a wake-up stays due: a handler that runs an event loop
// of its own (a modal box) gets the messages behind its own in that loop,
// in order.
std::mutex g_queueMutex;
std::deque<SPostedMessage> g_queue;
bool g_bWakeUpDue = false;

void DeliverQueue();

// Call with g_queueMutex held. Throws std::bad_alloc where memory cannot
// hold the wake-up: none is due then.
void WakeUpOnce() {
  if (g_bWakeUpDue) return;
  ProbeAllocation(EAllocationSite::kPostedEvent);
  QMetaObject::invokeMethod(g_pDispatcher, DeliverQueue, Qt::QueuedConnection);
  g_bWakeUpDue = true;
}

// Hands over every message that waits, oldest first. A window may go
// before its messages are handled: each delivery looks the handle up again.
void DeliverQueue() {
  {
    std::lock_guard lock(g_queueMutex);
    g_bWakeUpDue = false;
  }
  for (;;) {
    SPostedMessage posted;
    {
      std::lock_guard lock(g_queueMutex);
      if (g_queue.empty()) return;
      posted = std::move(g_queue.front());
      g_queue.pop_front();
      // This loop hands over those behind all the same: a wake-up memory
      // refuses only keeps them from an event loop the handler runs.
      try {
        if (!g_queue.empty()) WakeUpOnce();
      } catch (...) {
        if (!IsRefusal()) throw;
      }
    }
    if (Window* window = FindWindow(posted.hWnd)) window->OnRequest(*posted.pRequest);
  }
}

bool Enqueue(SPostedMessage posted) {
  if (!FindWindow(posted.hWnd)) return false;
  std::lock_guard lock(g_queueMutex);
  g_queue.push_back(std::move(posted));
  try {
    WakeUpOnce();
  } catch (...) {
    g_queue.pop_back();  // a post memory refuses fails whole
    throw;
  }
  return true;
}

class QtRouter : public WindowMessageRouter {
 public:
  bool PostRequest(WindowHandle hWnd, std::unique_ptr<WindowRequest> request) override {
    return Enqueue({hWnd, std::move(request)});
  }
  // The window answers after what was posted to it before.
  bool SendRequest(WindowHandle hWnd, WindowRequest& request, std::chrono::milliseconds timeout) override {
    if (!FindWindow(hWnd)) return false;
    bool bAnswered = false;
    const bool bTaken = RunInGuiThread(
        [&] {
          DeliverQueue();
          if (Window* window = FindWindow(hWnd)) {
            window->OnRequest(request);
            bAnswered = true;
          }
        },
        timeout);
    return bTaken && bAnswered;
  }
};

}  // namespace

Window::Window() : m_hWnd(g_nextHandle++) {
  std::lock_guard lock(g_registryMutex);
  g_windows[m_hWnd] = this;
}

Window::~Window() {
  std::lock_guard lock(g_registryMutex);
  g_windows.erase(m_hWnd);
}

void InitWindowMessages() {
  static QtRouter* router = nullptr;
  if (router) return;
  g_pDispatcher = new QObject(QCoreApplication::instance());
  router = new QtRouter;
  SetWindowMessageRouter(router);
}

void DeliverPostedMessages() {
  if (g_pDispatcher) DeliverQueue();
}

bool IsGuiThread() {
  auto* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

}  // namespace platform
