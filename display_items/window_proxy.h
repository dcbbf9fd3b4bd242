#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/messages/window_requests.h"

class CShellTable;
struct CommandWord;
struct OptionEntry;

// How a shell thread acts on a window of the GUI thread: a short-lived
// object on the shell's stack that turns each operation into a typed request
// and waits for its answer. A proxy for no window sends nothing; a window
// that is gone, or goes before answering, leaves the answer 0.
class CWindowProxy {
 public:
  explicit CWindowProxy(platform::WindowHandle hWnd) : m_hWnd(hWnd) {}
  virtual ~CWindowProxy() = default;
  CWindowProxy(const CWindowProxy&) = delete;
  CWindowProxy& operator=(const CWindowProxy&) = delete;

  bool IsValid() const { return m_hWnd != 0; }
  platform::WindowHandle GetWindow() const { return m_hWnd; }
  // Commits made by the proxy's end apply the edits.
  void SetModified() { m_bModified = true; }
  bool IsModified() const { return m_bModified; }

 protected:
  // Sends one alternative of a window's request variant and copies the
  // answer back into it; false when nothing answered.
  template <class Variant, class Request>
  bool Send(Request& request) {
    if (!IsValid()) return false;
    platform::TypedRequest<Variant> typed{Variant{std::move(request)}};
    const bool bAnswered = platform::SendRequest(m_hWnd, typed);
    request = std::move(std::get<Request>(typed.m_payload));
    return bAnswered;
  }

  // The item texts of list requests (menus, popups): the words' texts, or
  // column 0 of every row of a table until a row has no text.
  static std::vector<std::wstring> TextsOf(std::span<const CommandWord> words);
  static std::vector<std::wstring> FirstColumnOf(const CShellTable& table);

  // The item states of a command's options: D/E disable or enable, U/C
  // uncheck or check (-1 each when absent). For every word that is an
  // integer, send(number, enable, check); nothing when both states are -1.
  static void ForEachItemState(std::span<const CommandWord> words, std::span<const OptionEntry> options,
                               const std::function<void(int32_t, int32_t, int32_t)>& send);

 private:
  const platform::WindowHandle m_hWnd;
  bool m_bModified = false;
};
