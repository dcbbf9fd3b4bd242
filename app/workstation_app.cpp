#include "app/workstation_app.h"

#include "app/end_signals.h"
#include "app/guarded_application.h"
#include "app/gui_desktop_access.h"
#include "app/gui_print_dialog.h"
#include "app/interpreter_setup.h"
#include "app/master_dialog.h"
#include "atoms/atom_groups.h"
#include "display/display_thread.h"
#include "platform/messages/message_box.h"
#include "platform/ui/editor_component.h"
#include "platform/ui/fonts.h"
#include "platform/ui/gui_platform.h"
#include "shell/core/font_family_names.h"
#include "spu/atom_registry.h"

bool CWorkstationApp::InitInstance() {
  platform::InitWindowMessages();
  platform::InstallMessageBoxPresenter();
  // The editor component is checked where windows can be seen: a headless
  // run does without the cost of making an editor.
  if (!platform::IsHeadless() && !platform::RegisterEditorComponent()) {
    platform::ShowMessageBox(L"Scintilla failed to initiailze", L"Zeq", platform::MB_OK);
    return false;
  }
  SetFontFamilySource(platform::EnumerateFontFamilies);
  RegisterAllAtoms();
  InstallInterpreter();
  InstallGuiPrintDialog();
  {
    MasterDialog dialog(m_strCommandLine);
    CEndSignals endSignals([&dialog](int signal) { dialog.EndBySignal(signal); });
    CGuiDesktopAccess desktop(dialog);
    SetDesktopAccess(&desktop);
    // Headless, the boxes the program shows land in the window's log as
    // well; their text is on standard error already.
    platform::SetMessageBoxLogSink([hWnd = dialog.GetHandle()](const std::wstring& line) {
      master_window::Post(hWnd, master_window::SLogLine{line, false});
    });
    CGuardedApplication::SetDropSink([hWnd = dialog.GetHandle()](std::wstring line) {
      master_window::Post(hWnd, master_window::SLogLine{std::move(line)});
    });
    dialog.DoModal();
    CSPDisplayThread::CloseAll();
    m_nExitStatus = dialog.GetExitStatus();
    SetDesktopAccess(nullptr);
    platform::SetMessageBoxLogSink(nullptr);
    CGuardedApplication::SetDropSink(nullptr);
  }
  DeleteAtomPrototypes();
  return false;
}

int CWorkstationApp::ExitInstance() { return m_nExitStatus; }
