/*
 * Moves two indices inwards past the blanks; text of blanks alone ends as an empty view.
 */
#include "shell/language/text_trim.h"

std::wstring_view TrimBlanks(std::wstring_view text) {
  size_t nStart = 0, nEnd = text.size();
  while (nStart < nEnd && text[nStart] < 33) ++nStart;
  while (nEnd > nStart && text[nEnd - 1] < 33) --nEnd;
  return text.substr(nStart, nEnd - nStart);
}

void TrimBlanks(std::wstring& text) {
  const std::wstring_view trimmed = TrimBlanks(std::wstring_view(text));
  // The copy is built first because trimmed still points into text.
  text = std::wstring(trimmed);
}
