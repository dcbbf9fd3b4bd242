/*
 * Each test drives a real ScriptEditor made over a 400 by 300 host widget: settings and text go in
 * through its public calls, keys go to the Scintilla widget, and the outcome is read back as text,
 * styles, marker masks or painted pixels. The callback given to the editor stores what it reports
 * in notes_, so a test can check both that something was reported and that nothing was.
 * ConsoleTest builds on the same fixture, switches to the "cli" type and opens the first prompt,
 * because input is accepted only while a prompt is open. From there a command follows a fixed
 * cycle: submit, take, answer, new prompt.
 */
#include "dialogs/controls/script_editor.h"

#include <gtest/gtest.h>

#include "platform/ui/clipboard.h"
#include "platform/ui/widget_picture_test_support.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <cwchar>
#include <utility>
#include <vector>

namespace {

using dialogs::EditSetting;
using dialogs::ScriptEditor;

class ScriptEditorTest : public ::testing::Test {
 protected:
  // A failed Create is fatal here, so no test body runs on an editor without a widget.
  void SetUp() override {
    host_.resize(400, 300);
    ASSERT_TRUE(editor_.Create(&host_));
  }
  void Set(EditSetting setting, std::wstring value) { editor_.Apply({setting, std::move(value)}); }
  platform::CScintillaCtrl& Sci() { return editor_.Editor(); }
  void Type(const char* keys) { QTest::keyClicks(Sci().Widget(), keys); }
  // A key without a Qt key code, as an input method delivers it.
  void TypeText(const QString& text) {
    // sendEvent delivers the event before it returns, so an event on the stack is enough and its
    // effect can be checked on the next line.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(Sci().Widget(), &press);
  }
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Sci().Widget(), key, modifiers);
  }
  std::wstring LastLine() { return Sci().GetLine(Sci().GetLineCount() - 1); }

  // Declaration order matters: members are destroyed in reverse, so editor_ goes first, while the
  // host widget and the vector its callback writes to still exist.
  QWidget host_;
  std::vector<std::pair<int, int>> notes_;
  ScriptEditor editor_{[this](int code, int argument) { notes_.emplace_back(code, argument); }};
};

TEST_F(ScriptEditorTest, LogKeepsTheLastLinesOfTheLimit) {
  Set(EditSetting::kType, L"log");
  for (int i = 1; i <= 1001; ++i) editor_.OutputText(L"line " + std::to_wstring(i));
  EXPECT_EQ(Sci().GetLineCount(), 1000);
  EXPECT_EQ(Sci().GetLine(0), L"line 2\r\n");
  EXPECT_EQ(Sci().GetLine(999), L"line 1001");
  EXPECT_TRUE(Sci().GetReadOnly());
  // A lower limit trims the text already there at once, without waiting for the next output.
  editor_.SetOutputLineLimit(3);
  EXPECT_EQ(Sci().GetLineCount(), 3);
  // An empty text empties the log instead of adding a blank line; the next test relies on this to
  // start each case afresh.
  editor_.OutputText(L"");
  EXPECT_EQ(Sci().GetLength(), 0);
}

