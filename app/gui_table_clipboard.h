#pragma once

#include "items/table/table_clipboard.h"

// The tables' clipboard over the desktop clipboard. Shell threads call it;
// the clipboard itself is only touched in the GUI thread, which runs each
// access while the caller waits. Installed with SetTableClipboard at start-up.
class CGuiTableClipboard : public CTableClipboard {
 public:
  bool ReadText(std::wstring& text, bool emptyAfter, int& code) override;
  bool WriteText(const std::wstring& text, int& code) override;
};
