/*
 * Creates the interpreter's long-lived services on first use and, in InstallInterpreter, registers
 * the commands and item kinds and connects tables, clipboard and debugger to them.
 */
#include "app/interpreter_setup.h"

#include "app/gui_table_clipboard.h"
#include "audio/devices/audio_device_hooks.h"
#include "audio/files/sound_file_hooks.h"
#include "debugger/breakpoint_links.h"
#include "debugger/debugger_factory.h"
#include "debugger/debugger_links.h"
#include "debugger/library_trace_window.h"
#include "dialogs/menu_item.h"
#include "display/display_item_kinds.h"
#include "library/commands/builtin_command_table.h"
#include "library/commands/item_kinds.h"
#include "library/commands/table_links.h"
#include "library/interpreter/interpreter_services.h"
#include "library/interpreter/source_loader_hooks.h"
#include "shell/core/shell.h"
#include "shell/language/source_registry.h"

CShellServices& GetInterpreterServices() {
  // Created by the first call and never deleted, so no destructor runs at exit while something may
  // still use the reference.
  static CInterpreterServices* pServices = new CInterpreterServices;
  return *pServices;
}

CShellEnvHooks& GetEnvironmentHooks() {
  // The sound file hooks wrap the source loader's and the device hooks wrap both, so one object
  // serves all three.
  static auto* pHooks = new CAudioDeviceHooks<CSoundFileHooks<CSourceLoaderHooks>>;
  return *pHooks;
}

void InstallInterpreter() {
  BuildCommandTable();
  ItemKinds();
  RegisterDisplayItemKinds();
  RegisterDialogItemKinds();
  LinkTablesToShells();
  // Static, because its address stays installed after this function returns.
  static CGuiTableClipboard clipboard;
  SetTableClipboard(&clipboard);
  SetMacroDebuggerFactory(&MakeShellDebugger);
  SDebuggerLinks debuggerLinks;
  AddBreakpointLinks(debuggerLinks);
  // The trace window is the macro library's.
  debuggerLinks.m_makeTraceWindow = &MakeLibraryTraceWindow;
  // Handed over only once the breakpoint links and the trace window are both filled in.
  SetDebuggerLinks(debuggerLinks);
  SetSourceLoadedHook(&ApplyBreakpointsOnLoad);
}