// Texts of several lines (any line end) keep the last lines of the limit,
// and a full log keeps its scroll range while lines come and go.
TEST_F(ScriptEditorTest, LogLimitCountsEveryLineEndAndKeepsAFullLogsScrollRange) {
  struct Case {
    int limit;
    std::vector<std::wstring> texts;
    std::wstring expected;
  };
  // A lone \n or \r counts as a line end and is kept as written. In the third case the text alone
  // has three lines for a limit of two, so it loses its own first line "x". In the last, "a\r\n"
  // is already two lines, "a" and an empty one; "b" makes three, and dropping "a" leaves the empty
  // line and "b".
  const Case cases[] = {
      {3, {L"a", L"b", L"c", L"d\r\ne"}, L"c\r\nd\r\ne"},
      {3, {L"a", L"b\nc\rd"}, L"b\nc\rd"},
      {2, {L"a", L"x\r\ny\r\nz"}, L"y\r\nz"},
      {1, {L"a", L"b"}, L"b"},
      {2, {L"a\r\n", L"b"}, L"\r\nb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    Set(EditSetting::kType, L"log");
    editor_.OutputText(L"");
    editor_.SetOutputLineLimit(c.limit);
    for (const std::wstring& text : c.texts) editor_.OutputText(text);
    EXPECT_EQ(Sci().GetText(), c.expected);
  }
  editor_.SetOutputLineLimit(50);
  // Sixty lines against a limit of 50 make sure the log is full before the spy is attached. The
  // spy counts every emission, so a range that changed and went back would fail as well.
  for (int i = 0; i < 60; ++i) editor_.OutputText(L"line");
  QSignalSpy ranges(Sci().Widget()->verticalScrollBar(), &QScrollBar::rangeChanged);
  for (int i = 0; i < 10; ++i) editor_.OutputText(L"more");
  EXPECT_EQ(ranges.count(), 0);
  EXPECT_EQ(Sci().GetLineCount(), 50);
}

TEST_F(ScriptEditorTest, TheViewFollowsALog) {
  host_.show();
  Set(EditSetting::kType, L"log");
  for (int i = 0; i < 200; ++i) editor_.OutputText(L"line " + std::to_wstring(i));
  // The caret is at the end as soon as the text is written, so this needs no wait; only the view
  // lags behind.
  EXPECT_EQ(Sci().GetCurrentPos(), Sci().GetLength());
  // The scroll comes with the next frame; a loaded machine may take longer
  // than one to paint it.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return Sci().GetFirstVisibleLine() + Sci().LinesOnScreen() >= Sci().GetLineCount(); }, 5000));
  // Guards the check above, which would also pass without any scrolling if all lines fitted into
  // the view.
  EXPECT_GT(Sci().GetFirstVisibleLine(), 0);
}

TEST_F(ScriptEditorTest, WritingModesPlaceTheText) {
  struct Case {
    const wchar_t* mode;
    std::wstring expected;
  };
  // The last mode is spelt with a capital O on purpose of the check: mode names are matched
  // without regard to case.
  const Case cases[] = {
      {L"overwrite", L"new"},
      {L"append", L"one\r\ntwonew"},
      {L"newLine", L"one\r\ntwo\r\nnew"},
      {L"OverwriteLastLine", L"one\r\nnew"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode, c.mode + std::wcslen(c.mode)));
    // The editor is shared by the cases, so each one first goes back to "overwrite" to start from
    // exactly two lines.
    Set(EditSetting::kOutputMode, L"overwrite");
    editor_.OutputText(L"one\r\ntwo");
    Set(EditSetting::kOutputMode, c.mode);
    editor_.OutputText(L"new");
    EXPECT_EQ(Sci().GetText(), c.expected);
  }
}

TEST_F(ScriptEditorTest, CodeViewColoursLabelsCommentsAndMarksLines) {
  Set(EditSetting::kType, L"code");
  editor_.OutputText(L"[main]\r\nloop: next // again\r\n/* a\r\nb */ x\r\n");
  host_.grab();  // painting asks for the styles
  const intptr_t line1 = Sci().PositionFromLine(1);
  const std::pair<intptr_t, int> expected[] = {
      {0, 16},          {5, 16},          {line1, 17},     {line1 + 4, 17}, {line1 + 5, 5},
      {line1 + 10, 5},  {line1 + 11, 9},  {line1 + 20, 9}, {Sci().PositionFromLine(2), 18},
      {Sci().PositionFromLine(3) + 3, 18}, {Sci().PositionFromLine(3) + 5, 5},
  };
  for (const auto& [position, style] : expected) EXPECT_EQ(Sci().GetStyleAt(position), style) << position;
  EXPECT_GT(Sci().GetMarginWidthN(0), 0);
  EXPECT_TRUE(editor_.BreakpointsShown());
  editor_.MarkCurrentLine(2);
  // MarkerGet returns a bit mask: 4 is bit 2, the arrow. Moving the arrow must clear it from the
  // line it leaves.
  EXPECT_EQ(Sci().MarkerGet(2), 4u);
  editor_.MarkCurrentLine(3);
  EXPECT_EQ(Sci().MarkerGet(2), 0u);
  EXPECT_EQ(Sci().MarkerGet(3), 4u);
}

// What the breakpoint margin shows on a line: the colour at the middle of
// the line's cell and whether red (a breakpoint) shows anywhere in it.
struct MarginCell {
  QRgb middle;
  bool red;
};

MarginCell BreakpointCell(const platform::CWidgetPicture& picture, platform::CScintillaCtrl& sci, intptr_t line) {
  // Margins lie side by side from the left, so the width of margin 0 is where the breakpoint
  // margin begins.
  const int left = sci.GetMarginWidthN(0);
  const int width = sci.GetMarginWidthN(1);
  const int top = static_cast<int>(sci.Send(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, sci.PositionFromLine(line)));
  const int height = static_cast<int>(sci.Send(QsciScintillaBase::SCI_TEXTHEIGHT, static_cast<uintptr_t>(line)));
  const QRect rect(left, top, width, height);
  return {picture.At(left + width / 2, top + height / 2).rgb(), picture.Count(rect, [](QColor c) { return c.rgb() == qRgb(255, 0, 0); }) > 0};
}

