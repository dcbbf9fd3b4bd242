#pragma once

#include <string>

// The desktop clipboard as the table uses it: Unicode text in and out. The
// user-interface layer installs its implementation; without one every access
// fails with 412.
class CTableClipboard {
 public:
  virtual ~CTableClipboard() = default;
  // The clipboard's text (emptied afterwards when asked). False with code 0
  // when the clipboard cannot be opened, with another code when it holds no text.
  virtual bool ReadText(std::wstring& text, bool emptyAfter, int& code) = 0;
  // Replaces the clipboard's content with the text; false with a code.
  virtual bool WriteText(const std::wstring& text, int& code) = 0;
};

void SetTableClipboard(CTableClipboard* clipboard);
CTableClipboard* GetTableClipboard();
