/*
 * Turns what dialog controls report into what the owning shell receives, with control indices in
 * place of window ids. The notification code decides whether the result carries a text, a key or
 * the bare index; cell edit text is parsed and rebuilt on its own path.
 */
#include "dialogs/dialog_notification.h"

#include <cwchar>
#include <cwctype>
#include <iterator>

#include "shell/values/number_text.h"

int32_t ControlIndexOfId(int windowId) {
  if (windowId >= 1000 && windowId <= 1999) return windowId - 1000;
  if (windowId >= 2000 && windowId <= 2999) return windowId - 2000;
  return -1;
}

SDialogNotification RewriteControlNotification(uint32_t code, int windowId, double value) {
  // A number below 1000 is taken as an index already; a larger one outside both id ranges gives
  // -1.
  const int32_t nIndex = windowId >= 1000 ? ControlIndexOfId(windowId) : windowId;
  if (code == shell_msg::kValue) {
    std::wstring text = std::to_wstring(nIndex) + L' ';
    AppendNumber(value, text);
    return {code, shell_msg::Payload{shell_msg::SText{std::move(text)}}};
  }
  if (code == shell_msg::kKey) {
    // The double carries a packed key: the code in the low 16 bits, and one flag each in bits 16
    // and 17.
    const auto nKey = static_cast<uint32_t>(value);
    shell_msg::SKey key{static_cast<uint16_t>(nKey & 0xFFFFu), (nKey & 0x10000u) != 0, (nKey & 0x20000u) != 0};
    return {code, shell_msg::Payload{key}};
  }
  return {code, static_cast<uintptr_t>(static_cast<intptr_t>(nIndex))};
}

std::wstring RewriteCellEditText(const std::wstring& text) {
  const wchar_t* p = text.c_str();
  long numbers[3];
  for (long& n : numbers) {
    wchar_t* pEnd = nullptr;
    n = std::wcstol(p, &pEnd, 10);
    if (pEnd == p) return text;
    p = pEnd;
  }
  if (numbers[0] >= 1000) numbers[0] -= 1000;
  std::wstring result =
      std::to_wstring(numbers[0]) + L' ' + std::to_wstring(numbers[1]) + L' ' + std::to_wstring(numbers[2]);
  while (std::iswspace(*p)) ++p;
  // Ends at character 1 or at the end of the text: "1005 2 3 ab", character 1, "cd" gives "5 2 3
  // ab".
  const std::wstring rest(p, std::wcscspn(p, L"\x01"));
  return rest.empty() ? result : result + L' ' + rest;
}
