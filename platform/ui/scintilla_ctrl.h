#pragma once

#include <QPointer>
#include <Qsci/qsciscintillabase.h>

#include <cstdint>
#include <string>
#include <string_view>

class QWidget;

namespace platform {

struct Rect;

// Thin wrapper of the Scintilla text-editing component. Text crosses the
// wrapper as wide strings and lives in the component as UTF-8; every
// position, length and offset is a byte offset into that UTF-8 text and is
// passed through unchanged. One member per message, named after it.
// Before Create succeeded (or when it failed) every member does nothing and
// answers 0, so a control without an editor stays harmless.
// GUI thread only.
class CScintillaCtrl {
 public:
  CScintillaCtrl() = default;
  ~CScintillaCtrl();
  CScintillaCtrl(const CScintillaCtrl&) = delete;
  CScintillaCtrl& operator=(const CScintillaCtrl&) = delete;

  // Makes the editor as a child of `parent` covering `rect` and switches its
  // document to UTF-8; false when the editor cannot be made.
  bool Create(QWidget* parent, const Rect& rect);
  bool IsCreated() const { return !editor_.isNull(); }
  QsciScintillaBase* Widget() const { return editor_.data(); }
  void MoveWindow(const Rect& rect);

  // The direct path to the component: answers 0 without an editor.
  intptr_t Send(unsigned message, uintptr_t wParam = 0, intptr_t lParam = 0) const;

  intptr_t GetLength() const { return Send(2006); }
  intptr_t GetCurrentPos() const { return Send(2008); }
  intptr_t GetEndStyled() const { return Send(2028); }
  void StyleClearAll() { Send(2050); }
  bool GetReadOnly() const { return Send(2140) != 0; }
  intptr_t GetFirstVisibleLine() const { return Send(2152); }
  intptr_t GetLineCount() const { return Send(2154); }
  void ScrollCaret() { Send(2169); }
  void Cut() { Send(2177); }
  void Copy() { Send(2178); }
  void Paste() { Send(2179); }
  void Clear() { Send(2180); }
  void CharLeft() { Send(2304); }
  void CharRight() { Send(2306); }
  void DeleteBack() { Send(2326); }
  void LineDelete() { Send(2338); }
  intptr_t LinesOnScreen() const { return Send(2370); }
  bool GetFocus() const { return Send(2381) != 0; }

  int GetCharAt(intptr_t pos) const { return static_cast<int>(Send(2007, pos)); }
  int GetStyleAt(intptr_t pos) const { return static_cast<int>(Send(2010, pos)); }
  void GotoLine(intptr_t line) { Send(2024, line); }
  void GotoPos(intptr_t pos) { Send(2025, pos); }
  // Caret (and an empty selection) at `pos`, without scrolling to it.
  void SetEmptySelection(intptr_t pos) { Send(2556, pos); }
  void MarkerDeleteAll(int marker) { Send(2045, marker); }
  unsigned MarkerGet(intptr_t line) const { return static_cast<unsigned>(Send(2046, line)); }
  void SetHScrollBar(bool show) { Send(2130, show); }
  intptr_t GetLineEndPosition(intptr_t line) const { return Send(2136, line); }
  intptr_t LineFromPosition(intptr_t pos) const { return Send(2166, pos); }
  intptr_t PositionFromLine(intptr_t line) const { return Send(2167, line); }
  void SetReadOnly(bool readOnly) { Send(2171, readOnly); }
  void SetTargetStart(intptr_t pos) { Send(2190, pos); }
  void SetTargetEnd(intptr_t pos) { Send(2192, pos); }
  int GetMarginWidthN(int margin) const { return static_cast<int>(Send(2243, margin)); }
  void SetLayoutCache(int mode) { Send(2272, mode); }
  void SetModEventMask(int mask) { Send(2359, mask); }
  void SetUndoCollection(bool collect) { Send(2012, collect); }
  void EmptyUndoBuffer() { Send(2175); }
  intptr_t LineLength(intptr_t line) const { return Send(2350, line); }
  void UsePopUp(bool use) { Send(2371, use); }
  intptr_t PositionBefore(intptr_t pos) const { return Send(2417, pos); }
  intptr_t PositionAfter(intptr_t pos) const { return Send(2418, pos); }
  void SetCaretStyle(int style) { Send(2512, style); }
  void SetLexer(int lexer) { Send(4001, lexer); }

  // Colours are 0x00BBGGRR.
  void StartStyling(intptr_t pos, int mask) { Send(2032, pos, mask); }
  void SetStyling(intptr_t length, int style) { Send(2033, length, style); }
  // Styles the range now, asking the container for it if it styles the text.
  void Colourise(intptr_t start, intptr_t end) { Send(4003, start, end); }
  void MarkerDefine(int marker, int symbol) { Send(2040, marker, symbol); }
  void MarkerSetBack(int marker, uint32_t colour) { Send(2042, marker, colour); }
  void MarkerAdd(intptr_t line, int marker) { Send(2043, line, marker); }
  void MarkerDelete(intptr_t line, int marker) { Send(2044, line, marker); }
  void StyleSetFore(int style, uint32_t colour) { Send(2051, style, colour); }
  void StyleSetBack(int style, uint32_t colour) { Send(2052, style, colour); }
  uint32_t StyleGetBack(int style) const { return static_cast<uint32_t>(Send(2482, style)); }
  void StyleSetSize(int style, int points) { Send(2055, style, points); }
  void SetSelFore(bool use, uint32_t colour) { Send(2067, use, colour); }
  void SetSelBack(bool use, uint32_t colour) { Send(2068, use, colour); }
  void SetSel(intptr_t anchor, intptr_t caret) { Send(2160, anchor, caret); }
  void SetMarginTypeN(int margin, int type) { Send(2240, margin, type); }
  void SetMarginWidthN(int margin, int pixels) { Send(2242, margin, pixels); }
  void SetMarginMaskN(int margin, int mask) { Send(2244, margin, mask); }
  void SetMarginSensitiveN(int margin, bool sensitive) { Send(2246, margin, sensitive); }
  // The width the horizontal scroll bar spans, and whether it grows to the
  // widest line shown.
  void SetScrollWidth(int pixels) { Send(QsciScintillaBase::SCI_SETSCROLLWIDTH, pixels); }
  void SetScrollWidthTracking(bool tracking) { Send(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, tracking); }

  // Text members: wide text in and out, UTF-8 inside.
  void InsertText(intptr_t pos, std::wstring_view text);
  void StyleSetFont(int style, std::wstring_view face);
  void ReplaceSel(std::wstring_view text);
  void SetText(std::wstring_view text);
  // Appends the first `count` characters of the text (all when it is shorter).
  void AppendText(size_t count, std::wstring_view text);
  // Replaces the target with the first `count` characters; the replacement's
  // length in bytes.
  intptr_t ReplaceTarget(size_t count, std::wstring_view text);
  int TextWidth(int style, std::wstring_view text) const;
  // The whole text; up to `capacity` - 1 characters when the text is longer.
  // `length` receives the full length in characters.
  std::wstring GetText(size_t capacity, size_t* length = nullptr) const;
  std::wstring GetText() const;
  // The line with its line end.
  std::wstring GetLine(intptr_t line) const;
  // The caret's line (without terminator) and the caret's byte offset in it.
  std::wstring GetCurLine(intptr_t* caretOffset = nullptr) const;

 private:
  intptr_t SendText(unsigned message, uintptr_t wParam, std::string_view utf8) const;

  // Guarded: the parent may delete the editor first.
  QPointer<QsciScintillaBase> editor_;
};

}  // namespace platform