// A macro stopped at a breakpoint: the yellow arrow lies over the red
// circle, which still shows around it; both survive the other's changes.
TEST_F(ScriptEditorTest, TheCurrentLineArrowIsDrawnOverItsBreakpoint) {
  Set(EditSetting::kType, L"code");
  editor_.OutputText(L"[main]\r\n#a := 1\r\n#b := 2\r\n");
  editor_.SetBreakpoints({false, true, true});
  editor_.MarkCurrentLine(1);
  editor_.SetBreakpoints({false, true, true});  // the source shown again
  EXPECT_EQ(Sci().MarkerGet(1), 6u);  // breakpoint (1) and arrow (2)
  EXPECT_EQ(Sci().MarkerGet(2), 2u);
  platform::CWidgetPicture picture(host_);
  const QRgb yellow = qRgb(255, 255, 0), red = qRgb(255, 0, 0);
  MarginCell stopped = BreakpointCell(picture, Sci(), 1);
  EXPECT_EQ(stopped.middle, yellow);
  EXPECT_TRUE(stopped.red);
  EXPECT_EQ(BreakpointCell(picture, Sci(), 2).middle, red);
  EXPECT_FALSE(BreakpointCell(picture, Sci(), 0).red);

  editor_.MarkCurrentLine(2);
  picture = platform::CWidgetPicture(host_);
  EXPECT_EQ(Sci().MarkerGet(1), 2u);
  EXPECT_EQ(BreakpointCell(picture, Sci(), 1).middle, red);
  stopped = BreakpointCell(picture, Sci(), 2);
  EXPECT_EQ(stopped.middle, yellow);
  EXPECT_TRUE(stopped.red);
}

TEST_F(ScriptEditorTest, CodeViewKeepsMultiByteTextAligned) {
  Set(EditSetting::kType, L"code");
  editor_.OutputText(L"go: ä // ü\r\nx\r\n");
  host_.grab();
  // Positions count UTF-8 bytes. The first umlaut takes bytes 4 and 5, so the comment starts at 7,
  // where counting characters would give 6. Bytes 5 and 11 are second halves of umlauts and must
  // have the style of the first half.
  const std::pair<intptr_t, int> expected[] = {{0, 17}, {2, 17}, {3, 5}, {5, 5}, {6, 5}, {7, 9}, {11, 9}, {15, 5}};
  for (const auto& [position, style] : expected) EXPECT_EQ(Sci().GetStyleAt(position), style) << position;
}

