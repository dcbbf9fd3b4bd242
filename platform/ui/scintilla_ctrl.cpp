/*
 * Carries messages and text between wide-string callers and a Scintilla editor widget. Outgoing
 * text is converted to UTF-8 and goes through SendText, while the readers let the component fill a
 * byte buffer and decode that. The guarded pointer is tested before each use, so calls made before
 * Create or after the parent deleted the widget have no effect.
 */
#include "platform/ui/scintilla_ctrl.h"

#include <algorithm>

#include "platform/draw/drawing_context.h"
#include "platform/text/utf8.h"

namespace platform {

// The pointer is null once the parent has deleted the editor, and deleting null does nothing, so
// it is never freed twice.
CScintillaCtrl::~CScintillaCtrl() { delete editor_.data(); }

bool CScintillaCtrl::Create(QWidget* parent, const Rect& rect) {
  if (editor_) return true;
  editor_ = new QsciScintillaBase(parent);
  editor_->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  editor_->show();
  Send(Sci::SCI_SETCODEPAGE, Sci::SC_CP_UTF8);
  return true;
}

void CScintillaCtrl::MoveWindow(const Rect& rect) {
  if (editor_)
    editor_->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

intptr_t CScintillaCtrl::Send(unsigned message, uintptr_t wParam, intptr_t lParam) const {
  if (!editor_) return 0;
  return editor_->SendScintilla(message, static_cast<unsigned long>(wParam), static_cast<long>(lParam));
}

intptr_t CScintillaCtrl::SendText(unsigned message, uintptr_t wParam, std::string_view utf8) const {
  if (!editor_) return 0;
  // A view need not end in a zero byte, but the component is handed a C string; the copy adds the
  // terminator.
  const std::string terminated(utf8);
  return editor_->SendScintilla(message, static_cast<unsigned long>(wParam), terminated.c_str());
}

void CScintillaCtrl::InsertText(intptr_t pos, std::wstring_view text) {
  SendText(Sci::SCI_INSERTTEXT, static_cast<uintptr_t>(pos), ToUtf8(text));
}

void CScintillaCtrl::StyleSetFont(int style, std::wstring_view face) {
  SendText(Sci::SCI_STYLESETFONT, static_cast<uintptr_t>(style), ToUtf8(face));
}

void CScintillaCtrl::ReplaceSel(std::wstring_view text) { SendText(Sci::SCI_REPLACESEL, 0, ToUtf8(text)); }

void CScintillaCtrl::SetText(std::wstring_view text) { SendText(Sci::SCI_SETTEXT, 0, ToUtf8(text)); }

void CScintillaCtrl::AppendText(size_t count, std::wstring_view text) {
  // `count` is in characters and the message wants bytes, so the text is cut before it is
  // converted: 2 of "aéb" keeps "aé", sent as 3 bytes.
  const std::string bytes = ToUtf8(text.substr(0, std::min(count, text.size())));
  SendText(Sci::SCI_APPENDTEXT, bytes.size(), bytes);
}

intptr_t CScintillaCtrl::ReplaceTarget(size_t count, std::wstring_view text) {
  const std::string bytes = ToUtf8(text.substr(0, std::min(count, text.size())));
  return SendText(Sci::SCI_REPLACETARGET, bytes.size(), bytes);
}

int CScintillaCtrl::TextWidth(int style, std::wstring_view text) const {
  return static_cast<int>(SendText(Sci::SCI_TEXTWIDTH, static_cast<uintptr_t>(style), ToUtf8(text)));
}

std::wstring CScintillaCtrl::GetText() const {
  if (!editor_) return {};
  // One byte more than the text, for the terminating zero the component writes; it is cut off
  // again before decoding.
  std::string bytes(static_cast<size_t>(GetLength()) + 1, '\0');
  editor_->SendScintilla(Sci::SCI_GETTEXT, static_cast<unsigned long>(bytes.size()), bytes.data());
  bytes.resize(bytes.size() - 1);
  return FromUtf8(bytes);
}

std::wstring CScintillaCtrl::GetText(size_t capacity, size_t* length) const {
  std::wstring text = GetText();
  if (length != nullptr) *length = text.size();
  // The capacity includes a terminator, as for a C buffer: 10 keeps at most 9 characters, 1 keeps
  // none. Testing for 0 first stops the unsigned subtraction from wrapping round.
  text.resize(std::min(text.size(), capacity > 0 ? capacity - 1 : 0));
  return text;
}

std::wstring CScintillaCtrl::GetLine(intptr_t line) const {
  if (!editor_) return {};
  const intptr_t size = LineLength(line);
  if (size <= 0) return {};
  std::string bytes(static_cast<size_t>(size), '\0');
  const intptr_t written = editor_->SendScintilla(Sci::SCI_GETLINE, static_cast<unsigned long>(line), bytes.data());
  // The clamp keeps a negative count from becoming a huge size.
  bytes.resize(static_cast<size_t>(std::clamp<intptr_t>(written, 0, size)));
  return FromUtf8(bytes);
}

std::wstring CScintillaCtrl::GetCurLine(intptr_t* caretOffset) const {
  if (caretOffset != nullptr) *caretOffset = 0;
  if (!editor_) return {};
  const intptr_t line = LineFromPosition(GetCurrentPos());
  std::string bytes(static_cast<size_t>(LineLength(line)) + 1, '\0');
  const intptr_t caret =
      editor_->SendScintilla(Sci::SCI_GETCURLINE, static_cast<unsigned long>(bytes.size()), bytes.data());
  if (caretOffset != nullptr) *caretOffset = caret;
  // The buffer is one byte longer than the line, so a zero is found even when the line fills the
  // rest.
  bytes.resize(bytes.find('\0'));
  return FromUtf8(bytes);
}

}  // namespace platform
