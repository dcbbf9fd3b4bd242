#include "display/display_thread.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "display/sp_display.h"
#include "platform/ui/gui_thread.h"

namespace {

constexpr int kWorkerPollMs = 5;
constexpr auto kCloseAllTimeout = std::chrono::seconds(5);

// The displays alive, by handle. The map itself is the GUI thread's; the
// owner links are also reached by shell threads, under their lock.
struct SRegistry {
  std::map<platform::WindowHandle, std::unique_ptr<CSPDisplay>> m_displays;
  std::mutex m_linksLock;
  std::map<platform::WindowHandle, std::shared_ptr<SDisplayOwnerLink>> m_links;
};

SRegistry& Registry() {
  // Never destroyed: displays still open when the program ends go with the
  // process, not after the application object.
  static SRegistry* pRegistry = new SRegistry;
  return *pRegistry;
}

void Forget(platform::WindowHandle hDisplay) {
  SRegistry& registry = Registry();
  {
    std::lock_guard lock(registry.m_linksLock);
    registry.m_links.erase(hDisplay);
  }
  registry.m_displays.erase(hDisplay);
}

}  // namespace

CSPDisplay* CSPDisplayThread::FindDisplay(platform::WindowHandle hDisplay) {
  auto it = Registry().m_displays.find(hDisplay);
  return it == Registry().m_displays.end() ? nullptr : it->second.get();
}

platform::WindowHandle CSPDisplayThread::CreateDisplay(const SDisplayCreation& creation) {
  platform::WindowHandle hDisplay = 0;
  platform::RunInGuiThread([&] {
    auto pDisplay = std::make_unique<CSPDisplay>();
    if (!pDisplay->Create(creation, FindDisplay(creation.m_hParent))) return;
    hDisplay = pDisplay->GetHandle();
    {
      std::lock_guard lock(Registry().m_linksLock);
      Registry().m_links[hDisplay] = pDisplay->OwnerLink();
    }
    Registry().m_displays[hDisplay] = std::move(pDisplay);
  });
  return hDisplay;
}

void CSPDisplayThread::CloseDisplay(platform::WindowHandle hDisplay) {
  if (hDisplay) platform::PostRequest(hDisplay, SEndDisplay{});
}

void CSPDisplayThread::ForgetOwner(platform::WindowHandle hDisplay) {
  std::shared_ptr<SDisplayOwnerLink> pLink;
  {
    std::lock_guard lock(Registry().m_linksLock);
    auto it = Registry().m_links.find(hDisplay);
    if (it == Registry().m_links.end()) return;
    pLink = it->second;
  }
  std::lock_guard lock(pLink->m_lock);
  pLink->m_pOwner.reset();
}

void CSPDisplayThread::DestroyWhenIdle(platform::WindowHandle hDisplay) {
  CSPDisplay* pDisplay = FindDisplay(hDisplay);
  if (!pDisplay) return;
  if (pDisplay->BusyCount() <= 0) {
    // Not from inside the display's own handler: at the next turn of the loop.
    QTimer::singleShot(0, QCoreApplication::instance(), [hDisplay] { Forget(hDisplay); });
    return;
  }
  QTimer::singleShot(kWorkerPollMs, QCoreApplication::instance(), [hDisplay] { DestroyWhenIdle(hDisplay); });
}

void CSPDisplayThread::CloseAll() {
  const auto deadline = std::chrono::steady_clock::now() + kCloseAllTimeout;
  // Requests still posted to the displays run first; then the idle ones go.
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, kWorkerPollMs);
    std::vector<platform::WindowHandle> idle;
    for (const auto& [hDisplay, pDisplay] : Registry().m_displays)
      if (pDisplay->BusyCount() <= 0) idle.push_back(hDisplay);
    for (const platform::WindowHandle hDisplay : idle) Forget(hDisplay);
    if (Registry().m_displays.empty() || std::chrono::steady_clock::now() >= deadline) return;
    QThread::msleep(kWorkerPollMs);
  }
}
