/*
 * Keeps the commands in one vector that starts with one entry and is afterwards only inserted into
 * or overwritten, so the head exists for every call. Record writes the command into the head, and
 * the next Open pushes it down behind a fresh empty one.
 */
#include "dialogs/controls/console_history.h"

#include <cwctype>

namespace dialogs {

std::wstring TrimBlanks(std::wstring_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && std::iswspace(static_cast<wint_t>(text[begin]))) ++begin;
  while (end > begin && std::iswspace(static_cast<wint_t>(text[end - 1]))) --end;
  return std::wstring(text.substr(begin, end - begin));
}

void ConsoleHistory::Open() {
  if (!entries_.front().empty()) entries_.insert(entries_.begin(), std::wstring());
  index_ = 0;
}

const std::wstring& ConsoleHistory::Browse(std::wstring_view input, bool older) {
  // The shown text is saved before the index moves, so an edit lands in the entry it was made in;
  // an empty input leaves that entry as it was.
  if (!input.empty() && input != entries_[index_]) entries_[index_] = std::wstring(input);
  if (older) {
    if (index_ + 1 < entries_.size()) ++index_;
  } else if (index_ >= 1) {
    --index_;
  }
  return entries_[index_];
}

ConsoleHistory::Recorded ConsoleHistory::Record(std::wstring_view command) {
  std::wstring trimmed = TrimBlanks(command);
  if (trimmed.empty()) return Recorded::kEmpty;
  if (entries_.size() > 1 && entries_[1] == trimmed) return Recorded::kRepeated;
  entries_.front() = std::move(trimmed);
  return Recorded::kStored;
}

void ConsoleHistory::Load(std::wstring command) { entries_.insert(entries_.begin(), std::move(command)); }

}  // namespace dialogs
