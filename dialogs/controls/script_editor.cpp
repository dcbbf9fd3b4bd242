/*
 * Drives a Scintilla text control as a source view with breakpoints, a command console, a log or a
 * plain edit field. Apply turns pending settings into calls, and SetMode picks the writing mode
 * that OutputText later follows. The console stays read-only: eventFilter sends keys to
 * OnConsoleKey and OnCharAdded, which edit the line at inputPosition_; SubmitCommand closes the
 * prompt, TakeConsoleCommand hands the command out, and PutConsoleAnswer writes the answer and
 * opens the next prompt. inputActive_ tells whether a prompt is open. Editor positions are UTF-8
 * byte offsets, so input positions are computed with Utf8Length.
 */
#include "dialogs/controls/script_editor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWidget>

#include <algorithm>

#include "platform/draw/drawing_context.h"
#include "platform/text/utf8.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/virtual_keys.h"

namespace dialogs {

namespace {

// Editor styles and markers.
// Text a mode leaves unstyled keeps the editor's first style.
constexpr int kStyleUnstyled = 0;
constexpr int kStylePrompt = 0;
constexpr int kStyleOutput = 1;
constexpr int kStyleError = 2;
constexpr int kStyleCaretCellNoFocus = 4;
constexpr int kStyleCaretCellFocus = 7;
constexpr int kStyleDisabled = 19;
constexpr int kStyleInput = 21;
constexpr int kStyleDefault = 32;
constexpr int kStyleLineNumber = 33;
constexpr int kMarkerBreakpoint = 1;
constexpr int kMarkerCurrentLine = 2;
constexpr int kMarginNumbers = 0;
constexpr int kMarginBreakpoints = 1;
constexpr int kBreakpointMarginWidth = 16;
constexpr int kLexerContainer = 0;
constexpr int kLexerNone = 1;
constexpr int kStyleMask = 31;
constexpr int kFrameMs = 16;

// Colours hold red in the low byte, then green, then blue, so 0x0000FF is red.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kGreen = 0x008000;
constexpr uint32_t kYellow = 0x00FFFF;

uint32_t SystemColour(QPalette::ColorRole role, QPalette::ColorGroup group = QPalette::Active) {
  const QColor colour = QApplication::palette().color(group, role);
  return static_cast<uint32_t>(colour.red()) | static_cast<uint32_t>(colour.green()) << 8 |
         static_cast<uint32_t>(colour.blue()) << 16;
}

intptr_t Utf8Length(std::wstring_view text) { return static_cast<intptr_t>(platform::ToUtf8(text).size()); }

// The line ends in a text: CR LF, CR or LF each.
intptr_t LineBreaks(std::wstring_view text) {
  intptr_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR right before an LF is passed over and the LF counted, so a, CR, LF, b, CR gives 2.
    if (text[i] == L'\n' || (text[i] == L'\r' && (i + 1 == text.size() || text[i + 1] != L'\n'))) ++count;
  }
  return count;
}

int Utf8Length(wchar_t c) {
  const auto code = static_cast<uint32_t>(c);
  return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

}  // namespace

ScriptEditor::ScriptEditor(Notify notify) : notify_(std::move(notify)) {
  // CaretToEnd starts the timer, and however many appends come within 16 ms, the view scrolls
  // once.
  scrollTimer_.setSingleShot(true);
  scrollTimer_.setInterval(kFrameMs);
  connect(&scrollTimer_, &QTimer::timeout, this, [this] { editor_.ScrollCaret(); });
}

ScriptEditor::~ScriptEditor() = default;

bool ScriptEditor::Create(QWidget* host) {
  if (!editor_.Create(host, platform::Rect{0, 0, host->width(), host->height()})) return false;
  QsciScintillaBase* widget = editor_.Widget();
  // No modification is reported unless asked for: each report costs a count
  // of the characters before it, which made a log slow.
  editor_.SetModEventMask(0);
  // Without a lexer no style requests come; SetMode switches to the container lexer for source,
  // and OnStyleNeeded then answers them.
  editor_.SetLexer(kLexerNone);
  editor_.SetMarginWidthN(kMarginBreakpoints, 0);
  editor_.SetMarginTypeN(kMarginNumbers, 1);
  editor_.StyleSetBack(kStyleLineNumber, 0x7F7F7F);
  editor_.SetMarginWidthN(kMarginNumbers, 0);
  editor_.SetMarginTypeN(kMarginBreakpoints, 0);
  editor_.SetMarginSensitiveN(kMarginBreakpoints, true);
  editor_.MarkerDefine(kMarkerBreakpoint, 0);
  editor_.MarkerSetBack(kMarkerBreakpoint, kRed);
  editor_.MarkerDefine(kMarkerCurrentLine, 2);
  editor_.MarkerSetBack(kMarkerCurrentLine, kYellow);
  // Bits 1 and 2, the numbers of the two markers: 2 + 4 = 6.
  editor_.SetMarginMaskN(kMarginBreakpoints, 6);
  editor_.SetMarginWidthN(kMarginBreakpoints, 0);
  editor_.SetHScrollBar(false);
  // A pane that shows a horizontal scroll bar shows it only for a line wider than the pane.
  editor_.SetScrollWidth(1);
  editor_.SetScrollWidthTracking(true);
  editor_.SetSelBack(true, SystemColour(QPalette::Highlight));
  editor_.SetSelFore(true, SystemColour(QPalette::HighlightedText));
  SetCaret(true);
  // Copies the default style into all the others, so the colours below have to come after it.
  editor_.StyleClearAll();
  editor_.StyleSetFore(kCodePlain, kBlack);
  editor_.StyleSetFore(kStylePrompt, kBlack);
  editor_.StyleSetFore(kStyleCaretCellFocus, kWhite);
  editor_.StyleSetBack(kStyleCaretCellFocus, kBlack);
  editor_.StyleSetFore(kStyleOutput, kBlue);
  editor_.StyleSetFore(kStyleInput, kBlack);
  editor_.StyleSetFore(kStyleError, kRed);
  editor_.StyleSetFore(kStyleCaretCellNoFocus, kWhite);
  editor_.StyleSetBack(kStyleCaretCellNoFocus, 0x998877);
  editor_.StyleSetFore(kCodeLineComment, kGreen);
  editor_.StyleSetFore(kCodeBlockComment, kGreen);
  editor_.StyleSetFore(kCodeSection, kRed);
  editor_.StyleSetFore(kCodeLabel, kRed);
  editor_.StyleSetBack(kStyleDisabled, SystemColour(QPalette::Button));
  editor_.StyleSetFore(kStyleDisabled, SystemColour(QPalette::Text, QPalette::Disabled));

  connect(widget, &QsciScintillaBase::SCN_STYLENEEDED, this, [this](int position) { OnStyleNeeded(position); });
  connect(widget, &QsciScintillaBase::SCN_MARGINCLICK, this,
          [this](int position, int, int) { OnMarginClick(position); });
  widget->installEventFilter(this);
  widget->viewport()->installEventFilter(this);
  // The host is watched for its resizes, which eventFilter passes on to the control.
  host->installEventFilter(this);
  return true;
}

void ScriptEditor::SetCaret(bool on) { editor_.SetCaretStyle(on ? 1 : 0); }

void ScriptEditor::SetMode(std::wstring mode) {
  mode_ = std::move(mode);
  // The read-only panes keep no undo history: a log's would hold every line
  // it ever showed.
  const bool readOnlyPane = EqualsWord(mode_, L"code") || EqualsWord(mode_, L"cli") || EqualsWord(mode_, L"log");
  editor_.SetUndoCollection(!readOnlyPane);
  // Turning collection off keeps the steps recorded so far, which would no longer match the text,
  // so they are dropped.
  if (readOnlyPane) editor_.EmptyUndoBuffer();
  if (EqualsWord(mode_, L"code")) {
    editor_.SetHScrollBar(true);
    editor_.SetLexer(kLexerContainer);
    editor_.SetMarginWidthN(kMarginNumbers, editor_.TextWidth(kStyleLineNumber, L"_99999"));
    editor_.SetMarginWidthN(kMarginBreakpoints, kBreakpointMarginWidth);
    editor_.SetReadOnly(true);
    SetCaret(false);
    writingMode_ = L"overwrite";
  } else if (EqualsWord(mode_, L"cli")) {
    prompt_ = L"> ";
    editor_.SetHScrollBar(true);
    editor_.SetLayoutCache(0);
    editor_.UsePopUp(false);
    SetCaret(false);
    // Read-only so that the control takes no typing itself; the console methods lift the state for
    // their own changes.
    editor_.SetReadOnly(true);
    writingMode_ = L"newLine";
  } else if (EqualsWord(mode_, L"log")) {
    editor_.SetHScrollBar(true);
    editor_.SetReadOnly(true);
    SetCaret(false);
    writingMode_ = L"newLine";
    // A positive limit set before the mode is kept.
    if (lineLimit_ <= 0) lineLimit_ = 1000;
  } else {
    SetCaret(true);
    writingMode_ = L"overwrite";
  }
}

void ScriptEditor::Apply(const PendingEditSetting& pending) {
  const std::wstring& value = pending.value;
  const bool on = IsOnValue(value);
  ColorRef colour = 0;
  const bool isColour = ParseColor(value, colour);
  switch (pending.setting) {
    case EditSetting::kType: SetMode(value); break;
    case EditSetting::kClear: OutputText(L""); break;
    case EditSetting::kOutputMode: writingMode_ = value; break;
    case EditSetting::kOutputStyle: outputStyle_ = EqualsWord(value, L"error") ? kStyleError : kStyleOutput; break;
    case EditSetting::kLineNumbers:
      editor_.SetMarginWidthN(kMarginNumbers, on ? editor_.TextWidth(kStyleLineNumber, L"_99999") : 0);
      break;
    case EditSetting::kPrompt: prompt_ = value; break;
    case EditSetting::kBreakpoints: editor_.SetMarginWidthN(kMarginBreakpoints, on ? kBreakpointMarginWidth : 0); break;
    case EditSetting::kReadOnly: editor_.SetReadOnly(on); break;
    case EditSetting::kCaret:
      // A console may hide the caret but not show it, since StyleInputLine colours a cell in its
      // place.
      if (!on || mode_ != L"cli") SetCaret(on);
      break;
    case EditSetting::kCurrentLine: MarkCurrentLine(LeadingInteger(value)); break;
    case EditSetting::kShowLine: ShowLine(LeadingInteger(value)); break;
    case EditSetting::kColorOutput: if (isColour) editor_.StyleSetFore(kStyleOutput, colour); break;
    case EditSetting::kColorError: if (isColour) editor_.StyleSetFore(kStyleError, colour); break;
    case EditSetting::kColorInput: if (isColour) editor_.StyleSetFore(kStyleInput, colour); break;
    case EditSetting::kColorPrompt: if (isColour) editor_.StyleSetFore(kStylePrompt, colour); break;
    case EditSetting::kColorBackground:
      if (!isColour) break;
      for (int style : {kStyleDefault, kStyleOutput, kStyleInput, kStyleError, kStylePrompt})
        editor_.StyleSetBack(style, colour);
      // The character in the focused caret cell takes the background colour, so it looks cut out
      // of the block.
      editor_.StyleSetFore(kStyleCaretCellFocus, colour);
      break;
    case EditSetting::kColorCaret: if (isColour) editor_.StyleSetBack(kStyleCaretCellFocus, colour); break;
    case EditSetting::kMultiLine: queue_.SetMultiLine(on); break;
    case EditSetting::kOutputLineLimit: SetOutputLineLimit(LeadingInteger(value)); break;
    case EditSetting::kStack: history_.Load(value); break;
    case EditSetting::kAppend: break;  // kept by the table, read by no writing mode
  }
}

void ScriptEditor::ClearAndStyle(std::wstring_view text, int style) {
  editor_.StartStyling(0, kStyleMask);
  editor_.SetText(text);
  editor_.StartStyling(0, kStyleMask);
  editor_.SetStyling(editor_.GetLength(), style);
}

// Writes by the writing mode: newline and append add at the end, overwritelastline replaces the
// last line, others replace the whole text. The control refuses changes while read-only, even from
// code, so the state is lifted and put back at the end. An empty text clears a console, and a log
// in newline mode.
void ScriptEditor::OutputText(std::wstring_view text) {
  const bool readOnly = editor_.GetReadOnly();
  if (readOnly) editor_.SetReadOnly(false);
  const bool newLine = EqualsWord(writingMode_, L"newline");
  if ((mode_ == L"log" && newLine && text.empty()) || (mode_ == L"cli" && text.empty())) {
    editor_.SetText(L"");
    inputActive_ = false;  // the prompt went with the text
  } else if (newLine || EqualsWord(writingMode_, L"append")) {
    // One append for the line end and the text.
    const std::wstring appended = (newLine && editor_.GetLength() > 0 ? lineEnd_ : std::wstring()) + std::wstring(text);
    // Counts the added line end too; it is left out for an empty editor, so no blank first line
    // appears.
    const intptr_t newLines = LineBreaks(appended);
    {
      // A full log that keeps its line count keeps its scroll range: the
      // step between (fewer lines, then more) is no news for the scroll bar,
      // whose every range change costs the GUI thread a wake-up.
      const bool full = lineLimit_ > 0 && newLines > 0 && editor_.GetLineCount() == lineLimit_ &&
                        newLines < lineLimit_;
      // Null unless the log is full, and then nothing is blocked. The block ends with this scope,
      // before the caret moves.
      const QSignalBlocker quiet(full && editor_.Widget() ? editor_.Widget()->verticalScrollBar() : nullptr);
      // The lines that would go beyond the limit go first.
      if (newLines > 0) TrimToLimit(newLines);
      editor_.AppendText(appended.size(), appended);
    }
    TrimToLimit();  // a text longer than the limit on its own
    CaretToEnd();
  } else if (EqualsWord(writingMode_, L"overwritelastline")) {
    const intptr_t last = editor_.GetLineCount() - 1;
    editor_.SetSel(editor_.PositionFromLine(last), editor_.GetLineEndPosition(last));
    editor_.ReplaceSel(text);
    CaretToEnd();
  } else if (editor_.GetText() != text) {
    // Reached only for a differing text: writing the same one again leaves caret and scroll
    // position alone.
    ReplaceWhole(text);
  }
  if (readOnly) editor_.SetReadOnly(true);
}

// Needs the read-only state lifted by the caller. Source keeps its caret, pulled back to the new
// end if the text got shorter, and gets its colours through OnStyleNeeded; other modes take one
// style for the whole text.
void ScriptEditor::ReplaceWhole(std::wstring_view text) {
  if (mode_ == L"code") {
    const intptr_t caret = editor_.GetCurrentPos();
    editor_.SetText(text);
    editor_.GotoPos(std::min(caret, editor_.GetLength()));
    editor_.ScrollCaret();
  } else {
    const bool enabled = editor_.Widget() == nullptr || editor_.Widget()->isEnabled();
    ClearAndStyle(text, enabled ? kStyleDefault : kStyleDisabled);
  }
}

void ScriptEditor::ShowText(std::wstring_view text) {
  const bool readOnly = editor_.GetReadOnly();
  if (readOnly) editor_.SetReadOnly(false);
  ReplaceWhole(text);
  if (readOnly) editor_.SetReadOnly(true);
  // A console takes commands again below the new text.
  if (mode_ == L"cli") {
    inputActive_ = false;
    // A line end only after some text, so that the prompt starts a line of its own.
    if (editor_.GetLength() > 0) ReplaceRange(lineEnd_, editor_.GetLength(), editor_.GetLength());
    StartPrompt();
  }
}

// A running timer is not restarted: with lines coming faster than every 16 ms, restarting would
// put off the scroll without end.
void ScriptEditor::CaretToEnd() {
  editor_.SetEmptySelection(editor_.GetLength());
  // Bringing the caret into view lays its line out: once a frame is enough
  // for a log that takes lines faster than it can be looked at.
  if (!scrollTimer_.isActive()) scrollTimer_.start();
}

void ScriptEditor::TrimToLimit(intptr_t newLines) {
  if (lineLimit_ <= 0) return;
  // The first lines beyond the limit go in one deletion; the last line
  // always stays.
  const intptr_t lines = editor_.GetLineCount();
  // With a limit of 1000, 998 lines and 5 new ones, 3 lines go and 995 + 5 = 1000 remain.
  const intptr_t excess = std::min(lines + newLines - lineLimit_, lines - 1);
  if (excess <= 0) return;
  editor_.SetTargetStart(0);
  editor_.SetTargetEnd(editor_.PositionFromLine(excess));
  editor_.ReplaceTarget(0, L"");
}

void ScriptEditor::SetOutputLineLimit(int limit) {
  lineLimit_ = limit;
  if (limit < 1) return;
  const bool readOnly = editor_.GetReadOnly();
  if (readOnly) editor_.SetReadOnly(false);
  TrimToLimit();
  if (readOnly) editor_.SetReadOnly(true);
  editor_.GotoPos(editor_.GetLength());
  editor_.ScrollCaret();
}

void ScriptEditor::MarkCurrentLine(int line) {
  if (currentLine_ >= 0) editor_.MarkerDelete(currentLine_, kMarkerCurrentLine);
  if (line >= 0) editor_.MarkerAdd(line, kMarkerCurrentLine);
  if (scrollPending_) {
    editor_.GotoLine(currentLine_ + editor_.LinesOnScreen() / 2);
    scrollPending_ = false;
  }
  if (line != currentLine_) {
    scrollPending_ = true;
    currentLine_ = line;
  }
}

void ScriptEditor::ShowLine(int line) {
  if (line <= 0) return;
  const intptr_t first = editor_.GetFirstVisibleLine();
  const intptr_t count = editor_.LinesOnScreen();
  if (line < first)
    editor_.GotoLine(line - count / 2);
  else if (line > first + count)
    editor_.GotoLine(line + count / 2);
}

// Replaces the whole set; the index is the line counted from 0. No notice goes out, unlike for a
// click in the margin.
void ScriptEditor::SetBreakpoints(const std::vector<bool>& lines) {
  editor_.MarkerDeleteAll(kMarkerBreakpoint);
  for (size_t line = 0; line < lines.size(); ++line)
    if (lines[line]) editor_.MarkerAdd(static_cast<intptr_t>(line), kMarkerBreakpoint);
}

bool ScriptEditor::HasBreakpoint(intptr_t line) const {
  return (editor_.MarkerGet(line) & (1u << kMarkerBreakpoint)) != 0;
}

void ScriptEditor::ShowEnabled(bool enabled) {
  editor_.StyleSetBack(kStyleDefault, enabled ? kWhite : SystemColour(QPalette::Button));
  editor_.StyleSetFore(kStyleDefault, enabled ? kBlack : SystemColour(QPalette::Text, QPalette::Disabled));
  editor_.StartStyling(0, kStyleMask);
  if (!enabled)
    editor_.SetStyling(editor_.GetLength(), kStyleDisabled);
  else
    RestyleEnabledText();
}

// Enabled again, every mode gets its look back, not only the edit field: a
// log or console shown again after hiding stayed grey. The text takes the
// style new text of the mode gets; source its colours from the scanner, a
// console's open prompt line its own styles.
void ScriptEditor::RestyleEnabledText() {
  if (mode_ == L"code") {
    // Asks for all the styles again, which reaches OnStyleNeeded.
    editor_.Colourise(0, -1);
    return;
  }
  const int style = mode_ == L"edit" ? kStyleDefault : mode_ == L"cli" ? outputStyle_ : kStyleUnstyled;
  // Goes on from byte 0, where ShowEnabled started the styling.
  editor_.SetStyling(editor_.GetLength(), style);
  if (mode_ != L"cli" || !inputActive_) return;
  editor_.StartStyling(editor_.PositionFromLine(editor_.LineFromPosition(inputPosition_)), kStyleMask);
  StyleRun(static_cast<int>(prompt_.size()), kStylePrompt);
  StyleInputLine();
}

void ScriptEditor::SetFont(std::wstring_view face, int points) {
  editor_.StyleSetFont(kStyleDefault, face);
  editor_.StyleSetSize(kStyleDefault, points);
  // A change of the default style does not reach the others after StyleClearAll, so each gets the
  // font; the line number style lies outside the loop.
  for (int style = 0; style <= kStyleInput; ++style) {
    editor_.StyleSetFont(style, face);
    editor_.StyleSetSize(style, points);
  }
}

// Counts characters from where styling stands, so StartStyling must come first. Steps go by whole
// characters because one can take several bytes; at the end of the text the step is 0 and surplus
// counts do nothing.
void ScriptEditor::StyleRun(int count, int style) {
  for (int i = 0; i < count; ++i) {
    const intptr_t position = editor_.GetEndStyled();
    editor_.SetStyling(editor_.PositionAfter(position) - position, style);
  }
}

// Styles whole lines, from the one where styling stopped to the one holding position, since the
// scanner takes a line at a time and hands its state on to the next.
void ScriptEditor::OnStyleNeeded(int position) {
  if (mode_ != L"code") return;
  const intptr_t startLine = editor_.LineFromPosition(editor_.GetEndStyled());
  const intptr_t start = editor_.PositionFromLine(startLine);
  const intptr_t endLine = editor_.LineFromPosition(position);
  int state = kScanPlain;
  if (start > 1 && editor_.GetStyleAt(start - 1) == kCodeBlockComment && editor_.GetCharAt(start - 2) != '*' &&
      editor_.GetCharAt(start - 1) != '/')
    state = kScanBlockComment;
  std::vector<CodeStyleRun> runs;
  std::vector<intptr_t> offsets;
  for (intptr_t line = startLine; line <= endLine; ++line) {
    // The whole line end is scanned, so that the next line starts where
    // its own text starts.
    const std::wstring text = editor_.GetLine(line);
    offsets.assign(1, 0);
    // Maps a character index to its byte offset: aé= gives 0, 1, 3, 4, so a run at 1 of length 1
    // covers bytes 1 to 3.
    for (wchar_t c : text) offsets.push_back(offsets.back() + Utf8Length(c));
    runs.clear();
    state = ScanCodeLine(text, state, runs);
    const intptr_t lineStart = editor_.PositionFromLine(line);
    for (const CodeStyleRun& run : runs) {
      const auto begin = static_cast<size_t>(run.begin);
      const size_t end = std::min(offsets.size() - 1, begin + static_cast<size_t>(run.length));
      editor_.StartStyling(lineStart + offsets[begin], kStyleMask);
      editor_.SetStyling(offsets[end] - offsets[begin], run.style);
    }
  }
}

void ScriptEditor::OnMarginClick(int position) {
  const intptr_t line = editor_.LineFromPosition(position);
  if (!HasBreakpoint(line))
    editor_.MarkerAdd(line, kMarkerBreakpoint);
  else
    editor_.MarkerDelete(line, kMarkerBreakpoint);
  notify_(kNotifyChanged, 0);
}

// ---- Console -------------------------------------------------------------

void ScriptEditor::ReplaceRange(std::wstring_view text, intptr_t start, intptr_t end) {
  const bool readOnly = editor_.GetReadOnly();
  if (readOnly) editor_.SetReadOnly(false);
  const intptr_t length = editor_.GetLength();
  // A start outside the text means its end, and so does an end before the start: in 100 bytes, -1
  // and 50 both become 100 and the text is appended.
  if (start < 0 || start > length) start = length;
  if (end < start || end > length) end = length;
  editor_.SetTargetStart(start);
  editor_.SetTargetEnd(end);
  const intptr_t replaced = editor_.ReplaceTarget(text.size(), text);
  // One character past the inserted text, or the end of the text when nothing follows; StartPrompt
  // relies on the latter for its input position.
  editor_.GotoPos(editor_.PositionAfter(start + replaced));
  if (readOnly) editor_.SetReadOnly(true);
}

// Holds while the last line begins with the prompt: a line at byte 200 with a two-byte prompt
// gives 202. Without a prompt it can lie past the end, so SubmitCommand limits it to the length.
intptr_t ScriptEditor::InputStart() const {
  return editor_.PositionFromLine(editor_.GetLineCount() - 1) + Utf8Length(prompt_);
}

void ScriptEditor::StartPrompt() {
  const intptr_t length = editor_.GetLength();
  ReplaceRange(prompt_, length, length);
  editor_.StartStyling(editor_.PositionFromLine(editor_.LineFromPosition(editor_.GetCurrentPos())), kStyleMask);
  StyleRun(static_cast<int>(prompt_.size()), kStylePrompt);
  history_.Open();
  inputActive_ = true;
  inputPosition_ = editor_.GetCurrentPos();
  // The pad goes in behind the input position, which was read before it. With the caret at the end
  // of the input, the coloured cell falls on the pad.
  ReplaceRange(inputPad_, inputPosition_, inputPosition_);
  editor_.GotoPos(inputPosition_);
  StyleInputLine();
}

// Recolours the line from behind the prompt to the end. With the input starting at 202 and
// inputPosition_ at 203, byte 202 gets the input style and the character at 203 a caret style
// chosen by focus. Outside an open prompt it does nothing, so callers need not ask.
void ScriptEditor::StyleInputLine() {
  if (mode_ != L"cli" || !inputActive_) return;
  const bool focus = editor_.GetFocus();
  intptr_t position = editor_.PositionFromLine(editor_.LineFromPosition(inputPosition_)) + Utf8Length(prompt_);
  editor_.StartStyling(position, kStyleMask);
  const intptr_t length = editor_.GetLength();
  while (position < length) {
    const intptr_t next = editor_.PositionAfter(position);
    const int style = position == inputPosition_ ? (focus ? kStyleCaretCellFocus : kStyleCaretCellNoFocus) : kStyleInput;
    editor_.SetStyling(next - position, style);
    position = next;
  }
}

// Inserts at inputPosition_ and not at the caret, which a click may have moved, and steps past the
// whole character.
void ScriptEditor::OnCharAdded(int character) {
  if (mode_ != L"cli" || !inputActive_) return;
  editor_.SetReadOnly(false);
  editor_.GotoPos(inputPosition_);
  editor_.InsertText(inputPosition_, std::wstring(1, static_cast<wchar_t>(character)));
  editor_.GotoPos(editor_.PositionAfter(inputPosition_));
  inputPosition_ = editor_.GetCurrentPos();
  editor_.SetReadOnly(true);
  StyleInputLine();
}

std::wstring ScriptEditor::GetInputLine() const {
  const intptr_t last = editor_.GetLineCount() - 1;
  if (editor_.PositionFromLine(last) == editor_.GetLineEndPosition(last)) return {};
  // GetCurLine reads the line of the caret, so the caret must be on the prompt's line.
  const std::wstring line = editor_.GetCurLine();
  const size_t at = line.find(prompt_);
  return TrimBlanks(at == std::wstring::npos ? std::wstring_view(line)
                                             : std::wstring_view(line).substr(at + prompt_.size()));
}

void ScriptEditor::RecordHistory(const std::wstring& command) {
  if (history_.Record(command) == ConsoleHistory::Recorded::kStored && onRecorded) onRecorded(TrimBlanks(command));
}

// Takes a line entered at the prompt, or nullopt to run the next one waiting in the queue. The
// queue's result decides: clear the console, wait, report to the owner, or just open a new prompt.
void ScriptEditor::SubmitCommand(const std::optional<std::wstring>& command) {
  const ConsoleQueue::Submitted submitted = queue_.Submit(command);
  if (submitted == ConsoleQueue::Submitted::kCleared) {
    // Recorded before the new prompt opens, so that it stays in the history.
    RecordHistory(*command);
    OutputText(L"");
    StartPrompt();
    return;
  }
  if (submitted == ConsoleQueue::Submitted::kWaiting) return;
  if (!command && queue_.NextCommand() != nullptr) {
    // Without an open prompt the last line may be shorter than the prompt.
    editor_.SetReadOnly(false);
    editor_.InsertText(std::min(InputStart(), editor_.GetLength()), *queue_.NextCommand());
    editor_.SetReadOnly(true);
  }
  // From here until the next StartPrompt, editing keys are dropped.
  inputActive_ = false;
  const intptr_t length = editor_.GetLength();
  editor_.StartStyling(std::min(InputStart(), length), kStyleMask);
  for (intptr_t position = std::min(InputStart(), length); position < length;) {
    const intptr_t next = editor_.PositionAfter(position);
    editor_.SetStyling(next - position, kStyleInput);
    position = next;
  }
  ReplaceRange(lineEnd_, length, length);
  // After a report no prompt opens here; PutConsoleAnswer opens it when the answer comes.
  if (submitted == ConsoleQueue::Submitted::kReport)
    notify_(kNotifyAction, 0);
  else
    StartPrompt();
}

// Writes output in place of an empty prompt, or behind the last line if that holds more. With the
// line ok above an empty prompt, the text done gives two lines in newline mode, done alone with
// overwritelastline, and okdone with append. An empty prompt is gone afterwards, so inputActive_
// is cleared and the caller opens a new one.
void ScriptEditor::PutConsoleText(std::wstring text) {
  text += lineEnd_;
  const intptr_t last = editor_.GetLineCount() - 1;
  const intptr_t lastEnd = editor_.GetLineEndPosition(last);
  intptr_t insert = lastEnd;
  if (TrimBlanks(editor_.GetLine(last)) == TrimBlanks(prompt_)) insert = editor_.PositionFromLine(last);
  intptr_t start = insert;
  if (EqualsWord(writingMode_, L"overwritelastline") && last > 0) {
    start = editor_.PositionFromLine(last - 1);
  } else if (EqualsWord(writingMode_, L"append") && last > 0 &&
             editor_.GetStyleAt(editor_.GetLineEndPosition(last - 1)) == outputStyle_) {
    // Output is styled together with its line end, so the style there shows that the line before
    // is output and may be extended.
    start = editor_.GetLineEndPosition(last - 1);
  }
  ReplaceRange(text, start, lastEnd);
  editor_.StartStyling(start, kStyleMask);
  StyleRun(static_cast<int>(text.size()), outputStyle_);
  inputActive_ = false;
}

// A table variable's text does not answer a command: an empty one is ignored, and the queue is not
// told. For other calls an empty text still counts as an answer and reopens the prompt.
void ScriptEditor::PutConsoleAnswer(std::wstring_view text, bool tableVariable) {
  if (tableVariable && text.empty()) return;
  if (!text.empty()) PutConsoleText(std::wstring(text));
  if (!inputActive_) StartPrompt();
  if (!tableVariable) queue_.Answered();
  // Runs last: a queued command is written into the prompt opened above.
  if (queue_.HasPending()) SubmitCommand(std::nullopt);
}

std::optional<std::wstring> ScriptEditor::TakeConsoleCommand(bool tableVariable) {
  std::optional<std::wstring> command = queue_.Take(tableVariable);
  // A command goes into the history when it is taken, not when it is entered.
  if (command) RecordHistory(*command);
  return command;
}

// Rewrites the whole last line as prompt, entry and pad, and puts the caret before the pad.
// Colours are left to the caller, which calls StyleInputLine.
void ScriptEditor::BrowseHistory(bool older) {
  const std::wstring entry = history_.Browse(GetInputLine(), older);
  const intptr_t last = editor_.GetLineCount() - 1;
  ReplaceRange(prompt_ + entry + inputPad_, editor_.PositionFromLine(last), editor_.GetLineEndPosition(last));
  inputPosition_ = editor_.GetLength() - Utf8Length(inputPad_);
  editor_.GotoPos(inputPosition_);
}

void ScriptEditor::PasteCommands() {
  std::wstring text;
  platform::ReadClipboardText(text, false);
  // Text with a line break goes to the queue and is submitted from there; a single line is only
  // inserted at the input position for further editing.
  if (text.find_first_of(L"\r\n") != std::wstring::npos) {
    queue_.Paste(text);
    SubmitCommand(std::nullopt);
    return;
  }
  if (!inputActive_) return;  // no input line to paste into
  editor_.SetReadOnly(false);
  editor_.GotoPos(inputPosition_);
  editor_.InsertText(inputPosition_, text);
  inputPosition_ += Utf8Length(text);
  editor_.GotoPos(inputPosition_);
  editor_.SetReadOnly(true);
  StyleInputLine();
}

// False means the key is used up or dropped, true that eventFilter goes on with it as a possible
// typed character.
bool ScriptEditor::OnConsoleKey(int key, bool ctrl, bool shift, bool alt) {
  // Without an open prompt the keys that edit the input line would edit an
  // earlier line: they wait for the next prompt.
  const bool editsInput = key == 8 || key == 13 || (key >= 35 && key <= 40) || key == 46;
  if (editsInput && !inputActive_) return false;
  const intptr_t padEnd = editor_.GetLength() - Utf8Length(inputPad_);
  auto moveInput = [this](intptr_t position) {
    inputPosition_ = position;
    editor_.GotoPos(position);
    StyleInputLine();
  };
  // Windows virtual key codes: 35 End, 36 Home, 37 to 40 Left, Up, Right, Down.
  switch (key) {
    case 8:  // Backspace
      editor_.SetReadOnly(false);
      editor_.GotoPos(inputPosition_);
      if (inputPosition_ > InputStart()) {
        editor_.DeleteBack();
        inputPosition_ = editor_.GetCurrentPos();
      }
      StyleInputLine();
      editor_.SetReadOnly(true);
      return false;
    case 9: return true;
    case 13: SubmitCommand(GetInputLine()); return false;
    case 35: moveInput(padEnd); return false;
    case 36: moveInput(InputStart()); return false;
    case 37:
      if (InputStart() <= editor_.PositionBefore(inputPosition_)) moveInput(editor_.PositionBefore(inputPosition_));
      return false;
    case 38: BrowseHistory(true); StyleInputLine(); return false;
    case 39:
      if (editor_.PositionAfter(inputPosition_) <= padEnd) moveInput(editor_.PositionAfter(inputPosition_));
      return false;
    case 40: BrowseHistory(false); StyleInputLine(); return false;
    case 46:  // Delete
      editor_.SetReadOnly(false);
      editor_.GotoPos(inputPosition_);
      // Something must lie between the caret and the pad: with a one-byte pad, length 205 and
      // position 204 leave 1 byte, and nothing is deleted.
      if (editor_.GetLength() - inputPosition_ > Utf8Length(inputPad_)) editor_.Clear();
      StyleInputLine();
      editor_.SetReadOnly(true);
      return false;
    case 'C':
    case 'V':
    case 'X':
      if (!ctrl) return true;
      if (key == 'C') editor_.Copy();
      else if (key == 'V') PasteCommands();
      else editor_.Cut();
      return false;
    // Ctrl alone with another key is swallowed; with Shift or Alt added it goes on to the control.
    default: return !(ctrl && !shift && !alt);
  }
}

// True stops an event, false lets it go on to its widget. Resize and focus events are only
// watched. Keys count only from the control itself, not from its viewport, which is filtered as
// well.
bool ScriptEditor::eventFilter(QObject* watched, QEvent* event) {
  if (!editor_.IsCreated()) return false;
  if (event->type() == QEvent::Resize && watched == editor_.Widget()->parentWidget()) {
    const QWidget* host = editor_.Widget()->parentWidget();
    editor_.MoveWindow(platform::Rect{0, 0, host->width(), host->height()});
    return false;
  }
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    StyleInputLine();
    return false;
  }
  if (event->type() != QEvent::KeyPress || watched != editor_.Widget()) return false;
  const auto* keyEvent = static_cast<const QKeyEvent*>(event);
  const Qt::KeyboardModifiers modifiers = keyEvent->modifiers();
  const bool ctrl = modifiers & Qt::ControlModifier;
  const bool shift = modifiers & Qt::ShiftModifier;
  const bool alt = modifiers & Qt::AltModifier;
  const int key = platform::VirtualKeyOf(keyEvent->key(), modifiers);
  if (ctrl && (key == 'B' || key == 'D')) {
    // Sent in every mode: Ctrl+B gives 0x10042, and Ctrl+Shift+B 0x30042.
    notify_(kNotifyKey, key + 0x10000 + (shift ? 0x20000 : 0));
    return true;
  }
  if (mode_ != L"cli") return false;
  if (!OnConsoleKey(key, ctrl, shift, alt)) return true;
  // The editor is read-only: typed characters go to the input position.
  const QString text = keyEvent->text();
  if (ctrl || text.isEmpty() || !text.at(0).isPrint()) return false;
  for (wchar_t c : text.toStdWString()) OnCharAdded(c);
  return true;
}

}  // namespace dialogs
