/*
 * Keeps the list of shells and what they share: global variables, sources, sound files, device
 * names and the log window. A shell is built, named and listed by CreateShell, told to end by
 * StopShells, and deleted by DeleteShell once its thread has ended, or by End, which then releases
 * the shared resources. Work on sources, devices and sound files goes through the hooks, while the
 * lists and their order are handled here. End calls DeleteShell with the lock already held, so the
 * lock must be one that a thread can enter again.
 */
#include "shell/core/shell_env.h"

#include <vector>

#include <atomic>
#include <cwchar>
#include <memory>
#include <utility>

#include "shell/core/key_compare.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env_hooks.h"
#include "shell/core/shell_services.h"

namespace {

CShellServices g_envDefaultServices;
CShellEnvHooks g_defaultHooks;

// Registry names count up process-wide, so they stay eight hex digits and
// are never reused.
std::atomic<uint32_t> g_nNextShellNumber{1};

std::wstring NextShellName() {
  // Written by hand: swprintf takes memory of the C library's own for its
  // wide conversion, and where that is refused it leaves the name unwritten.
  const uint32_t number = g_nNextShellNumber++;
  // The first character stays 'X' and the digits fill in from the right: for number 0x1A, index 8
  // takes shift 0 and gives 'A', index 7 takes shift 4 and gives '1', and the name is "X0000001A".
  std::wstring name(9, L'X');
  for (int digit = 8; digit >= 1; --digit) name[digit] = L"0123456789ABCDEF"[(number >> (4 * (8 - digit))) & 0xF];
  return name;
}

}  // namespace

CShellEnv::CShellEnv(platform::WindowHandle hMasterWindow, CShellServices* pServices, CShellEnvHooks* pHooks)
    : m_pServices(pServices ? pServices : &g_envDefaultServices), m_pHooks(pHooks ? pHooks : &g_defaultHooks) {
  SetMasterWindow(hMasterWindow);
  // The log gets the counter's address, so the counter must stay in place as long as the log uses
  // it.
  m_log.SetLostLineCount(&m_nLogLinesLost);
  m_pHooks->PrepareSources(m_sources);
}

// The list End returns is dropped here; a caller that wants to report unwritten files must call
// End itself first.
CShellEnv::~CShellEnv() { End(); }

void CShellEnv::NoteUnwritten(SUnwritten unwritten) {
  platform::CriticalSectionLock lock(m_lock);
  m_unwritten.push_back(std::move(unwritten));
}

std::vector<CShellEnv::SUnwritten> CShellEnv::End() {
  // A shell still running would outlive what it reads: stop it and wait for
  // its end, outside the lock that its last statement may be waiting for.
  std::vector<CShell*> running;
  {
    platform::CriticalSectionLock lock(m_lock);
    // Shells that have ended go here, so the loop below collects just those still running. Once
    // off the list they can't be found or deleted through the environment by another thread.
    DeleteShell(nullptr);
    while (SNamedNode* pNode = m_shells.GetHead()) running.push_back(static_cast<CShell*>(m_shells.Remove(pNode)));
  }
  for (CShell* pShell : running) delete pShell;
  platform::CriticalSectionLock lock(m_lock);
  while (SNamedNode* pNode = m_devices.GetHead()) m_pHooks->DeleteDevice(m_devices.Remove(pNode));
  m_pHooks->DeleteDeviceNameList(m_pOutputNames);
  m_pHooks->DeleteDeviceNameList(m_pInputNames);
  // Cleared so that a second End, such as the destructor's, does not hand the hook lists already
  // deleted.
  m_pOutputNames = m_pInputNames = nullptr;
  m_pHooks->UnloadSource(*this, nullptr, false, false);
  // Taken only now, because the last statements of the shells deleted above may still have added
  // entries.
  std::vector<SUnwritten> unwritten = std::exchange(m_unwritten, {});
  for (SNamedNode* pNode = m_soundfiles.GetHead(); pNode;) {
    SNamedNode* pNext = pNode->m_pNext;
    int nCode = 0;
    // Read before closing, since the sound file may be deleted before the path is needed for the
    // report.
    const std::wstring path = m_pHooks->GetSoundfilePath(pNode->m_pValue);
    // A file that refuses to close stays in the list. A nonzero code is reported in either case,
    // so a file that closed with an error is not passed over.
    if (m_pHooks->CloseSoundfile(pNode->m_pValue, &nCode)) m_pHooks->DeleteSoundfile(m_soundfiles.Remove(pNode));
    if (nCode != 0) unwritten.push_back({path, GetRCMessage(nCode)});
    pNode = pNext;
  }
  return unwritten;
}

