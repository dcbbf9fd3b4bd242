/*
 * Carries out the environment's sound file requests on CSoundFile objects and turns their results
 * into return codes and problem texts. Create and Open hand out a raw pointer that the caller then
 * owns: it goes into the other calls as `file` and must end in Delete. Close only closes, so the
 * object outlives it. The type word functions need no file and look in the format table.
 */
#include "audio/files/sound_file_hooks.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "audio/files/sound_file.h"
#include "audio/files/sound_file_error.h"
#include "items/file/shell_file.h"
#include "items/table/shell_table.h"
#include "platform/files/system_path.h"
#include "platform/text/utf8.h"
#include "shell/core/return_codes.h"

namespace sound_file_hooks {

namespace {

CSoundFile* AsFile(void* file) { return static_cast<CSoundFile*>(file); }

}  // namespace

// The unique_ptr frees the object on each failure; only success releases it to the caller.
void* Create(const std::wstring& path, uint32_t mode, int32_t channels, double rate, std::wstring& problem) {
  auto file = std::make_unique<CSoundFile>();
  unsigned error = 0;
  const int result = file->Create(path, mode, channels, rate, &error);
  if (result == 0) return file.release();
  // Tested before the result, so a held file is reported as such whatever result code came with
  // it.
  if (error == EWOULDBLOCK)
    problem = L"another program holds the file";
  else if (result == CSoundFile::kNotSoundFile)  // never made anew over what it holds
    problem = L"it exists and is no sound file" +
              (file->GetOpenProblem().empty() ? std::wstring() : L" (" + file->GetOpenProblem() + L")");
  else if (result == CSoundFile::kHeaderFailed)
    problem = L"its header could not be written";
  else if (error != 0)
    problem = platform::FromUtf8(std::error_code(static_cast<int>(error), std::generic_category()).message());
  return nullptr;
}

// `pCode` is written only on failure, and `problem` only when the file was not accepted as a sound
// file.
void* Open(const std::wstring& path, uint32_t mode, int32_t channels, double rate, int32_t offset, int* pCode,
           std::wstring& problem) {
  auto file = std::make_unique<CSoundFile>();
  unsigned error = 0;
  if (int result = file->Open(path, mode, channels, rate, offset, &error); result != 0) {
    *pCode = ErrnoToRC(static_cast<int>(error), false, rc::kSystemCallFailedNoReason);
    if (result == CSoundFile::kNotSoundFile) problem = file->GetOpenProblem();
    return nullptr;
  }
  return file.release();
}

std::wstring GetPath(void* file) {
  std::wstring path;
  AsFile(file)->GetPath(path);
  return path;
}

// In folder /a/sub, "../s.wav" becomes /a/s.wav. The path is made absolute first because
// weakly_canonical can leave a relative path relative when no part of it exists. On an error the
// best form reached so far is returned.
std::wstring CanonicalPath(const std::wstring& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(NativePath(path), error);
  if (error) return path;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
  return platform::PathFromSystem(error ? absolute.string() : canonical.string());
}

// False means the file is still in use. A failed write still returns true, with the reason in
// `pCode`, so callers must look at both.
bool Close(void* file, int* pCode) {
  unsigned error = 0;
  const int result = AsFile(file)->Close(&error);
  *pCode = result == CSoundFile::kCannotWrite
               ? SoundFileErrorRC(static_cast<int>(error), rc::kSystemCallFailedNoReason)
               : 0;
  return result != CSoundFile::kInUse;
}

void Delete(void* file) { delete AsFile(file); }

bool GetInfo(void* file, SSoundfileInfo& info) {
  CSoundFile* sound = AsFile(file);
  // A null or closed file leaves `info` untouched.
  if (!sound || !sound->IsOpen()) return false;
  info.m_dRate = sound->GetSamplingRate();
  info.m_nChannels = sound->GetChannels();
  info.m_nFramesHeld = sound->GetFrameCount();
  // Ranges count in 32 bits: 3000000000 frames are given as 2147483647, while m_nFramesHeld keeps
  // the full count.
  info.m_nFrames = static_cast<int32_t>(std::min<int64_t>(info.m_nFramesHeld, INT32_MAX));
  info.m_nFormat = sound->GetSampleFormat();
  info.m_nType = sound->GetFileType();
  info.m_nAccess = sound->GetAccessMode();
  info.m_nMissingBytes = sound->GetMissingBytes();
  return true;
}

CItem* GetSegmentTable(void* file) { return file ? AsFile(file)->GetSegmentTable() : nullptr; }

// 0 stands for a word under which no new file can be made, which includes raw's.
uint32_t ParseTypeWord(const std::wstring& word) {
  const SSoundFileFormat* pFormat = FindCreatableSoundFileFormat(word);
  return pFormat ? static_cast<uint32_t>(pFormat->m_nType) : 0;
}

std::wstring GetTypeWord(uint32_t type) {
  const SSoundFileFormat* pFormat = FindSoundFileFormat(type);
  return pFormat ? pFormat->m_pszWord : L"";
}

}  // namespace sound_file_hooks
