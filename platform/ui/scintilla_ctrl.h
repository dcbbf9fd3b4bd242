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
  // The messages go by their names in the component's library.
  using Sci = QsciScintillaBase;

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

  intptr_t GetLength() const { return Send(Sci::SCI_GETLENGTH); }
  intptr_t GetCurrentPos() const { return Send(Sci::SCI_GETCURRENTPOS); }
  intptr_t GetEndStyled() const { return Send(Sci::SCI_GETENDSTYLED); }
  void StyleClearAll() { Send(Sci::SCI_STYLECLEARALL); }
  bool GetReadOnly() const { return Send(Sci::SCI_GETREADONLY) != 0; }
  intptr_t GetFirstVisibleLine() const { return Send(Sci::SCI_GETFIRSTVISIBLELINE); }
  intptr_t GetLineCount() const { return Send(Sci::SCI_GETLINECOUNT); }
  void ScrollCaret() { Send(Sci::SCI_SCROLLCARET); }
  void Cut() { Send(Sci::SCI_CUT); }
  void Copy() { Send(Sci::SCI_COPY); }
  void Paste() { Send(Sci::SCI_PASTE); }
  void Clear() { Send(Sci::SCI_CLEAR); }
  void DeleteBack() { Send(Sci::SCI_DELETEBACK); }
  intptr_t LinesOnScreen() const { return Send(Sci::SCI_LINESONSCREEN); }
  bool GetFocus() const { return Send(Sci::SCI_GETFOCUS) != 0; }

  int GetCharAt(intptr_t pos) const { return static_cast<int>(Send(Sci::SCI_GETCHARAT, pos)); }
  int GetStyleAt(intptr_t pos) const { return static_cast<int>(Send(Sci::SCI_GETSTYLEAT, pos)); }
  void GotoLine(intptr_t line) { Send(Sci::SCI_GOTOLINE, line); }
  void GotoPos(intptr_t pos) { Send(Sci::SCI_GOTOPOS, pos); }
  // Caret (and an empty selection) at `pos`, without scrolling to it.
  void SetEmptySelection(intptr_t pos) { Send(Sci::SCI_SETEMPTYSELECTION, pos); }
  void MarkerDeleteAll(int marker) { Send(Sci::SCI_MARKERDELETEALL, marker); }
  unsigned MarkerGet(intptr_t line) const { return static_cast<unsigned>(Send(Sci::SCI_MARKERGET, line)); }
  void SetHScrollBar(bool show) { Send(Sci::SCI_SETHSCROLLBAR, show); }
  intptr_t GetLineEndPosition(intptr_t line) const { return Send(Sci::SCI_GETLINEENDPOSITION, line); }
  intptr_t LineFromPosition(intptr_t pos) const { return Send(Sci::SCI_LINEFROMPOSITION, pos); }
  intptr_t PositionFromLine(intptr_t line) const { return Send(Sci::SCI_POSITIONFROMLINE, line); }
  void SetReadOnly(bool readOnly) { Send(Sci::SCI_SETREADONLY, readOnly); }
  void SetTargetStart(intptr_t pos) { Send(Sci::SCI_SETTARGETSTART, pos); }
  void SetTargetEnd(intptr_t pos) { Send(Sci::SCI_SETTARGETEND, pos); }
  int GetMarginWidthN(int margin) const { return static_cast<int>(Send(Sci::SCI_GETMARGINWIDTHN, margin)); }
  void SetLayoutCache(int mode) { Send(Sci::SCI_SETLAYOUTCACHE, mode); }
  void SetModEventMask(int mask) { Send(Sci::SCI_SETMODEVENTMASK, mask); }
  void SetUndoCollection(bool collect) { Send(Sci::SCI_SETUNDOCOLLECTION, collect); }
  void EmptyUndoBuffer() { Send(Sci::SCI_EMPTYUNDOBUFFER); }
  intptr_t LineLength(intptr_t line) const { return Send(Sci::SCI_LINELENGTH, line); }
  void UsePopUp(bool use) { Send(Sci::SCI_USEPOPUP, use); }
  intptr_t PositionBefore(intptr_t pos) const { return Send(Sci::SCI_POSITIONBEFORE, pos); }
  intptr_t PositionAfter(intptr_t pos) const { return Send(Sci::SCI_POSITIONAFTER, pos); }
  void SetCaretStyle(int style) { Send(Sci::SCI_SETCARETSTYLE, style); }
  void SetLexer(int lexer) { Send(Sci::SCI_SETLEXER, lexer); }

  // Colours are 0x00BBGGRR.
  void StartStyling(intptr_t pos, int mask) { Send(Sci::SCI_STARTSTYLING, pos, mask); }
  void SetStyling(intptr_t length, int style) { Send(Sci::SCI_SETSTYLING, length, style); }
  // Styles the range now, asking the container for it if it styles the text.
  void Colourise(intptr_t start, intptr_t end) { Send(Sci::SCI_COLOURISE, start, end); }
  void MarkerDefine(int marker, int symbol) { Send(Sci::SCI_MARKERDEFINE, marker, symbol); }
  void MarkerSetBack(int marker, uint32_t colour) { Send(Sci::SCI_MARKERSETBACK, marker, colour); }
  void MarkerAdd(intptr_t line, int marker) { Send(Sci::SCI_MARKERADD, line, marker); }
  void MarkerDelete(intptr_t line, int marker) { Send(Sci::SCI_MARKERDELETE, line, marker); }
  void StyleSetFore(int style, uint32_t colour) { Send(Sci::SCI_STYLESETFORE, style, colour); }
  void StyleSetBack(int style, uint32_t colour) { Send(Sci::SCI_STYLESETBACK, style, colour); }
  uint32_t StyleGetBack(int style) const { return static_cast<uint32_t>(Send(Sci::SCI_STYLEGETBACK, style)); }
  void StyleSetSize(int style, int points) { Send(Sci::SCI_STYLESETSIZE, style, points); }
  void SetSelFore(bool use, uint32_t colour) { Send(Sci::SCI_SETSELFORE, use, colour); }
  void SetSelBack(bool use, uint32_t colour) { Send(Sci::SCI_SETSELBACK, use, colour); }
  void SetSel(intptr_t anchor, intptr_t caret) { Send(Sci::SCI_SETSEL, anchor, caret); }
  void SetMarginTypeN(int margin, int type) { Send(Sci::SCI_SETMARGINTYPEN, margin, type); }
  void SetMarginWidthN(int margin, int pixels) { Send(Sci::SCI_SETMARGINWIDTHN, margin, pixels); }
  void SetMarginMaskN(int margin, int mask) { Send(Sci::SCI_SETMARGINMASKN, margin, mask); }
  void SetMarginSensitiveN(int margin, bool sensitive) { Send(Sci::SCI_SETMARGINSENSITIVEN, margin, sensitive); }
  // The width the horizontal scroll bar spans, and whether it grows to the
  // widest line shown.
  void SetScrollWidth(int pixels) { Send(Sci::SCI_SETSCROLLWIDTH, pixels); }
  void SetScrollWidthTracking(bool tracking) { Send(Sci::SCI_SETSCROLLWIDTHTRACKING, tracking); }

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
