/*
 * Holds waiting commands in a deque: Submit and Paste add at the back, and Take removes from the
 * front and may set the busy flag that Answered clears. Submit looks at that flag only after
 * queuing, so a command entered while busy is kept for its turn.
 */
#include "dialogs/controls/console_queue.h"

#include <cwctype>

#include "dialogs/controls/console_history.h"

namespace dialogs {

bool EqualsWord(std::wstring_view text, std::wstring_view lowerWord) {
  if (text.size() != lowerWord.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (static_cast<wchar_t>(std::towlower(static_cast<wint_t>(text[i]))) != lowerWord[i]) return false;
  return true;
}

ConsoleQueue::Submitted ConsoleQueue::Submit(const std::optional<std::wstring>& command) {
  if (command) {
    std::wstring trimmed = TrimBlanks(*command);
    if (!trimmed.empty()) {
      // Tested before the queue and the busy flag, so entering it works while another command is
      // still unanswered.
      if (EqualsWord(trimmed, L"clear")) return Submitted::kCleared;
      pending_.push_back(*command);
    }
  }
  if (busy_) return Submitted::kWaiting;
  if (!pending_.empty() && !pending_.front().empty()) return Submitted::kReport;
  return Submitted::kNewPrompt;
}

void ConsoleQueue::Paste(std::wstring_view text) {
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = text.find_first_of(L"\r\n", start);
    const std::wstring_view piece = text.substr(start, end == std::wstring_view::npos ? text.npos : end - start);
    if (!piece.empty()) pending_.emplace_back(piece);
    if (end == std::wstring_view::npos) break;
    // Each line-end character is a break of its own: "a\r\nb" gives "a", an empty piece that is
    // dropped, and "b".
    start = end + 1;
  }
}

std::optional<std::wstring> ConsoleQueue::Take(bool tableVariable) {
  if (pending_.empty()) return std::nullopt;
  std::wstring command = std::move(pending_.front());
  pending_.pop_front();
  if (!tableVariable && !EqualsWord(command, L"exit")) busy_ = true;
  return command;
}

void ConsoleQueue::Answered() {
  if (busy_ && !multiLine_) busy_ = false;
}

}  // namespace dialogs
