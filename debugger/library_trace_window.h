#pragma once

#include <cstdint>
#include <vector>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "debugger/shell_debugger.h"
#include "debugger/trace_command_target.h"
#include "debugger/trace_views.h"
#include "debugger/trace_window.h"

class CShell;
class CMacroCode;
class CShellTable;
class CDisplayItem;
class CSourceCode;
struct OptionEntry;
struct SourceFile;

// The trace window the macro library builds: the shell's INSTANCE item
// "iDebugObject" names its two dialogs (MENU items) and the TABLE items
// they show in its variables. The debugger fills those tables, sets the
// object's selection and switch variables and drives the dialogs with the
// same statements a macro would give their MENU items.
class CLibraryTraceWindow final : public ITraceWindow, private CTraceCommandTarget {
 public:
  explicit CLibraryTraceWindow(CShell& shell) : m_shell(shell) {}

  bool Attach(CShellDebugger& debugger) override;
  void Show(CShellDebugger& debugger) override;
  void Detach(CShellDebugger& debugger) override;
  CShellInstance* GetDebugObject() override { return m_pObject; }
  void ShowState(CShellDebugger& debugger, int32_t nState) override;
  void ShowPosition(CShellDebugger& debugger) override;
  void ShowOutput(const std::vector<std::wstring>& rows) override;
  std::optional<int32_t> ReadOutputLineLimit() override;
  void ShowOutputLineLimit(int32_t nLimit) override;
  bool HandleMessage(CShellDebugger& debugger, CItem& menu, const platform::ThreadMessage& msg) override;

 private:
  // CTraceCommandTarget: what the window's controls ask for.
  void ApplyOutputLineLimit() override;
  void Continue() override;
  void StepOver() override;
  void StepInto() override;
  void StepOut() override;
  void ExitMacro() override;
  void SelectView(int nView) override;
  void EditSelectedVariable() override;
  void ShowSelectedItem() override;
  void ShowSelectedSource() override;
  void ToggleSelectedWatch(uint32_t nBits) override;
  void ToggleSelectedBreakpoint() override;
  void DeleteBreakpoints(bool bAll) override;
  void GoToSelectedBreakpoint() override;
  void TakeBreakpointsFromTags() override;
  void UnloadSelectedSoundfile() override;
  void CallWithSelectedSoundfile(const wchar_t* pszMethod, const wchar_t* pszNoneSelected) override;
  void LoadSoundfile() override;
  void SelectStackRow() override;
  void ReadOption(int nControl) override;
  void ChooseSection() override;
  void ChooseLabel() override;

  // The debug object's variable, and setting it.
  std::wstring Member(const wchar_t* pszName) const;
  void SetMember(const wchar_t* pszName, const std::wstring& value) const;
  // The TABLE item the debug object's variable names, or none.
  CShellTable* Table(const wchar_t* pszVariable) const;
  // A statement for a dialog: its MENU item's name, then the words.
  int32_t Dialog(CItem* pMenu, std::initializer_list<std::wstring> words,
                 std::initializer_list<OptionEntry> options = {}) const;
  // Loads the control from its variable (and table).
  void Reload(CItem* pMenu, int nControl) const;
  // The cells of a list's selected row (its variable, an index into the
  // table's rows); none without a selected row.
  std::vector<std::wstring> SelectedRow(const wchar_t* pszSelection, const wchar_t* pszTable) const;
  // The selected breakpoint's file and line (index from 0); false without one.
  bool SelectedBreakpoint(std::wstring& file, int32_t& nLine) const;

  void FillView(bool bReset);
  void FillStack();
  // Shows the file at the line; its sections are listed anew when the file
  // or the given section changes.
  void ShowSource(SourceFile* pFile, int32_t nLine, const CSourceCode* pSection = nullptr);
  void SetEditorLine(const wchar_t* pszParameter, int32_t nLine);
  // The sections of the shown file, the given one (or the first) chosen,
  // and that section's labels.
  void FillSections(const CSourceCode* pSelected);
  // The macro or class of the chosen section (vSec); none for an SPU.
  const CMacroCode* ChosenMacro() const;
  void FillLabels();
  // The output in the main dialog, or (bFlt) in the floating one, shown
  // beside it.
  void ApplyLayout();
  // The normal rectangle of the display that holds the dialog: read into
  // the placement, or set from it (a placement never stored, of no size,
  // is not set). False without a display that answers.
  bool DisplayPlacement(CItem* pMenu, CShellDebugger::SPlacement& placement, bool bSet) const;
  // The display that shows the dialog of that MENU item; null when there is none.
  CDisplayItem* DisplayOf(CItem* pMenu) const;
  // Lists the shown file anew (its breakpoints changed), then the view.
  void ShowBreakpointsAgain();
  // A user error: to the debug object's DebuggerMessage, or in a box.
  void TellUser(const std::wstring& text);

  CShell& m_shell;
  CShellDebugger* m_pDebugger = nullptr;
  CShellInstance* m_pObject = nullptr;
  CItem* m_pMain = nullptr;
  CItem* m_pFloating = nullptr;
  SourceFile* m_pShownFile = nullptr;
  const CSourceCode* m_pShownSection = nullptr;
  int32_t m_nState = 0;
};

// The trace window of a new debugger.
std::unique_ptr<ITraceWindow> MakeLibraryTraceWindow(CShell& shell);
