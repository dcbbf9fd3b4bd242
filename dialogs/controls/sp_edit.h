#pragma once

#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "dialogs/controls/script_editor.h"
#include "dialogs/controls/sp_ctrl.h"
#include "items/table/table_row_feeder.h"

class CShellTable;
class QFont;
class QKeyEvent;
class QLineEdit;
class QMenu;

namespace dialogs {

// The EDIT control of a script dialog: a host window covered by a text
// editor that edits, logs, shows source or runs a console, as the tagged
// rows of its settings table (the second name) say. Its variable is a
// shell variable (one text) or a TABLE item (a line per row, breakpoints as
// row tags). With the password option the host holds a masked single-line
// field instead, which only edits: it takes no settings.
class CSPEdit : public QWidget, public CSPCtrl {
 public:
  // Edit flags: the value is an integer or a number; every key release is
  // a change; the classes of keys reported when released.
  enum : uint32_t {
    kFlagInteger = 1,
    kFlagNumber = 2,
    kFlagEveryKey = 4,
    kKeyText = 8,
    kKeyFunction = 16,
    kKeyNavigation = 32,
    kKeyLock = 64,
    kKeyCombination = 128,
  };

  CSPEdit(IControlHost& host, int windowId, std::wstring variable, std::wstring secondName, uint32_t flags,
          bool bPassword, bool bMultiLine);
  ~CSPEdit() override;

  QWidget* GetWnd() override { return this; }
  // Return is the dialog's OK in a field of one line, a new line or a
  // command in the others.
  bool TakesReturn() const override { return true; }
  // Ctrl+Return, taken by the dialog: its release is still the command.
  void OnKeyTaken(int virtualKey, Qt::KeyboardModifiers modifiers) override;
  // Return in an editing field of one line, Ctrl+Return in one of several.
  bool CommandsOnReturn(Qt::KeyboardModifiers modifiers) const override;
  // Settings first, then the variable (or table) into the editor. 0, or
  // kItemLocked when a table stays locked by another shell.
  int Put() override;
  int Get() override;

  // Makes the editor (or the password field) over the host, once the
  // dialog made its windows, and applies the settings it can reach now.
  // False when no editor can be made: the transfers then do nothing and the
  // first one says why in the log.
  bool CreateEditor();
  // The control's own text (a dialog's state request): the editor or the
  // password field shows it, and the next Get stores it. Text set before
  // the editor exists is shown once it is made.
  void SetText(const std::wstring& text);
  // The face and size of the editor's text.
  void SetEditorFont(const QFont& font);
  // The editor request's function 1: the most lines the output keeps.
  void SetOutputLineLimit(int limit) { m_editor.SetOutputLineLimit(limit); }

  uint32_t Flags() const { return m_nFlags; }
  const std::wstring& SecondName() const { return m_strSecondName; }
  // The editor, whose window exists once CreateEditor succeeded (never for
  // a password field).
  ScriptEditor& Editor() { return m_editor; }
  QLineEdit* PasswordField() const { return m_pPassword; }

 protected:
  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
  void changeEvent(QEvent* pEvent) override;
  void resizeEvent(QResizeEvent* pEvent) override;
  // Makes the editor's window; tests replace it to see a control without one.
  virtual bool MakeEditor() { return m_editor.Create(this); }

 private:
  int Transfer(bool put);
  bool InEditMode() const { return m_editor.Mode() == L"edit"; }
  // The settings the new editor can reach now.
  void TakePendingSettings();
  void ApplySettings(CShellTable& settings);
  void AddStackRow(const std::wstring& command);
  void LoadFromTable(CShellTable& table);
  void LoadFromVariable();
  void StoreIntoTable(CShellTable& table);
  void StoreIntoVariable();
  // A number or integer field keeps its variable where its text does not
  // read: the log says which field and what text.
  void LogUnread(const std::wstring& text, const wchar_t* kind);
  // One line in the log about this control.
  void LogLost(const std::wstring& what);
  // What a table the control filled did not keep, when anything.
  void LogRowsLost(const CShellTable& table, const CTableRowFeeder<CShellTable>& rows);
  std::wstring EditorText() const;
  // Key presses: true consumes the key.
  bool OnKeyDown(const QKeyEvent& key);
  // Remembers a key pressed with Ctrl, Shift or Alt.
  void NoteCombination(int virtualKey, Qt::KeyboardModifiers modifiers);
  void OnKeyUp(const QKeyEvent& key);
  void OnFocusLost(Qt::FocusReason reason);
  void ShowContextMenu(QPoint globalPos);
  void ForgetInnerWidgets();

  std::wstring m_strSecondName;
  uint32_t m_nFlags;
  bool m_bPassword;
  bool m_bMultiLine;
  ScriptEditor m_editor;
  QLineEdit* m_pPassword = nullptr;  // a child of the host
  bool m_bReady = false;              // the editor or the password field exists
  bool m_bMissingLogged = false;
  bool m_bModified = false;  // the user changed the text since the last transfer
  // The key last pressed with Ctrl, Shift or Alt, and those: released after
  // them (or after the dialog took its press), it still reports as the
  // combination it was typed as.
  int m_nCombinationKey = 0;
  Qt::KeyboardModifiers m_combinationModifiers;
  CShellTable* m_pSettings = nullptr;  // during a transfer
  QPointer<QMenu> m_pMenu;
};

}  // namespace dialogs
