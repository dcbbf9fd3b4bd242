#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace platform {

// Thread messages: every receiving thread has one queue, found by its id.
// Ids are small process-wide numbers, never reused.
using ThreadId = uint32_t;

constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_USER = 0x0400;

// What a message carries beyond its two numbers. The message owns it: it
// goes with the message, also when the queue is dropped with the message
// still in it, so nothing is ever freed by hand.
class MessagePayload {
 public:
  virtual ~MessagePayload() = default;
};

// A payload of one type, often a std::variant of everything a receiver takes.
template <class Value>
class TypedPayload final : public MessagePayload {
 public:
  explicit TypedPayload(Value value) : m_value(std::move(value)) {}
  Value m_value;
};

struct ThreadMessage {
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
  std::unique_ptr<MessagePayload> payload = nullptr;

  // The payload when it is a Value; null otherwise.
  template <class Value>
  Value* PayloadAs() const {
    auto* typed = dynamic_cast<TypedPayload<Value>*>(payload.get());
    return typed ? &typed->m_value : nullptr;
  }
};

// Makes a queue before its thread runs, so that the creator can post to it
// at once; the thread then adopts it with BindMessageQueue.
ThreadId CreateMessageQueue();
void BindMessageQueue(ThreadId id);
// The id of the calling thread's queue; a queue is made on first use.
ThreadId CurrentThreadId();
// Drops the calling thread's queue: later posts to it fail.
void ReleaseMessageQueue();
// Drops a queue no thread came to adopt.
void DropMessageQueue(ThreadId id);

// False when no queue has that id or memory refuses the message (the
// payload is then dropped); a WM_QUIT memory refuses is still told, after
// the messages queued before it, so that a thread's end never waits for
// memory.
bool PostThreadMessage(ThreadId id, uint32_t message, uintptr_t wParam, intptr_t lParam,
                       std::unique_ptr<MessagePayload> payload = nullptr);
// Waits for the next message of the calling thread (a due timer gives
// WM_TIMER with wParam = the timer id). False when the message is WM_QUIT.
bool GetMessage(ThreadMessage& msg);
namespace detail {
// The bound queue's count of messages and timers; none before the thread's
// queue was first used.
extern thread_local const std::atomic<size_t>* t_pPendingMessages;
}  // namespace detail

// False when neither a message nor a timer of the calling thread waits:
// the check a busy thread makes between every two steps, inline.
inline bool MayHaveMessage() {
  const std::atomic<size_t>* pPending = detail::t_pPendingMessages;
  return !pPending || pPending->load(std::memory_order_acquire) != 0;
}
// True when a message (or a due timer) is waiting; takes it when `remove`.
// A message left in the queue keeps its payload: `msg` then has none.
bool PeekMessage(ThreadMessage& msg, bool remove);
// Waits at most `milliseconds` for a message; false on time-out.
bool WaitMessage(uint32_t milliseconds);

// Timers of the calling thread. `id` 0 asks for a new id; an existing id is
// restarted with the new interval. Returns the timer's id.
uint32_t SetTimer(uint32_t id, uint32_t milliseconds);
bool KillTimer(uint32_t id);

}  // namespace platform
