#pragma once

#include <string>
#include <string_view>

#include "debugger/breakpoint_list.h"
#include "debugger/debugger_settings.h"

class CShellEnv;

// Where the settings file "Zeq.DBg" lives: beside the executable (ROOT)
// while that folder is writable, else in the user's configuration folder,
// which is then read first. Without ROOT (a program that is not the
// workstation, such as a test) there is no file. Native (UTF-8) folder
// paths; either may be empty.
struct SSettingsFolders {
  std::string m_strRoot;
  std::string m_strConfig;
};

// ROOT's folder, and $XDG_CONFIG_HOME/zeq, else ~/.config/zeq.
SSettingsFolders DefaultSettingsFolders(std::wstring_view root);
// The same with the environment's global variable ROOT.
SSettingsFolders DefaultSettingsFolders(CShellEnv& env);

// The file to read and the file to write; empty when there is none.
std::string SettingsReadPath(const SSettingsFolders& folders);
std::string SettingsWritePath(const SSettingsFolders& folders);

// Reads the file when a debugger is switched on, under the breakpoint
// list's lock: true (the settings are loaded) when it was there with the
// right magic; the settings and the list then hold what it holds up to
// any damage. Otherwise both stay as they were.
bool ReadDebuggerSettings(const SSettingsFolders& folders, SDebuggerSettings& settings, CBreakpointList& list);

// Writes the file when a debugger is switched off, under the breakpoint
// list's lock, so the last debugger switched off wins. The old file is
// replaced whole or not at all; false when it could not be written.
bool WriteDebuggerSettings(const SSettingsFolders& folders, const SDebuggerSettings& settings, CBreakpointList& list);