TEST_F(ScriptEditorTest, CtrlBIsReportedInEveryMode) {
  for (const wchar_t* mode : {L"edit", L"log", L"cli", L"code"}) {
    Set(EditSetting::kType, mode);
    notes_.clear();
    Press(Qt::Key_B, Qt::ControlModifier);
    Press(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(notes_.size(), 2u);
    // The argument holds the key code in the low 16 bits and the modifiers above: 66 is B, 0x10000
    // is Ctrl and 0x20000 is Shift, so both together give 0x30000.
    EXPECT_EQ(notes_[0], std::make_pair(ScriptEditor::kNotifyKey, 66 + 0x10000));
    EXPECT_EQ(notes_[1], std::make_pair(ScriptEditor::kNotifyKey, 66 + 0x30000));
  }
}

TEST_F(ScriptEditorTest, StackSettingsPreloadTheConsoleHistoryAndAppendJoinsAnswers) {
  Set(EditSetting::kType, L"cli");
  Set(EditSetting::kStack, L"older");
  Set(EditSetting::kStack, L"newer");
  editor_.PutConsoleAnswer(L"", false);
  Press(Qt::Key_Up);
  EXPECT_EQ(editor_.GetInputLine(), L"newer");
  Press(Qt::Key_Up);
  EXPECT_EQ(editor_.GetInputLine(), L"older");
  Press(Qt::Key_Down);
  Press(Qt::Key_Down);  // back to the empty line: answers replace the bare prompt
  EXPECT_EQ(editor_.GetInputLine(), L"");
  Set(EditSetting::kOutputMode, L"append");
  editor_.PutConsoleAnswer(L"first", false);
  editor_.PutConsoleAnswer(L"second", false);
  // In append mode the second answer joins the first without a line end, yet the prompt still gets
  // its own line. The prompt "> " and the two-space pad enclose an empty input, hence three
  // spaces.
  EXPECT_EQ(Sci().GetText(), L"firstsecond\r\n>   ");
}

class ConsoleTest : public ScriptEditorTest {
 protected:
  void SetUp() override {
    ScriptEditorTest::SetUp();
    Set(EditSetting::kType, L"cli");
    editor_.onRecorded = [this](const std::wstring& command) { stack_.push_back(command); };
    editor_.PutConsoleAnswer(L"", false);  // the first Put opens the prompt
  }
  std::vector<std::wstring> stack_;
};

TEST_F(ConsoleTest, CommandGoesToTheMacroAndTheAnswerOpensANewPrompt) {
  EXPECT_EQ(Sci().GetText(), L">   ");
  Type("play ");
  TypeText(QStringLiteral("ä"));
  EXPECT_EQ(editor_.GetInputLine(), L"play ä");
  Press(Qt::Key_Return);
  ASSERT_EQ(notes_.size(), 1u);
  EXPECT_EQ(notes_[0].first, ScriptEditor::kNotifyAction);
  EXPECT_EQ(editor_.TakeConsoleCommand(false), L"play ä");
  EXPECT_EQ(stack_, std::vector<std::wstring>{L"play ä"});
  Type("typed while busy");  // no prompt is open: nothing changes
  Press(Qt::Key_Backspace);
  ASSERT_TRUE(platform::WriteClipboardText(L"stop\r\n"));
  Press(Qt::Key_V, Qt::ControlModifier);  // busy: waits in the queue, nothing reported
  EXPECT_EQ(notes_.size(), 1u);
  // The submitted line keeps its pad and is closed by a line end; neither the keys nor the paste
  // have touched it.
  EXPECT_EQ(Sci().GetText(), L"> play ä  \r\n");
  editor_.PutConsoleAnswer(L"done", false);
  EXPECT_EQ(Sci().GetText(), L"> play ä  \r\ndone\r\n> stop  \r\n");
  EXPECT_EQ(notes_.size(), 2u);  // the waiting command is shown and reported
  EXPECT_EQ(editor_.TakeConsoleCommand(false), L"stop");
  // A command is handed out once; with nothing waiting, a second take returns no value.
  EXPECT_FALSE(editor_.TakeConsoleCommand(false));
}

TEST_F(ConsoleTest, InputIsEditedOnlyInsideTheLine) {
  Type("abc");
  Press(Qt::Key_Home);
  Press(Qt::Key_Left);  // never into the prompt
  Press(Qt::Key_Backspace);
  Type("x");
  Press(Qt::Key_End);
  Press(Qt::Key_Right);  // never onto the pad
  Press(Qt::Key_Delete);
  Type("y");
  Press(Qt::Key_Left);
  Press(Qt::Key_Left);
  Press(Qt::Key_Delete);
  // Typing x at the start gives "xabc", y at the end "xabcy". Two steps left put the caret before
  // "c", which Delete removes.
  EXPECT_EQ(editor_.GetInputLine(), L"xaby");
  EXPECT_TRUE(Sci().GetReadOnly());
}

TEST_F(ConsoleTest, ClearBlankAndHistory) {
  Press(Qt::Key_Return);  // a blank line: a new prompt, nothing reported
  EXPECT_TRUE(notes_.empty());
  EXPECT_EQ(Sci().GetLineCount(), 2);
  // The console handles this command itself: it wipes the text and reports nothing, but still
  // records the command in the history.
  Type("Clear");
  Press(Qt::Key_Return);
  EXPECT_TRUE(notes_.empty());
  EXPECT_EQ(Sci().GetText(), L">   ");
  for (const char* command : {"one", "one", "two"}) {
    Type(command);
    Press(Qt::Key_Return);
    editor_.TakeConsoleCommand(false);
    editor_.PutConsoleAnswer(L"ok", false);
  }
  // The repeated "one" is recorded once, and the blank line not at all.
  EXPECT_EQ(stack_, (std::vector<std::wstring>{L"Clear", L"one", L"two"}));
  Press(Qt::Key_Up);
  EXPECT_EQ(editor_.GetInputLine(), L"two");
  Press(Qt::Key_Up);
  EXPECT_EQ(editor_.GetInputLine(), L"one");
  Press(Qt::Key_Up);
  Press(Qt::Key_Up);
  Press(Qt::Key_Up);  // stays at the oldest
  EXPECT_EQ(editor_.GetInputLine(), L"Clear");
  Press(Qt::Key_Down);
  Type("!");
  Press(Qt::Key_Down);
  Press(Qt::Key_Up);
  EXPECT_EQ(editor_.GetInputLine(), L"one!");  // the edit stays
}

TEST_F(ConsoleTest, PastedLinesQueueAndTheFirstIsReported) {
  ASSERT_TRUE(platform::WriteClipboardText(L"a\r\nb\r\nc\r\n"));
  Press(Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(notes_.size(), 1u);
  for (const wchar_t* command : {L"a", L"b", L"c"}) {
    EXPECT_EQ(editor_.TakeConsoleCommand(false), command);
    editor_.PutConsoleAnswer(L"", false);
  }
  // The paste reports only "a"; the answers to "a" and "b" each bring up the next command, and the
  // answer to "c" finds the queue empty and opens a bare prompt.
  EXPECT_EQ(notes_.size(), 3u);
  EXPECT_EQ(Sci().GetText(), L"> a  \r\n> b  \r\n> c  \r\n>   ");
}

}  // namespace

