#include "library/commands/cell_message.h"

#include <string>

#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/values/number_parser.h"

namespace {

constexpr size_t kWordCount = 8;
constexpr std::wstring_view kDelimiters = L" \t";

// Reads the next blank-separated token as an integer of at least 0; the
// cursor stops on the delimiter behind it (or the end).
bool NextCount(std::wstring_view message, size_t& nPos, int32_t& value) {
  const size_t nStart = message.find_first_not_of(kDelimiters, nPos);
  if (nStart == std::wstring_view::npos) return false;
  size_t nEnd = message.find_first_of(kDelimiters, nStart);
  if (nEnd == std::wstring_view::npos) nEnd = message.size();
  nPos = nEnd;
  return ParseInteger(message.substr(nStart, nEnd - nStart), value) && value >= 0;
}

}  // namespace

int32_t ParseCellMessage(CShell& shell, std::span<const CommandWord> argv) {
  if (argv.size() != kWordCount) return rc::kTooManyArguments;
  const std::wstring message = shell.GetVariable(argv[0].m_strText);
  const std::wstring_view text = message;
  size_t nPos = 0;
  int32_t value = 0;
  for (size_t k = 1; k <= 4; ++k) {
    if (!NextCount(text, nPos, value)) return rc::kIllFormedCellMessage;
    shell.SetVariable(argv[k].m_strText, std::to_wstring(value));
  }
  // The cell text begins behind the one delimiter after the length; a
  // length that runs past the message's end is ill-formed.
  const size_t nTextStart = nPos + 1;
  if (nTextStart + static_cast<size_t>(value) > text.size() && value > 0) return rc::kIllFormedCellMessage;
  shell.SetVariable(argv[5].m_strText, value > 0 ? text.substr(nTextStart, static_cast<size_t>(value)) : L"");
  nPos = std::min(text.size(), nTextStart + static_cast<size_t>(value) + 1);
  if (!NextCount(text, nPos, value)) return rc::kIllFormedCellMessage;
  shell.SetVariable(argv[6].m_strText, std::to_wstring(value));
  shell.SetVariable(argv[7].m_strText, nPos < text.size() ? text.substr(nPos + 1) : std::wstring_view());
  return 0;
}
