/*
 * Carries out LOAD and UNLOAD, with the mode choosing between sound files and sources. LoadCommand
 * passes sound files on to LoadSoundfileCommand and the other kinds to LoadSources, which gathers
 * the constants from the options before it loads anything. UnloadCommand works through the names
 * under the environment's lock, then refreshes the shell's current sound file, and only then
 * settles which failure to report.
 */
#include "library/commands/source_commands.h"

#include "library/commands/builtin_command_table.h"
#include "library/commands/sound_file_commands.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_env_hooks.h"
#include "shell/language/preprocessor.h"

namespace {

// UnloadCommand also uses the mode as an index into kUnloadCodes, so this value must stay the
// position of the sound file entry there.
constexpr int32_t kSoundfileKind = 2;

// The code that names argument i (counted from 1): 65 for the second up to
// 93 for the thirtieth, 4 beyond.
int32_t ArgumentCode(int32_t i) {
  int32_t nCode = rc::kSecondArgumentInvalid + (i - 2);
  return nCode <= rc::kThirtiethArgumentInvalid ? nCode : rc::kInvalidArgument;
}

// The codes of a failed unload by kind, the soft twin one higher.
constexpr int32_t kUnloadCodes[] = {rc::kCannotUnloadMacro, rc::kCannotUnloadSpu, rc::kCannotUnloadSoundfile,
                                     rc::kCannotUnloadSource};

int32_t LoadSources(CShell& shell, CShellEnv& env, std::span<CommandWord> args, std::span<const OptionEntry> options) {
  bool bLog = !HasOption(options, L"Nn");
  if (HasOption(options, L"Mm")) {
    if (args.size() < 3) return rc::kTooFewArguments;
    return env.AddSourceToLibrary(args[1].m_strText, args[2].m_strText, bLog) ? 0 : rc::kLoadFailedNoReason;
  }
  CShellEnvHooks& hooks = env.GetHooks();
  // The list is this function's to free until DeleteConstantsList below, so no path between the
  // two may return early. A null list is tolerated: the names are then still checked but not
  // added.
  void* pConstants = hooks.NewConstantsList();
  int32_t nCode = 0;
  for (const OptionEntry& option : options) {
    if (option.m_cLetter != L'D' && option.m_cLetter != L'd') continue;
    if (!IsValidSymbolName(option.m_strValue)) {
      nCode = rc::kBadPreprocessorConstant;
    } else if (pConstants && !static_cast<NamedList*>(pConstants)->Add(option.m_strValue.c_str(), nullptr, 0)) {
      // A bad name found earlier keeps its code, while a bad name found later replaces this one.
      if (nCode == 0) nCode = rc::kOutOfMemory;
    }
  }
  bool bTables = HasOption(options, L"Tt");
  // Starts past the kind word and stops at the first failure; sources loaded before it are not
  // unloaded here. A bad constant keeps the loop from running at all.
  for (size_t i = 1; nCode == 0 && i < args.size(); ++i) {
    if (bTables) {
      CItem* pTable = shell.FindItem(args[i].m_strText, CShell::kTable);
      if (!pTable) {
        // The index counts from 0 and ArgumentCode from 1: a missing table in args[1] is argument
        // 2 and gives 65.
        nCode = ArgumentCode(static_cast<int32_t>(i) + 1);
      } else if (!env.LoadSourceTable(pTable, pConstants, bLog)) {
        nCode = rc::kLoadFailedNoReason;
      }
    } else if (!env.LoadSourceFile(args[i].m_strText, pConstants, bLog)) {
      nCode = rc::kLoadFailedNoReason;
    }
  }
  hooks.DeleteConstantsList(pConstants);
  return nCode;
}

}  // namespace

int32_t LoadCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                    int32_t mode, std::wstring&) {
  CShellEnv* pEnv = shell.GetEnvironment();
  if (!pEnv) return rc::kLoadFailedNoReason;
  if (mode == kSoundfileKind) return LoadSoundfileCommand(shell, argc, argv, options);
  int32_t nCode = LoadSources(shell, *pEnv, argv.first(static_cast<size_t>(argc)), options);
  return nCode != 0 && HasOption(options, L"Ss") ? rc::kLoadFailed : nCode;
}

int32_t UnloadCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                      int32_t mode, std::wstring&) {
  CShellEnv* pEnv = shell.GetEnvironment();
  if (!pEnv) return kUnloadCodes[mode];
  bool bLog = !HasOption(options, L"Nn");
  int nRetry = HasOption(options, L"Ff") ? 1 : 0;
  const bool bSoft = HasOption(options, L"Ss");
  int nFailed = 0;
  // The first sound file whose last writes failed at its close, and why.
  int nWriteCode = 0;
  std::wstring strUnwritten;
  // The first sound file that stays loaded, and why.
  std::wstring strKept;
  {
    platform::CriticalSectionLock lock(pEnv->GetLock());
    for (int32_t i = 1; i < argc; ++i) {
      const std::wstring& name = argv[static_cast<size_t>(i)].m_strText;
      int nCode = 0;
      // A sound file can be unloaded and still set nCode, so success and code are tracked apart.
      bool bDone = mode == kSoundfileKind ? pEnv->UnloadSoundfile(name, &nCode) != 0
                                          : pEnv->UnloadSource(&name, bLog, nRetry);
      if (!bDone) ++nFailed;
      if (!bDone && mode == kSoundfileKind && strKept.empty())
        strKept = L"'" + name +
                  (pEnv->FindSoundfile(name) ? L"' is in use: a WAVE item, a recording or a playback holds it"
                                             : L"' is not loaded");
      if (nCode != 0 && nWriteCode == 0) {
        nWriteCode = nCode;
        strUnwritten = name;
      }
    }
  }
  int nIgnored = 0;
  // Runs even when some names failed, since the current sound file may be among those now gone.
  shell.RefreshCurrentSoundfile(&nIgnored);
  if (nWriteCode != 0) {
    const int32_t nCode = bSoft ? ToSoftRC(nWriteCode, kUnloadCodes[mode] + 1) : nWriteCode;
    // The text comes from the hard code, so with S the message still gives the underlying reason.
    shell.SetReturnDetail(nCode, std::wstring(GetRCMessage(nWriteCode)) + L": '" + strUnwritten + L"'");
    return nCode;
  }
  if (nFailed == 0) return 0;
  const int32_t nCode = kUnloadCodes[mode] + (bSoft ? 1 : 0);
  if (!strKept.empty()) shell.SetReturnReason(nCode, strKept);
  return nCode;
}
