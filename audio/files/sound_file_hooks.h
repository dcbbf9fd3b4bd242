/*
 * Connects the environment's virtual sound file calls to code that knows CSoundFile. The class
 * template overrides the hooks of whichever base it is given and forwards them to the free
 * functions of the namespace, or to the sample format functions for format names. Files cross this
 * border as void pointers, so only pointers obtained from Create or Open may be passed back in.
 */
#pragma once

#include <cstdint>
#include <string>

#include "shell/core/shell_env_hooks.h"

// What the environment asks of sound files, answered by CSoundFile objects
// (the environment holds them as opaque pointers).
namespace sound_file_hooks {
// Returns null on failure, with the reason in `problem` where one is known.
void* Create(const std::wstring& path, uint32_t mode, int32_t channels, double rate, std::wstring& problem);
// On failure returns null and sets `pCode`; success leaves `pCode` as it was, so it says nothing
// by itself.
void* Open(const std::wstring& path, uint32_t mode, int32_t channels, double rate, int32_t offset, int* pCode,
           std::wstring& problem);
std::wstring GetPath(void* file);
// The absolute path with links and "." and ".." resolved as far as the
// path exists (the form an open file reports).
std::wstring CanonicalPath(const std::wstring& path);
// Does not free the object; Delete must follow even after a successful close.
bool Close(void* file, int* pCode);
void Delete(void* file);
bool GetInfo(void* file, SSoundfileInfo& info);
// Null for a null file.
CItem* GetSegmentTable(void* file);
uint32_t ParseTypeWord(const std::wstring& word);
std::wstring GetTypeWord(uint32_t type);
}  // namespace sound_file_hooks

// Adds the sound-file answers to an environment hooks class.
template <class Base>
class CSoundFileHooks : public Base {
 public:
  // Defined below the class, after the include that declares the function it calls. The `override`
  // makes the build fail if the base has no matching virtual.
  int ParseSampleFormatName(const std::wstring& name) override;
  uint32_t ParseSoundfileTypeWord(const std::wstring& word) override {
    return sound_file_hooks::ParseTypeWord(word);
  }
  void* CreateSoundfile(const std::wstring& path, uint32_t mode, int32_t channels, double rate,
                        std::wstring& problem) override {
    return sound_file_hooks::Create(path, mode, channels, rate, problem);
  }
  void* OpenSoundfile(const std::wstring& path, uint32_t mode, int32_t channels, double rate, int32_t offset,
                      int* pCode, std::wstring& problem) override {
    return sound_file_hooks::Open(path, mode, channels, rate, offset, pCode, problem);
  }
  std::wstring GetSoundfilePath(void* file) override { return sound_file_hooks::GetPath(file); }
  std::wstring CanonicalSoundfilePath(const std::wstring& path) override {
    return sound_file_hooks::CanonicalPath(path);
  }
  bool CloseSoundfile(void* file, int* pCode) override { return sound_file_hooks::Close(file, pCode); }
  void DeleteSoundfile(void* file) override { sound_file_hooks::Delete(file); }
  bool GetSoundfileInfo(void* file, SSoundfileInfo& info) override { return sound_file_hooks::GetInfo(file, info); }
  std::wstring GetSampleFormatName(int format) override;
  std::wstring GetSoundfileTypeWord(uint32_t type) override { return sound_file_hooks::GetTypeWord(type); }
  CItem* GetSegmentTable(void* file) override { return sound_file_hooks::GetSegmentTable(file); }
};

#include "audio/formats/sample_format.h"

// The leading :: matters: without it the name would find this member itself, and the call would
// recurse without end.
template <class Base>
int CSoundFileHooks<Base>::ParseSampleFormatName(const std::wstring& name) {
  return ::ParseSampleFormatName(name);
}

template <class Base>
std::wstring CSoundFileHooks<Base>::GetSampleFormatName(int format) {
  // The lookup can give null for a format, and a std::wstring must not be built from a null
  // pointer, so that case becomes an empty name.
  const wchar_t* name = ::GetSampleFormatName(format);
  return name ? name : L"";
}
