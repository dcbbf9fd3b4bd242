#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/files/path_kind.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_env_hooks.h"
#include "shell/core/sound_file_mode.h"
#include "shell/language/source_path.h"
#include "shell/values/number_parser.h"

namespace {

constexpr uint32_t kInputDevice = 1;

// The name alone: the folder is the one the macro gave.
std::wstring SoundfileLogName(const std::wstring& path) {
  const size_t cut = path.find_last_of(L"/\\");
  return L"'" + (cut == std::wstring::npos ? path : path.substr(cut + 1)) + L"'";
}

// The line naming a path that holds no sound file by its kind (a folder, a
// FIFO, a device, a missing folder), which the code's text cannot tell;
// empty for a file that may hold one, and for a missing one, which its code
// tells. The system's text follows where it, not the kind, says why (a
// folder on the way that is missing or out of reach).
std::wstring KindReason(const std::wstring& path, const std::wstring& systemText = {}) {
  using platform::EPathKind;
  const EPathKind kind = platform::KindOfPath(platform::NativeFormOf(path));
  switch (kind) {
    case EPathKind::kRegular: case EPathKind::kProcFile: case EPathKind::kMissing:
      return {};
    case EPathKind::kFolder: case EPathKind::kFifo: case EPathKind::kDevice: case EPathKind::kSocket:
      return platform::PathRefusal(platform::EPathSide::kFile, path, kind, 0);
    default: {
      std::wstring line = platform::PathRefusal(platform::EPathSide::kFile, path, kind, 0);
      return systemText.empty() ? line : line + L": " + systemText;
    }
  }
}

}  // namespace

void CShellEnv::LogSoundfileProblem(std::wstring text, std::wstring* pProblem) {
  m_log.m_strText = text;
  (void)m_log.Post();  // without the master window there is no log to tell
  m_log.m_strText.clear();
  if (pProblem) *pProblem = std::move(text);
}

void CShellEnv::CloseSoundfileMade(void* pOpen, const std::string& made) {
  int nIgnored = 0;  // nothing was written
  m_pHooks->CloseSoundfile(pOpen, &nIgnored);
  m_pHooks->DeleteSoundfile(pOpen);
  if (!made.empty()) unlink(made.c_str());
}

void CShellEnv::DiscardSoundfile(SNamedNode* pNode, const std::string& made) {
  platform::CriticalSectionLock lock(m_lock);
  CloseSoundfileMade(m_soundfiles.Remove(pNode), made);
}

int CShellEnv::LoadSoundfile(std::span<const std::wstring> words, std::span<const OptionEntry> options,
                             SNamedNode** ppNode, std::wstring* pProblem, std::wstring* pFault, std::string* pMade) {
  platform::CriticalSectionLock lock(m_lock);
  *ppNode = nullptr;
  if (words.empty()) return rc::kTooFewArguments;
  if ((*ppNode = FindSoundfile(words[0]))) return 0;
  const auto refuse = [&](int nCode, size_t nWord) {
    if (pFault) *pFault = words[nWord];
    // No file to name: the code's text alone would blame the system.
    if (nWord == 0 && words[0].empty() && pProblem && pProblem->empty())
      *pProblem = std::wstring(GetRCMessage(nCode)) + L": no file name given";
    return nCode;
  };
  bool bLayout = words.size() >= 5;
  double rate = 0.0;
  double channels = 0.0;
  uint32_t nMode = 0;
  if (bLayout) {
    if (!ParseNumber(words[1], rate) || rate < 1.0) return refuse(rc::kSecondArgumentInvalid, 1);
    int nCode = 0;
    if (!ParseNumber(words[2], channels, &nCode) || channels < 1.0)
      return refuse(nCode ? nCode : rc::kThirdArgumentInvalid, 2);
    int nFormat = m_pHooks->ParseSampleFormatName(words[3]);
    if (nFormat == 0) return refuse(rc::kFourthArgumentInvalid, 3);
    nMode = static_cast<uint32_t>(nFormat);
  }
  int32_t nChannels = static_cast<int32_t>(channels);
  void* pFile = nullptr;
  std::string made;  // the file /C created where none was
  if (FindOption(options, L"Cc")) {
    if (!bLayout) return rc::kTooFewArguments;
    const uint32_t nType = m_pHooks->ParseSoundfileTypeWord(words[4]);
    if (nType == 0) return refuse(rc::kFifthArgumentInvalid, 4);
    nMode |= nType;
    std::wstring why;
    made = platform::NativeFormOf(words[0]);
    if (struct stat status; made.empty() || stat(made.c_str(), &status) == 0 || errno != ENOENT) made.clear();
    pFile = m_pHooks->CreateSoundfile(words[0], nMode, nChannels, rate, why);
    if (!pFile) {
      // The code's text gives no reason; the system's does, and a folder
      // (which opens, but as no sound file) is named as one.
      if (const std::wstring kind = KindReason(words[0], why); !kind.empty())
        why = kind;
      else if (!why.empty())
        why = L"'" + words[0] + L"': " + why;
      if (pProblem && !why.empty()) *pProblem = std::wstring(GetRCMessage(rc::kCannotCreateFileNoReason)) + L": " + why;
      return refuse(rc::kCannotCreateFileNoReason, 0);
    }
  } else {
    nMode |= FindOption(options, L"Rr") ? sound_file::kReadOnly : sound_file::kReadWrite;
    int32_t nOffset = 0;
    if (bLayout) {
      nMode |= sound_file::kRaw;
      double offset = 0.0;
      int nCode = 0;
      if (!ParseNumber(words[4], offset, &nCode) || offset < 0.0)
        return refuse(nCode ? nCode : rc::kFifthArgumentInvalid, 4);
      // Checked before the cast, which past it would wrap or be undefined.
      if (offset > INT32_MAX) {
        if (pProblem)
          *pProblem = std::wstring(GetRCMessage(rc::kFifthArgumentInvalid)) + L": a header offset of " + words[4] +
                      L" bytes is past the " + std::to_wstring(INT32_MAX) + L" a raw layout takes";
        return refuse(rc::kFifthArgumentInvalid, 4);
      }
      nOffset = static_cast<int32_t>(offset);
    }
    int nCode = rc::kSystemCallFailedNoReason;
    std::wstring problem;
    pFile = m_pHooks->OpenSoundfile(words[0], nMode, nChannels, rate, nOffset, &nCode, problem);
    if (!pFile) {
      // The code's text cannot tell what is wrong with the file; a path
      // that is no regular file is named by its kind, as at /C.
      if (const std::wstring kind = KindReason(words[0]); !kind.empty())
        LogSoundfileProblem(kind, pProblem);
      else if (!problem.empty())
        LogSoundfileProblem(SoundfileLogName(words[0]) + L" is not a sound file: " + problem, pProblem);
      return refuse(nCode, 0);
    }
  }
  // Until the list holds it, the file is this command's to close, also
  // where memory refuses what comes first; a file it created goes too.
  const auto close = [this, &made](void* pOpen) { CloseSoundfileMade(pOpen, made); };
  std::unique_ptr<void, decltype(close)> opened(pFile, close);
  // A recording cut short (or still being written) is read as far as it
  // goes, and a file longer than a range reaches as far as that, but not
  // without a word.
  if (SSoundfileInfo info; m_pHooks->GetSoundfileInfo(pFile, info)) {
    if (info.m_nMissingBytes > 0)
      LogSoundfileProblem(SoundfileLogName(words[0]) + L" is cut short (bytes missing: " +
                              std::to_wstring(info.m_nMissingBytes) + L"): read as the " +
                              std::to_wstring(info.m_nFrames) + L" frames it holds",
                          pProblem);
    if (info.m_nFramesHeld > info.m_nFrames)
      LogSoundfileProblem(SoundfileLogName(words[0]) + L" holds " + std::to_wstring(info.m_nFramesHeld) +
                              L" frames: read as its first " + std::to_wstring(info.m_nFrames) +
                              L", those past them are out of reach",
                          pProblem);
  }
  std::wstring name = m_pHooks->GetSoundfilePath(pFile);
  // The list refuses a node only for want of memory.
  *ppNode = m_soundfiles.Add(name.empty() ? words[0].c_str() : name.c_str(), pFile, 0);
  if (!*ppNode) return rc::kOutOfMemory;
  (void)opened.release();  // the list's now
  if (pMade) *pMade = std::move(made);
  return 0;
}

