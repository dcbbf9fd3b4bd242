#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "platform/messages/window_messages.h"

// What a line memory refused on its way throws instead of the refusal: a
// std::bad_alloc whose line is counted lost already.
struct SLogLineLost : std::bad_alloc {};

// The environment's log channel: each line becomes an entry of the master
// window's log list (a master_window::SLogLine request). No lock of its own: writers compose m_strText under the
// environment's lock.
class CShellLog {
 public:
  CShellLog() = default;
  virtual ~CShellLog() = default;

  void SetWindow(platform::WindowHandle hWindow) { m_hWindow = hWindow; }
  // Posts the text followed by the suffix; false without a window or when
  // the post fails. Never blocks.
  [[nodiscard]] bool Post(std::wstring_view suffix = {}) const;
  // Posts a line of its own, the text left alone: for the GUI thread, which
  // never waits for the lock that guards the text.
  [[nodiscard]] bool PostLine(std::wstring line) const;
  // Has the window write the line wherever the log goes and hand it to the
  // system, behind the lines posted before, and waits for that: true once
  // it is. Where it cannot wait (no window, the program's end under way,
  // the GUI thread's time-out) the line is posted and false returned. No
  // lock is taken, as the wait must not hold the environment's.
  bool Write(std::wstring line) const;
  // Asks the window to empty its list.
  bool Clear();
  // A log on the same window whose text is its own: for a thread that
  // logs while it does not hold the environment's lock.
  CShellLog Channel() const {
    CShellLog channel;
    channel.m_hWindow = m_hWindow;
    channel.m_pLinesLost = m_pLinesLost;
    return channel;
  }
  // Where a line memory could not hold is counted, as the run's status and
  // its end must say (the environment's); the post throws SLogLineLost.
  void SetLostLineCount(std::atomic<int64_t>* pLinesLost) { m_pLinesLost = pLinesLost; }

  std::wstring m_strText;

 private:
  // Posts the line `make` gives; one memory refuses is noted before the
  // refusal goes on.
  template <class Make>
  bool Send(Make make) const;
  // Inside a catch block: a line memory refused is counted for the run's
  // status and thrown as SLogLineLost; anything else is rethrown.
  [[noreturn]] void ThrowLostLine() const;

  platform::WindowHandle m_hWindow = 0;
  std::atomic<int64_t>* m_pLinesLost = nullptr;
};