// Null when shells are stopped, the thread did not start or the name could not be listed; only a
// thread failure fills pWhy. On null the caller keeps pFirstFrame.
CShell* CShellEnv::CreateShell(void* pFirstFrame, CShell* pParent, std::wstring* pWhy) {
  platform::CriticalSectionLock lock(m_lock);
  if (m_bShellsStopped) return nullptr;
  auto pShell = std::make_unique<CShell>(this, m_pServices);
  if (!pShell->HasThread()) {
    if (pWhy) *pWhy = pShell->GetThreadFailure();
    return nullptr;
  }
  // All that memory may refuse comes before the shell is listed: a refusal
  // after it would leave the list naming a shell that is gone. The shell
  // takes the first frame last: refused before, the caller still owns it.
  const std::wstring name = NextShellName();
  pShell->SetName(name);
  // The new shell's own name comes first, then its parent's: "X00000002 X00000001". The parent
  // finds its newest child in "#SHELL".
  std::wstring names = name;
  if (pParent) names += L' ' + pParent->GetName();
  pShell->SetVariable(L"SHELL", names);
  if (pParent) pParent->SetVariable(L"#SHELL", name);
  if (!m_shells.Add(name.c_str(), pShell.get(), 0)) return nullptr;
  pShell->SetTopFrame(pFirstFrame);
  if (!pFirstFrame) pShell->Resume();
  return pShell.release();
}

void CShellEnv::StopShells(const std::function<void()>& wakeWaits) {
  // Set before the waits are woken and before the lock is taken. A CreateShell that saw the flag
  // clear holds the lock until its shell is listed, so the walk below reaches that shell too.
  m_bShellsStopped = true;
  if (wakeWaits) wakeWaits();
  platform::CriticalSectionLock lock(m_lock);
  for (SNamedNode* pNode = m_shells.GetHead(); pNode; pNode = pNode->m_pNext)
    static_cast<CShell*>(pNode->m_pValue)->Stop();
}

// Takes no lock; the callers hold it.
SNamedNode* CShellEnv::FindShellNode(const CShell* pShell) { return pShell ? m_shells.FindByValue(pShell) : nullptr; }

// With a shell, true means it was deleted. With null, all ended shells go and true means that none
// remain, even if nothing was deleted.
bool CShellEnv::DeleteShell(CShell* pShell) {
  platform::CriticalSectionLock lock(m_lock);
  if (pShell) {
    SNamedNode* pNode = FindShellNode(pShell);
    // The list is searched first, so a pointer it does not hold is never followed.
    if (!pNode || !pShell->IsEnded()) return false;
    m_shells.Remove(pNode);
    delete pShell;
    return true;
  }
  for (SNamedNode* pNode = m_shells.GetHead(); pNode;) {
    SNamedNode* pNext = pNode->m_pNext;
    auto* pEach = static_cast<CShell*>(pNode->m_pValue);
    if (pEach->IsEnded()) {
      m_shells.Remove(pNode);
      delete pEach;
    }
    pNode = pNext;
  }
  return m_shells.GetCount() == 0;
}

// An empty name gives the first shell listed. The lock ends with the call, so the pointer is good
// only until that shell is deleted.
CShell* CShellEnv::FindShell(std::wstring_view name) {
  platform::CriticalSectionLock lock(m_lock);
  if (name.empty()) return m_shells.GetHead() ? static_cast<CShell*>(m_shells.GetHead()->m_pValue) : nullptr;
  SNamedNode* pNode = m_shells.Find(name);
  return pNode ? static_cast<CShell*>(pNode->m_pValue) : nullptr;
}

