/*
 * Turns text into log requests for the master window. Post and PostLine give Send a callable that
 * builds the line, so an allocation that fails while building, decoding or posting meets one catch
 * block. Write first tries a request that waits for its answer and falls back to a plain post.
 */
#include "shell/core/shell_log.h"

#include "platform/memory/out_of_memory.h"
#include "platform/process/end_signal.h"
#include "shell/core/master_window_requests.h"
#include "shell/language/macro_markers.h"

bool CShellLog::Post(std::wstring_view suffix) const {
  return Send([&] {
    std::wstring line = m_strText;
    line.append(suffix);
    return line;
  });
}

bool CShellLog::PostLine(std::wstring line) const {
  return Send([&] { return std::move(line); });
}

template <class Make>
bool CShellLog::Send(Make make) const {
  if (!m_hWindow) return false;
  try {
    std::wstring line = make();
    DecodeSpecialChars(line);
    return master_window::Post(m_hWindow, master_window::SLogLine{std::move(line)});
  } catch (...) {
    ThrowLostLine();
  }
}

void CShellLog::ThrowLostLine() const {
  if (!platform::IsOutOfMemory()) throw;
  if (m_pLinesLost) m_pLinesLost->fetch_add(1, std::memory_order_relaxed);
  throw SLogLineLost();
}

bool CShellLog::Write(std::wstring line) const {
  if (!m_hWindow) return false;
  try {
    DecodeSpecialChars(line);
    // After a signal the end does not wait for lines.
    if (platform::GetEndSignal() == 0) {
      // The request gets a copy of the line, because a send that fails still needs the text for
      // the post below.
      platform::TypedRequest<master_window::Request> request(master_window::SLogLine{line, true, true});
      if (platform::SendRequest(m_hWindow, request))
        return std::get<master_window::SLogLine>(request.m_payload).m_bWritten;
    }
    master_window::Post(m_hWindow, master_window::SLogLine{std::move(line)});
  } catch (...) {
    ThrowLostLine();
  }
  return false;
}

bool CShellLog::Clear() { return master_window::Post(m_hWindow, master_window::SClearLog{}); }
