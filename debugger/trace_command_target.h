#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What the trace window's buttons, keys and lists ask of the debugger. The
// debugger implements it; RunTraceCommand and RunTraceUpdate turn a control
// number into the call, so that the numbering lives in one place.
class CTraceCommandTarget {
 public:
  virtual ~CTraceCommandTarget() = default;

  // Before every command: the output line limit from iLnLm.
  virtual void ApplyOutputLineLimit() = 0;

  // Running.
  virtual void Continue() = 0;
  virtual void StepOver() = 0;
  virtual void StepInto() = 0;
  virtual void StepOut() = 0;
  // The current frame exits (EXIT -1), then the macro continues.
  virtual void ExitMacro() = 0;

  // Views and their selected rows.
  virtual void SelectView(int nView) = 0;
  virtual void EditSelectedVariable() = 0;
  virtual void ShowSelectedItem() = 0;
  virtual void ShowSelectedSource() = 0;
  virtual void ToggleSelectedWatch(uint32_t nBits) = 0;

  // Breakpoints.
  virtual void ToggleSelectedBreakpoint() = 0;
  virtual void DeleteBreakpoints(bool bAll) = 0;
  virtual void GoToSelectedBreakpoint() = 0;
  virtual void TakeBreakpointsFromTags() = 0;

  // Sound files: the debug object's method with the selected file's name,
  // or the message when none is selected.
  virtual void UnloadSelectedSoundfile() = 0;
  virtual void CallWithSelectedSoundfile(const wchar_t* pszMethod, const wchar_t* pszNoneSelected) = 0;
  virtual void LoadSoundfile() = 0;

  // Lists and switches whose value changed.
  virtual void SelectStackRow() = 0;
  virtual void ReadOption(int nControl) = 0;
  virtual void ChooseSection() = 0;
  virtual void ChooseLabel() = 0;
};

// A button's or key's command; false (nothing done, not even the line
// limit) for a number that is no command.
bool RunTraceCommand(CTraceCommandTarget& target, int nCommand);
// A control's change while stopped; false for a control that reports none.
bool RunTraceUpdate(CTraceCommandTarget& target, int nControl);

// The debugger's user messages.
inline constexpr const wchar_t* kNoSoundfileToUnload = L"No soundfile selected for unloading.";
inline constexpr const wchar_t* kSoundfileInUse =
    L"The soundfile could not be unloaded due to its being actively used.";
inline constexpr const wchar_t* kBreakpointFileNotLoadable =
    L"The selected breakpoint resides in a file that cannot be loaded.";

// The name a listed variable has in its view's scope: local and member
// variables lose their first character ("#", "&"), global ones the "@".
std::wstring VariableNameInScope(int nView, std::wstring_view listed);
// The variable dialog's varCommand accepts the new value ("Okay", any case).
bool IsVariableEditAccepted(std::wstring_view command);
