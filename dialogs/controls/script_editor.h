#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/controls/code_scanner.h"
#include "dialogs/controls/console_history.h"
#include "dialogs/controls/console_queue.h"
#include "dialogs/controls/edit_settings.h"
#include "platform/ui/scintilla_ctrl.h"
#include "shell/items/argument_parsers.h"

class QWidget;

namespace dialogs {

// The text editor inside an EDIT control: its modes ("edit", "log", "cli",
// "code"), writing modes, line limit, source colouring, breakpoints and
// current-line arrow, the settings that change them, and the console.
// Reports to its control through `notify` (code, argument), as the control
// reports to its dialog. GUI thread only.
class ScriptEditor : public QObject {
 public:
  static constexpr int kNotifyChanged = 0x1005;
  static constexpr int kNotifyAction = 0x1006;
  static constexpr int kNotifyKey = 0x100D;

  using Notify = std::function<void(int code, int argument)>;

  explicit ScriptEditor(Notify notify);
  ~ScriptEditor() override;

  // Makes the editor over `host` with its margins, markers and styles;
  // false when the editor cannot be made.
  bool Create(QWidget* host);
  platform::CScintillaCtrl& Editor() { return editor_; }
  const platform::CScintillaCtrl& Editor() const { return editor_; }

  // One setting of the settings table.
  void Apply(const PendingEditSetting& setting);
  const std::wstring& Mode() const { return mode_; }

  // Writes text by the writing mode ("overwrite", "append", "newLine",
  // "overwriteLastLine").
  void OutputText(std::wstring_view text);
  // The whole text, whatever the writing mode (a console opens a new prompt
  // below it).
  void ShowText(std::wstring_view text);
  void SetOutputLineLimit(int limit);
  void MarkCurrentLine(int line);
  int CurrentLine() const { return currentLine_; }
  void ShowLine(int line);
  bool BreakpointsShown() const { return editor_.GetMarginWidthN(1) != 0; }
  // Breakpoints on the lines marked true, none on the others.
  void SetBreakpoints(const std::vector<bool>& lines);
  bool HasBreakpoint(intptr_t line) const;
  // The look of an enabled or disabled control: disabled text is grey in
  // every mode, enabled text looks as its mode styles it.
  void ShowEnabled(bool enabled);
  // The face and size (points) of every style the control uses.
  void SetFont(std::wstring_view face, int points);

  // Console: an answer from the macro and the command the macro takes.
  void PutConsoleAnswer(std::wstring_view text, bool tableVariable);
  std::optional<std::wstring> TakeConsoleCommand(bool tableVariable);
  // Called with each command recorded in the history (the control adds it
  // to its settings table).
  std::function<void(const std::wstring&)> onRecorded;

  // A key pressed in the console (virtual-key code): false consumes it.
  bool OnConsoleKey(int key, bool ctrl, bool shift, bool alt);
  // Ctrl+V or the menu's paste in the console.
  void PasteCommands();
  std::wstring GetInputLine() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetMode(std::wstring mode);
  void SetCaret(bool on);
  void StyleRun(int count, int style);
  void OnStyleNeeded(int position);
  void OnMarginClick(int position);
  void OnCharAdded(int character);
  // The caret goes to the end now; the view follows within a frame.
  void CaretToEnd();
  // Deletes first lines so that the text, with `newLines` more, stays
  // within the limit.
  void TrimToLimit(intptr_t newLines = 0);
  void ReplaceWhole(std::wstring_view text);
  void ReplaceRange(std::wstring_view text, intptr_t start, intptr_t end);
  intptr_t InputStart() const;
  void StartPrompt();
  void StyleInputLine();
  void RestyleEnabledText();
  void SubmitCommand(const std::optional<std::wstring>& command);
  void PutConsoleText(std::wstring text);
  void BrowseHistory(bool older);
  void RecordHistory(const std::wstring& command);
  void ClearAndStyle(std::wstring_view text, int style);

  Notify notify_;
  platform::CScintillaCtrl editor_;
  std::wstring mode_ = L"edit";
  std::wstring writingMode_ = L"overwrite";
  std::wstring lineEnd_ = L"\r\n";
  int lineLimit_ = 0;
  int currentLine_ = -1;
  bool scrollPending_ = false;
  QTimer scrollTimer_;
  int outputStyle_ = 1;
  // Console.
  std::wstring prompt_ = L"> ";
  std::wstring inputPad_ = L"  ";
  ConsoleHistory history_;
  ConsoleQueue queue_;
  intptr_t inputPosition_ = 0;
  bool inputActive_ = false;
};

}  // namespace dialogs
