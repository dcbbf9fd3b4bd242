#include "platform/messages/thread_messages.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "platform/memory/resting_heap.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

struct Timer {
  uint32_t id;
  std::chrono::milliseconds interval;
  Clock::time_point due;
};

struct Queue {
  std::mutex mutex;
  std::condition_variable cond;
  std::deque<ThreadMessage> messages;
  std::vector<Timer> timers;
  uint32_t nextTimerId = 1;
  // A WM_QUIT that memory could not queue: it comes after the messages
  // queued, so that the end of a thread never waits for memory.
  bool quitUnqueued = false;
  // Messages plus timers, kept by every change under the lock: a poll that
  // finds none takes no lock.
  std::atomic<size_t> pending{0};

  void RecountLocked() {
    pending.store(messages.size() + timers.size() + (quitUnqueued ? 1 : 0), std::memory_order_release);
  }

  // Posted messages come before timers, as timer messages are made only
  // when the queue holds nothing else.
  bool TakeLocked(ThreadMessage& msg, bool remove) {
    if (!messages.empty()) {
      ThreadMessage& front = messages.front();
      if (!remove) {
        msg = {front.message, front.wParam, front.lParam};
        return true;
      }
      msg = std::move(front);
      messages.pop_front();
      RecountLocked();
      return true;
    }
    if (quitUnqueued) {
      msg = {WM_QUIT, 0, 0};
      if (remove) {
        quitUnqueued = false;
        RecountLocked();
      }
      return true;
    }
    if (timers.empty()) return false;
    auto now = Clock::now();
    for (auto& timer : timers) {
      if (timer.due <= now) {
        msg = {WM_TIMER, timer.id, 0};
        if (remove) timer.due = now + timer.interval;
        return true;
      }
    }
    return false;
  }

  Clock::time_point NextDueLocked() const {
    auto next = Clock::time_point::max();
    for (auto& timer : timers) next = std::min(next, timer.due);
    return next;
  }
};

std::mutex g_registryMutex;
std::map<ThreadId, std::shared_ptr<Queue>> g_queues;
ThreadId g_nextId = 1;
thread_local ThreadId t_boundId = 0;
// The bound queue, so that a thread polling its own queue between every two
// statements takes no registry lock. A plain pointer, safe as only the
// thread itself takes its bound queue from the registry: a thread_local
// with a destructor has the C library allocate at its first use in each
// thread, and end the program where memory refuses that.
thread_local Queue* t_pBoundQueue = nullptr;

std::shared_ptr<Queue> FindQueue(ThreadId id) {
  std::lock_guard lock(g_registryMutex);
  auto it = g_queues.find(id);
  return it == g_queues.end() ? nullptr : it->second;
}

// Drops the bound queue; the next use looks it up again.
void UnbindQueue() {
  t_pBoundQueue = nullptr;
  detail::t_pPendingMessages = nullptr;
}

Queue* OwnQueue() {
  if (!t_pBoundQueue || t_boundId == 0) {
    ThreadId id = CurrentThreadId();
    t_pBoundQueue = FindQueue(id).get();
    detail::t_pPendingMessages = t_pBoundQueue ? &t_pBoundQueue->pending : nullptr;
  }
  return t_pBoundQueue;
}

}  // namespace

namespace detail {
thread_local const std::atomic<size_t>* t_pPendingMessages = nullptr;
}  // namespace detail

ThreadId CreateMessageQueue() {
  std::lock_guard lock(g_registryMutex);
  ThreadId id = g_nextId++;
  g_queues[id] = std::make_shared<Queue>();
  return id;
}

void BindMessageQueue(ThreadId id) {
  t_boundId = id;
  UnbindQueue();
}

ThreadId CurrentThreadId() {
  if (t_boundId == 0 || !FindQueue(t_boundId)) {
    t_boundId = CreateMessageQueue();
    UnbindQueue();
  }
  return t_boundId;
}

void ReleaseMessageQueue() {
  if (t_boundId == 0) return;
  std::lock_guard lock(g_registryMutex);
  g_queues.erase(t_boundId);
  t_boundId = 0;
  UnbindQueue();
}

void DropMessageQueue(ThreadId id) {
  std::lock_guard lock(g_registryMutex);
  g_queues.erase(id);
}

bool PostThreadMessage(ThreadId id, uint32_t message, uintptr_t wParam, intptr_t lParam,
                       std::unique_ptr<MessagePayload> payload) {
  auto queue = FindQueue(id);
  if (!queue) return false;
  {
    std::lock_guard lock(queue->mutex);
    // Posts come from threads no statement's net covers (a socket's
    // watcher): one memory cannot hold fails as one to a gone queue does.
    try {
      queue->messages.push_back({message, wParam, lParam, std::move(payload)});
    } catch (const std::bad_alloc&) {
      if (message != WM_QUIT) return false;
      queue->quitUnqueued = true;
    }
    queue->RecountLocked();
  }
  queue->cond.notify_one();
  return true;
}

bool GetMessage(ThreadMessage& msg) {
  Queue* queue = OwnQueue();
  NoteHeapWork();
  std::unique_lock lock(queue->mutex);
  while (!queue->TakeLocked(msg, true)) {
    // The thread rests: the heap gives back what the work before left free.
    // Not under the lock, so that a post does not wait for the trim; what
    // is posted meanwhile is taken before the wait.
    lock.unlock();
    const auto trimDue = RestHeap();
    lock.lock();
    if (queue->TakeLocked(msg, true)) break;
    auto due = std::min(queue->NextDueLocked(), trimDue);
    if (due == Clock::time_point::max())
      queue->cond.wait(lock);
    else
      queue->cond.wait_until(lock, due);
  }
  return msg.message != WM_QUIT;
}

bool PeekMessage(ThreadMessage& msg, bool remove) {
  Queue* queue = OwnQueue();
  if (queue->pending.load(std::memory_order_acquire) == 0) return false;
  std::lock_guard lock(queue->mutex);
  return queue->TakeLocked(msg, remove);
}

bool WaitMessage(uint32_t milliseconds) {
  Queue* queue = OwnQueue();
  auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  ThreadMessage msg;
  std::unique_lock lock(queue->mutex);
  while (!queue->TakeLocked(msg, false)) {
    auto until = std::min(deadline, queue->NextDueLocked());
    if (queue->cond.wait_until(lock, until) == std::cv_status::timeout && Clock::now() >= deadline)
      return queue->TakeLocked(msg, false);
  }
  return true;
}

uint32_t SetTimer(uint32_t id, uint32_t milliseconds) {
  Queue* queue = OwnQueue();
  std::lock_guard lock(queue->mutex);
  auto interval = std::chrono::milliseconds(milliseconds);
  for (auto& timer : queue->timers) {
    if (timer.id == id) {
      timer.interval = interval;
      timer.due = Clock::now() + interval;
      return id;
    }
  }
  while (id == 0 || std::any_of(queue->timers.begin(), queue->timers.end(),
                                [&](const Timer& t) { return t.id == id; }))
    id = queue->nextTimerId++;
  queue->timers.push_back({id, interval, Clock::now() + interval});
  queue->RecountLocked();
  return id;
}

bool KillTimer(uint32_t id) {
  Queue* queue = OwnQueue();
  std::lock_guard lock(queue->mutex);
  auto& timers = queue->timers;
  for (auto it = timers.begin(); it != timers.end(); ++it) {
    if (it->id == id) {
      timers.erase(it);
      queue->RecountLocked();
      return true;
    }
  }
  return false;
}

}  // namespace platform
