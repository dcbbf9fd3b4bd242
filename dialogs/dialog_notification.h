#pragma once

#include <cstdint>
#include <variant>

#include "shell/core/shell_messages.h"

// What a control's report becomes for the owning shell: the control's
// index in place of its window id (1000 + index, 2000 + index for a
// label), a value as the text "index value" with up to 20 digits, a key as
// the key message's payload.
struct SDialogNotification {
  uint32_t m_nCode = 0;
  std::variant<uintptr_t, shell_msg::Payload> m_param;
};

SDialogNotification RewriteControlNotification(uint32_t code, int windowId, double value);

// A cell edit's text for the shell: of "id row column rest" the control's
// index in place of a window id from 1000 on, and the rest only up to a
// character 1. A text without three numbers passes unchanged.
std::wstring RewriteCellEditText(const std::wstring& text);

// The script's index of a window id: id - 1000 for controls, id - 2000 for
// labels; -1 for other ids.
int32_t ControlIndexOfId(int windowId);
