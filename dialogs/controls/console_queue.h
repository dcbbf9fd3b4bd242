#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>


namespace dialogs {

// The console's side of the talk with its macro: commands entered or
// pasted wait here until the macro's Get takes them one by one; a taken
// command keeps the console busy until the macro's Put brings the answer.
class ConsoleQueue {
 public:
  // What the console does after Enter (or after a queued command is due).
  enum class Submitted {
    kCleared,      // "clear": empty the console, open a prompt, report nothing
                   // (the caller records it in the history)
    kWaiting,      // busy: the command only joins the queue
    kReport,       // close the input line and tell the macro
    kNewPrompt,    // close the input line and open a new prompt
  };

  // Enter with the input line's text, or nullopt when the next queued
  // command is due (the console then shows NextCommand on the input line).
  Submitted Submit(const std::optional<std::wstring>& command);
  // Pasted lines (split at line ends, empty pieces dropped) join the queue.
  void Paste(std::wstring_view text);
  // The macro's Get: the first waiting command (the caller records it in
  // the history). A plain variable makes the console busy unless the
  // command is "exit"; a TABLE item does not.
  std::optional<std::wstring> Take(bool tableVariable);
  // The macro's Put brought an answer: busy ends unless multi-line.
  void Answered();

  const std::wstring* NextCommand() const { return pending_.empty() ? nullptr : &pending_.front(); }
  bool HasPending() const { return !pending_.empty(); }
  bool Busy() const { return busy_; }
  void SetMultiLine(bool multiLine) { multiLine_ = multiLine; }

 private:
  std::deque<std::wstring> pending_;
  bool busy_ = false;
  bool multiLine_ = false;
};

// Case-blind comparison with a lower-case ASCII word.
bool EqualsWord(std::wstring_view text, std::wstring_view lowerWord);

}  // namespace dialogs
