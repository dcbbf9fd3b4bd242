/*
 * Keeps the variables CSF and CSFH in step with the current sound file and holds its segment table
 * locked while it is in use. CSF names the file and is what the lookups start from; CSFH describes
 * its format. What LockCurrentSoundfile takes is held until UnlockCurrentSoundfile.
 */
#include <cwchar>

#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_env_hooks.h"
#include "shell/core/sound_file_mode.h"
#include "shell/items/shell_item.h"

namespace {

const wchar_t* AccessText(uint32_t nAccess) {
  return nAccess == sound_file::kReadOnly ? L"Read" : nAccess == sound_file::kReadWrite ? L"Write" : L"?";
}

}  // namespace

void* CShell::SetCurrentSoundfileVariables(SNamedNode* pNode, int* pCode) {
  if (!pNode || !pNode->m_pValue || !m_pEnv) {
    SetVariable(L"CSF", L"");
    // A node that has no value leaves CSFH as it was; only a missing node clears both variables.
    if (!pNode) SetVariable(L"CSFH", L"");
    if (pCode) *pCode = rc::kNoSoundfileSelected;
    return nullptr;
  }
  CShellEnvHooks& hooks = m_pEnv->GetHooks();
  SSoundfileInfo info;
  hooks.GetSoundfileInfo(pNode->m_pValue, info);
  const std::wstring format = hooks.GetSampleFormatName(info.m_nFormat);
  const std::wstring type = hooks.GetSoundfileTypeWord(info.m_nType);
  wchar_t header[160];
  swprintf(header, 160, L"%lg %d %d %ls %ls %ls", info.m_dRate, info.m_nChannels, info.m_nFrames,
           format.empty() ? L"?" : format.c_str(), type.empty() ? L"?" : type.c_str(), AccessText(info.m_nAccess));
  SetVariable(L"CSF", pNode->GetKey());
  SetVariable(L"CSFH", header);
  return pNode->m_pValue;
}

void CShell::RefreshCurrentSoundfile(int* pCode) {
  SNamedNode* pNode = m_pEnv ? m_pEnv->FindSoundfile(GetVariable(L"CSF")) : nullptr;
  SetCurrentSoundfileVariables(pNode, pCode);
}

bool CShell::LockCurrentSoundfile(int* pCode) {
  // Lets go of what an earlier call still holds, as the pointer needed to unlock that table is
  // overwritten below.
  UnlockCurrentSoundfile(0);
  if (!m_pEnv) {
    if (pCode) *pCode = rc::kNoSoundfileSelected;
    return false;
  }
  // This lock covers the lookup and ends with the method, while the segment table's lock outlives
  // it.
  platform::CriticalSectionLock lock(m_pEnv->GetLock());
  SNamedNode* pNode = m_pEnv->FindSoundfile(GetVariable(L"CSF"));
  m_pCurrentSoundfile = SetCurrentSoundfileVariables(pNode, pCode);
  if (!m_pCurrentSoundfile) return false;
  if ((m_pLockedSegmentTable = SharedPart(m_pEnv->GetHooks().GetSegmentTable(m_pCurrentSoundfile))))
    m_bSegmentLockResult = m_pLockedSegmentTable->Lock(LockOwnerOf(this), false);
  return true;
}

int CShell::UnlockCurrentSoundfile(int nCode) {
  if (m_pLockedSegmentTable) m_pLockedSegmentTable->Unlock(m_bSegmentLockResult);
  m_pLockedSegmentTable = nullptr;
  m_pCurrentSoundfile = nullptr;
  // The code passes through unchanged, so a caller can unlock and return in one statement.
  return nCode;
}
