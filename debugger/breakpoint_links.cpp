/*
 * Joins the process's breakpoint list and the settings file to a debugger through plain functions
 * placed in its links. Settings travel in one SDebuggerSettings value, filled from the debugger
 * before a read or a write and copied back only after a read that succeeded. Breakpoints go beside
 * it, as both file calls get the global list itself. Whether a line has a breakpoint is read from
 * the source's own flag words, so a change to the list shows there only after a refresh.
 */
#include "debugger/breakpoint_links.h"

#include "debugger/breakpoint_list.h"
#include "debugger/debugger_settings_file.h"
#include "debugger/shell_debugger.h"
#include "platform/sync/critical_section.h"
#include "shell/core/key_compare.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/language/source_registry.h"

namespace {

SDisplayPlacement ToFile(const CShellDebugger::SPlacement& placement) {
  return {placement.m_nX, placement.m_nY, placement.m_nWidth, placement.m_nHeight};
}

CShellDebugger::SPlacement FromFile(const SDisplayPlacement& placement) {
  return {placement.m_nX, placement.m_nY, placement.m_nWidth, placement.m_nHeight};
}

SDebuggerSettings SettingsOf(CShellDebugger& debugger) {
  const CShellDebugger::SOptions& options = debugger.Options();
  SDebuggerSettings settings;
  settings.m_bErr = options.m_bErr;
  settings.m_bSoftErr = options.m_bSoftErr;
  settings.m_bEnd = options.m_bEnd;
  settings.m_bFlt = options.m_bFlt;
  settings.m_bRun = options.m_bRun;
  settings.m_nView = debugger.GetView();
  settings.m_main = ToFile(debugger.MainPlacement());
  settings.m_floating = ToFile(debugger.FloatingPlacement());
  return settings;
}

void ApplySettings(CShellDebugger& debugger, const SDebuggerSettings& settings) {
  // The five values are matched by position, not by name, so their order here has to follow
  // SOptions.
  debugger.Options() = {settings.m_bErr, settings.m_bSoftErr, settings.m_bEnd, settings.m_bFlt, settings.m_bRun};
  debugger.SetView(settings.m_nView);
  debugger.MainPlacement() = FromFile(settings.m_main);
  debugger.FloatingPlacement() = FromFile(settings.m_floating);
}

SSettingsFolders FoldersOf(CShellDebugger& debugger) {
  CShellEnv* pEnv = debugger.GetShell().GetEnvironment();
  return pEnv ? DefaultSettingsFolders(*pEnv) : SSettingsFolders{};
}

}  // namespace

// Leaves m_makeTraceWindow as the caller passed it, so that link can be set before or after.
void AddBreakpointLinks(SDebuggerLinks& links) {
  links.m_isBreakpointLine = &IsBreakpointLine;
  links.m_refreshBreakpoints = &RefreshBreakpoints;
  links.m_readSettings = &LoadDebuggerSettings;
  links.m_writeSettings = &SaveDebuggerSettings;
}

bool IsBreakpointLine(const SourceFile& file, int32_t nLine) {
  return breakpoint_flags::IsEnabled(file.m_lineFlags.Get(nLine));
}

void ApplyBreakpointsOnLoad(SourceFile& file) { g_BreakpointList.Refresh(file); }

void RefreshBreakpoints(CShellDebugger& debugger, const std::wstring* pFile) {
  CShellEnv* pEnv = debugger.GetShell().GetEnvironment();
  if (!pEnv) return;
  // Held over the whole walk. Each Refresh takes the list's lock inside it, so the order is
  // environment first, then list.
  platform::CriticalSectionLock lock(pEnv->GetLock());
  for (SourceFile* pSource : pEnv->GetSources().GetSourceFiles())
    if (!pFile || EqualExact(pSource->m_strName, *pFile)) g_BreakpointList.Refresh(*pSource);
}

void LoadDebuggerSettings(CShellDebugger& debugger) {
  // Starts from the debugger's present values, so a field the read does not set goes back
  // unchanged.
  SDebuggerSettings settings = SettingsOf(debugger);
  const bool bLoaded = ReadDebuggerSettings(FoldersOf(debugger), settings, g_BreakpointList);
  if (bLoaded) ApplySettings(debugger, settings);
  // Recorded either way: a failed read also clears the mark of an earlier good one.
  debugger.SetSettingsLoaded(bLoaded);
}

void SaveDebuggerSettings(CShellDebugger& debugger) {
  WriteDebuggerSettings(FoldersOf(debugger), SettingsOf(debugger), g_BreakpointList);
}
