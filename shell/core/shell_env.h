#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/messages/window_messages.h"
#include "platform/sync/critical_section.h"
#include "shell/core/named_list.h"
#include "shell/core/shell_log.h"
#include "shell/core/sorted_named_list.h"
#include "shell/core/variable_table.h"
#include "shell/language/command_options.h"
#include "shell/language/source_registry.h"

class CItem;
class CShell;
class CShellEnvHooks;
class CShellServices;

// The one environment of the process: the shell registry, the global
// variables, the loaded sources, the sound files and devices, and the log.
// One critical section guards all of it.
class CShellEnv {
 public:
  // List numbers of GetList.
  enum : int { kMacroList = 1, kSpuList = 2, kSoundfileList = 3 };

  explicit CShellEnv(platform::WindowHandle hMasterWindow, CShellServices* pServices = nullptr,
                     CShellEnvHooks* pHooks = nullptr);
  // Ends what End has not ended yet.
  ~CShellEnv();
  // What was not written whole when it closed: a sound file whose last
  // writes failed (its path), an item that could not finish (its name);
  // and what went wrong.
  struct SUnwritten {
    std::wstring m_strWhat;
    std::wstring m_strProblem;
  };
  // The end of the program: stops every shell and waits for it, deletes
  // the devices (which stop) and the sources, and closes the sound files
  // that agree to, their headers written. What was not written whole, the
  // items that shells noted first.
  std::vector<SUnwritten> End();
  // An item that could not finish at its shell's end (any thread).
  void NoteUnwritten(SUnwritten unwritten);
  CShellEnv(const CShellEnv&) = delete;
  CShellEnv& operator=(const CShellEnv&) = delete;

  platform::CriticalSection& GetLock() { return m_lock; }
  // The frames, executor and items that shells use; the loader and audio
  // hooks (both given at construction).
  CShellServices* GetServices() const { return m_pServices; }
  CShellEnvHooks& GetHooks() const { return *m_pHooks; }

  // A new shell, or none. Without a first frame it runs at once; with one
  // (opaque until frames exist) the caller resumes it when ready. None
  // once StopShells was called, or where no thread could be had (pWhy, when
  // given, then says why). The shell owns the first frame only once it is
  // given; with none (also when memory refused it) the caller still does.
  CShell* CreateShell(void* pFirstFrame, CShell* pParent, std::wstring* pWhy = nullptr);
  // Tells every shell to end (CShell::Stop) without waiting for them; each
  // posts its close to the master window when it has ended. wakeWaits ends
  // the waits that have no limit of their own (another program's lock, a
  // program a shell waits for, a box): it runs once every shell is told,
  // so that a shell whose wait it ends runs no further statement, and
  // before the lock is taken, which a shell may hold through such a wait.
  void StopShells(const std::function<void()>& wakeWaits = {});
  // True once StopShells has begun (any thread, without the lock): a shell
  // looks before each statement.
  bool AreShellsStopped() const { return m_bShellsStopped; }
  // With a shell: true when it had ended and was removed and deleted. With
  // none: deletes every ended shell; true when none is left.
  bool DeleteShell(CShell* pShell);
  // The shell registered under the name, the first for an empty name.
  CShell* FindShell(std::wstring_view name);
  // The shell after the given one (the first for none); none at the end.
  CShell* GetNextShell(CShell* pShell);
  std::wstring GetShellName(const CShell* pShell);
  int32_t GetShellCount();

  void SetGlobalVariable(std::wstring_view name, std::wstring_view value);
  // True when the variable is set.
  bool GetGlobalVariable(std::wstring_view name, std::wstring* pValue = nullptr);
  VariableTable& GetGlobalVariables() { return m_globals; }

  platform::WindowHandle SetMasterWindow(platform::WindowHandle hWindow);
  platform::WindowHandle GetMasterWindow() const { return m_hMasterWindow; }
  // Callers hold the lock while composing a line.
  CShellLog& GetLog() { return m_log; }
  // A log line memory could not hold, or what escaped a statement for
  // want of memory (any thread): a run that would end 0 ends 1, and its end
  // says how many.
  void NoteLostLogLine() { m_nLogLinesLost.fetch_add(1, std::memory_order_relaxed); }
  bool HasLostLogLines() const { return LostLogLines() > 0; }
  int64_t LostLogLines() const { return m_nLogLinesLost.load(std::memory_order_relaxed); }
  void ForgetLostLogLines() { m_nLogLinesLost.store(0, std::memory_order_relaxed); }
  bool GetReportErrors() const { return m_bReportErrors; }
  void SetReportErrors(bool bOn) { m_bReportErrors = bOn; }

