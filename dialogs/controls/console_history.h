#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dialogs {

// The console's command history: entry 0 (the head) is the line being
// edited, then the commands from newest to oldest.
class ConsoleHistory {
 public:
  enum class Recorded { kEmpty, kRepeated, kStored };

  ConsoleHistory() : entries_(1) {}

  // A new prompt opens: a non-empty head is kept as a command and a fresh
  // empty head takes its place; browsing starts again at the head.
  void Open();
  // Up (older = true) and Down: the entry to show for the input line. An
  // edited recalled command keeps its edit in the history; the oldest and
  // the newest entry are ends that stay put.
  const std::wstring& Browse(std::wstring_view input, bool older);
  // An executed command (trimmed) becomes the head; the same command twice
  // in a row is stored once.
  Recorded Record(std::wstring_view command);
  // A preloaded command becomes a new head entry.
  void Load(std::wstring command);

  size_t Count() const { return entries_.size(); }
  const std::wstring& Entry(size_t i) const { return entries_[i]; }
  size_t Index() const { return index_; }

 private:
  std::vector<std::wstring> entries_;
  size_t index_ = 0;
};

// Blanks at both ends removed.
std::wstring TrimBlanks(std::wstring_view text);

}  // namespace dialogs
