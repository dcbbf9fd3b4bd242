/*
 * Chooses the folder of the settings file and moves settings and breakpoints between that file and
 * memory. Reading and writing each work out their path anew, so a folder that has become writable
 * or read-only since counts at the next call. Both do their whole work inside WithEntries,
 * directly on the list's entries.
 */
#include "debugger/debugger_settings_file.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/files/replace_file.h"
#include "platform/files/system_path.h"
#include "platform/text/utf8.h"
#include "shell/core/shell_env.h"

namespace {

constexpr const char* kFileName = "/Zeq.DBg";

// Asks for the process's real user at this moment; a folder that does not exist counts as not
// writable.
bool IsWritableFolder(const std::string& folder) { return !folder.empty() && ::access(folder.c_str(), W_OK) == 0; }

}  // namespace

SSettingsFolders DefaultSettingsFolders(std::wstring_view root) {
  SSettingsFolders folders;
  folders.m_strRoot = platform::NativeFormOf(root);
  // A variable that is set but empty counts as unset. With neither variable m_strConfig stays
  // empty, and a read-only root then leaves nowhere to write.
  if (const char* pszXdg = std::getenv("XDG_CONFIG_HOME"); pszXdg && *pszXdg)
    folders.m_strConfig = std::string(pszXdg) + "/zeq";
  else if (const char* pszHome = std::getenv("HOME"); pszHome && *pszHome)
    folders.m_strConfig = std::string(pszHome) + "/.config/zeq";
  return folders;
}

SSettingsFolders DefaultSettingsFolders(CShellEnv& env) {
  std::wstring root;
  env.GetGlobalVariable(L"ROOT", &root);
  return DefaultSettingsFolders(root);
}

std::string SettingsReadPath(const SSettingsFolders& folders) {
  if (folders.m_strRoot.empty()) return {};
  if (!IsWritableFolder(folders.m_strRoot) && !folders.m_strConfig.empty()) {
    std::string own = folders.m_strConfig + kFileName;
    // With the error code a failed lookup answers false instead of throwing, and the file in the
    // root folder is read.
    std::error_code error;
    if (std::filesystem::exists(own, error)) return own;
  }
  return folders.m_strRoot + kFileName;
}

std::string SettingsWritePath(const SSettingsFolders& folders) {
  if (folders.m_strRoot.empty()) return {};
  if (IsWritableFolder(folders.m_strRoot)) return folders.m_strRoot + kFileName;
  return folders.m_strConfig.empty() ? std::string() : folders.m_strConfig + kFileName;
}

bool ReadDebuggerSettings(const SSettingsFolders& folders, SDebuggerSettings& settings, CBreakpointList& list) {
  bool bLoaded = false;
  list.WithEntries([&](std::vector<SBreakpoint>& entries) {
    const std::string path = SettingsReadPath(folders);
    if (path.empty()) return;
    std::ifstream in(path, std::ios::binary);
    if (in) bLoaded = ParseDebuggerSettings(in, settings, entries);
  });
  return bLoaded;
}

bool WriteDebuggerSettings(const SSettingsFolders& folders, const SDebuggerSettings& settings, CBreakpointList& list) {
  bool bWritten = false;
  list.WithEntries([&](std::vector<SBreakpoint>& entries) {
    const std::string path = SettingsWritePath(folders);
    if (path.empty()) return;
    // The root is not created here, but the configuration folder may be missing at the first
    // write. An error is not looked at, since the write that follows gives the result.
    if (!IsWritableFolder(folders.m_strRoot)) {
      std::error_code error;
      std::filesystem::create_directories(folders.m_strConfig, error);
    }
    bWritten = platform::ReplaceFileContent(path, FormatDebuggerSettings(settings, entries));
  });
  return bWritten;
}