  // List 1 (macro sources), 2 (SPU sources) or 3 (sound files) and its
  // title; none and "<< list %d not defined >>" for another number. Callers
  // that walk a list hold the lock.
  NamedList* GetList(int nList, std::wstring* pTitle = nullptr);
  // The loaded sources; the loader hooks load into and unload from it.
  CSourceRegistry& GetSources() { return m_sources; }
  SortedNamedList& GetMacroSources() { return m_sources.GetMacros(); }
  SortedNamedList& GetSpuSources() { return m_sources.GetSpus(); }
  // Look-ups without the lock: they run while no source is (un)loaded.
  CMacroCode* FindMacro(std::wstring_view name) const { return m_sources.FindMacro(name); }
  std::wstring GetMacroName(const CSourceCode* pSection) const { return m_sources.GetMacroName(pSection); }
  CSourceCode* FindSpu(std::wstring_view name) const { return m_sources.FindSpu(name); }
  std::wstring GetSpuName(const CSourceCode* pSection) const { return m_sources.GetSpuName(pSection); }
  // The first MACRO section of the loaded source of that name, or none.
  CMacroCode* FindFirstMacroOfSource(std::wstring_view name);

  // The source loader; non-zero on success. It reads files without the
  // lock, which it takes only to change the registry.
  int LoadSourceFile(const std::wstring& path, void* pConstants, bool bLog);
  bool LoadSourceFile(const std::wstring& path, bool bLog) { return LoadSourceFile(path, nullptr, bLog) != 0; }
  int LoadSourceTable(CItem* pTable, void* pConstants, bool bLog);
  // The retry flag passes on as set only when it is exactly 1.
  int UnloadSource(const std::wstring* pName, bool bLog, int nRetry);
  int AddSourceToLibrary(const std::wstring& source, const std::wstring& library, bool bLog);

  // LOAD SOUNDFILE: path [rate channels format offset-or-type]; options C
  // (create) and R (read only). 0 with the node, else a return code. What
  // is wrong with a file that is refused, or cut short, goes to the log and
  // to *pProblem; the word at fault, the path when the file is, to *pFault
  // (nothing when no one word is).
  // *pMade: the file /C created where none was, or nothing.
  int LoadSoundfile(std::span<const std::wstring> words, std::span<const OptionEntry> options, SNamedNode** ppNode,
                    std::wstring* pProblem = nullptr, std::wstring* pFault = nullptr, std::string* pMade = nullptr);
  // A file LOAD SOUNDFILE loaded whose statement then failed: unloaded
  // without a write, and the file it created (`made`) removed.
  void DiscardSoundfile(SNamedNode* pNode, const std::string& made);
  // The loaded file of that name, however the path names it (relative,
  // through links): the files are registered under their canonical path.
  SNamedNode* FindSoundfile(std::wstring_view name);
  // 1 when closed, removed and deleted; 0 when not loaded or still in use.
  // A file whose last writes the system refused at the close is unloaded
  // all the same, the failure's return code in *pCode (0 when none).
  int UnloadSoundfile(std::wstring_view name, int* pCode = nullptr);

  void InitAudioDevices(int nFlag);
  void* GetDeviceNameList(bool bInput);
  // A new device for the direction's selected device, or none. A new output
  // device replaces the previous one unless that one is still in use.
  void* AcquireAudioDevice(bool bInput);
  void ReleaseAudioDevice(void* pDevice);
  int32_t GetDeviceCount();

 private:
  SNamedNode* FindShellNode(const CShell* pShell);
  // Closes an open sound file no list holds, without a write, and removes
  // the file it created (`made`, when not empty).
  void CloseSoundfileMade(void* pOpen, const std::string& made);
  // One log line about a sound file, also handed to *pProblem.
  void LogSoundfileProblem(std::wstring text, std::wstring* pProblem);

  platform::CriticalSection m_lock;
  NamedList m_shells{true};
  CSourceRegistry m_sources;
  NamedList m_soundfiles{true};
  NamedList m_devices{false};
  std::vector<SUnwritten> m_unwritten;  // noted by shells as they ended
  bool m_bDevicesReady = false;
  void* m_pOutputNames = nullptr;
  void* m_pInputNames = nullptr;
  VariableTable m_globals;
  platform::WindowHandle m_hMasterWindow = 0;
  CShellLog m_log;
  bool m_bReportErrors = false;
  std::atomic<bool> m_bShellsStopped{false};
  std::atomic<int64_t> m_nLogLinesLost{0};
  CShellServices* m_pServices;
  CShellEnvHooks* m_pHooks;
};