// Null starts the walk; the last shell, or one no longer listed, ends it with null. Each step
// locks anew, so the list may change between steps.
CShell* CShellEnv::GetNextShell(CShell* pShell) {
  platform::CriticalSectionLock lock(m_lock);
  SNamedNode* pNode = pShell ? FindShellNode(pShell) : nullptr;
  if (pShell && !pNode) return nullptr;
  SNamedNode* pNext = pNode ? pNode->m_pNext : m_shells.GetHead();
  return pNext ? static_cast<CShell*>(pNext->m_pValue) : nullptr;
}

std::wstring CShellEnv::GetShellName(const CShell* pShell) {
  platform::CriticalSectionLock lock(m_lock);
  SNamedNode* pNode = FindShellNode(pShell);
  return pNode ? std::wstring(pNode->GetKey()) : std::wstring();
}

int32_t CShellEnv::GetShellCount() {
  platform::CriticalSectionLock lock(m_lock);
  return m_shells.GetCount();
}

void CShellEnv::SetGlobalVariable(std::wstring_view name, std::wstring_view value) {
  platform::CriticalSectionLock lock(m_lock);
  m_globals.Set(name, value);
}

// False for an unset or empty variable; pValue is overwritten even then.
bool CShellEnv::GetGlobalVariable(std::wstring_view name, std::wstring* pValue) {
  platform::CriticalSectionLock lock(m_lock);
  std::wstring value = m_globals.Get(name);
  if (pValue) *pValue = value;
  return !value.empty();
}

platform::WindowHandle CShellEnv::SetMasterWindow(platform::WindowHandle hWindow) {
  platform::CriticalSectionLock lock(m_lock);
  m_hMasterWindow = hWindow;
  m_log.SetWindow(hWindow);
  return hWindow;
}

NamedList* CShellEnv::GetList(int nList, std::wstring* pTitle) {
  const wchar_t* pszTitle = nullptr;
  NamedList* pList = nullptr;
  switch (nList) {
    case kMacroList:
      pszTitle = L"Shell Macros";
      pList = &m_sources.GetMacros();
      break;
    case kSpuList:
      pszTitle = L"Signal Processing Units";
      pList = &m_sources.GetSpus();
      break;
    case kSoundfileList:
      pszTitle = L"Soundfiles";
      pList = &m_soundfiles;
      break;
    default:
      break;
  }
  if (pTitle) {
    if (pszTitle) {
      *pTitle = pszTitle;
    } else {
      wchar_t buffer[48];
      // The longest number, -2147483648, makes 34 characters, so the buffer has room to spare.
      swprintf(buffer, 48, L"<< list %d not defined >>", nList);
      *pTitle = buffer;
    }
  }
  return pList;
}

CMacroCode* CShellEnv::FindFirstMacroOfSource(std::wstring_view name) {
  SourceFile* pFile = m_sources.FindSourceFile(name);
  if (!pFile) return nullptr;
  for (SNamedNode* pNode = pFile->m_sections.GetHead(); pNode; pNode = pNode->m_pNext) {
    // A source's sections can hold other code than macros; the cast and the kind check pass over
    // those.
    auto* pCode = dynamic_cast<CMacroCode*>(static_cast<CSourceCode*>(pNode->m_pValue));
    if (pCode && pCode->GetKind() == CMacroCode::kMacro) return pCode;
  }
  return nullptr;
}

int CShellEnv::LoadSourceFile(const std::wstring& path, void* pConstants, bool bLog) {
  return m_pHooks->LoadSourceFile(*this, path, pConstants, bLog);
}

int CShellEnv::LoadSourceTable(CItem* pTable, void* pConstants, bool bLog) {
  return m_pHooks->LoadSourceTable(*this, pTable, pConstants, bLog);
}

int CShellEnv::UnloadSource(const std::wstring* pName, bool bLog, int nRetry) {
  platform::CriticalSectionLock lock(m_lock);
  // Only a retry value of exactly 1 sets the hook's last flag; any other number counts as no
  // retry.
  return m_pHooks->UnloadSource(*this, pName, bLog, nRetry == 1);
}

int CShellEnv::AddSourceToLibrary(const std::wstring& source, const std::wstring& library, bool bLog) {
  // The constants list serves this one call and is returned to the hooks that made it.
  void* pConstants = m_pHooks->NewConstantsList();
  int nResult = m_pHooks->AddSourceToLibrary(*this, source, library, pConstants, bLog);
  m_pHooks->DeleteConstantsList(pConstants);
  return nResult;
}