SNamedNode* CShellEnv::FindSoundfile(std::wstring_view name) {
  platform::CriticalSectionLock lock(m_lock);
  if (SNamedNode* pNode = m_soundfiles.Find(name)) return pNode;
  return m_soundfiles.Find(m_pHooks->CanonicalSoundfilePath(std::wstring(name)));
}

int CShellEnv::UnloadSoundfile(std::wstring_view name, int* pCode) {
  platform::CriticalSectionLock lock(m_lock);
  SNamedNode* pNode = FindSoundfile(name);
  int nCode = 0;
  const bool bClosed = pNode && m_pHooks->CloseSoundfile(pNode->m_pValue, &nCode);
  if (pCode) *pCode = nCode;
  if (!bClosed) return 0;
  m_pHooks->DeleteSoundfile(m_soundfiles.Remove(pNode));
  return 1;
}

void CShellEnv::InitAudioDevices(int nFlag) {
  platform::CriticalSectionLock lock(m_lock);
  if (m_bDevicesReady) return;
  m_bDevicesReady = true;
  m_pOutputNames = m_pHooks->CreateDeviceNameList(false, nFlag);
  m_pInputNames = m_pHooks->CreateDeviceNameList(true, nFlag);
}

void* CShellEnv::GetDeviceNameList(bool bInput) {
  platform::CriticalSectionLock lock(m_lock);
  return bInput ? m_pInputNames : m_pOutputNames;
}

void* CShellEnv::AcquireAudioDevice(bool bInput) {
  platform::CriticalSectionLock lock(m_lock);
  if (!bInput) {
    // One output device at a time, but one that a wave item or an atom
    // still plays through stays until it is released.
    for (SNamedNode* pNode = m_devices.GetHead(); pNode;) {
      SNamedNode* pNext = pNode->m_pNext;
      if (pNode->m_nFlags == 0 && !m_pHooks->IsDeviceInUse(pNode->m_pValue)) {
        void* pOld = m_devices.Remove(pNode);
        m_pHooks->StopDevice(pOld);
        m_pHooks->DeleteDevice(pOld);
      }
      pNode = pNext;
    }
  }
  void* pDevice = m_pHooks->CreateDevice(bInput ? m_pInputNames : m_pOutputNames);
  if (!pDevice) return nullptr;
  if (!m_devices.Add(nullptr, pDevice, bInput ? kInputDevice : 0)) {
    m_pHooks->DeleteDevice(pDevice);
    return nullptr;
  }
  return pDevice;
}

void CShellEnv::ReleaseAudioDevice(void* pDevice) {
  platform::CriticalSectionLock lock(m_lock);
  SNamedNode* pNode = pDevice ? m_devices.FindByValue(pDevice) : nullptr;
  if (pNode) m_pHooks->DeleteDevice(m_devices.Remove(pNode));
}

int32_t CShellEnv::GetDeviceCount() {
  platform::CriticalSectionLock lock(m_lock);
  return m_devices.GetCount();
}
