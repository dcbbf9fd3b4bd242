#include "platform/ui/window.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <atomic>
#include <map>
#include <mutex>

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

// A window may go before a queued message is handled: each delivery looks
// the handle up again in the GUI thread.
class QtRouter : public WindowMessageRouter {
 public:
  explicit QtRouter(QObject* dispatcher) : m_pDispatcher(dispatcher) {}

  bool Post(WindowHandle hWnd, uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    if (!FindWindow(hWnd)) return false;
    QMetaObject::invokeMethod(
        m_pDispatcher,
        [=] {
          if (Window* window = FindWindow(hWnd)) window->OnMessage(message, wParam, lParam);
        },
        Qt::QueuedConnection);
    return true;
  }

 private:
  QObject* m_pDispatcher;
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
  router = new QtRouter(g_pDispatcher);
  SetWindowMessageRouter(router);
}

void DeliverPostedMessages() {
  if (g_pDispatcher) QCoreApplication::sendPostedEvents(g_pDispatcher, QEvent::MetaCall);
}

bool IsGuiThread() {
  auto* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

}  // namespace platform
