#pragma once

#include <cstdint>
#include <string>

#include "shell/core/return_codes.h"

class CItem;
class CShellEnv;
class CSourceRegistry;

// What the current-sound-file variables tell of an open sound file.
struct SSoundfileInfo {
  double m_dRate = 0.0;
  int32_t m_nChannels = 0;
  int32_t m_nFrames = 0;   // at most the largest count a range reaches
  int m_nFormat = 0;       // sample format code
  uint32_t m_nType = 0;    // sound_file::kRaw, kSf or kRiffWave
  uint32_t m_nAccess = 0;  // sound_file::kReadOnly or kReadWrite
  // Bytes the header promised beyond the end of the file when it was opened.
  int64_t m_nMissingBytes = 0;
  // Every frame the file holds, also those past m_nFrames.
  int64_t m_nFramesHeld = 0;
};

// What the source loader and the audio subsystem give the environment (whose
// source registry the loader fills). The defaults load nothing and open no
// file or device; those parts override them and hand their object to the
// environment when it is made.
class CShellEnvHooks {
 public:
  virtual ~CShellEnvHooks() = default;

  // Source loader. Sets up the environment's registry when the hooks are
  // installed (the section object for SPU headers).
  virtual void PrepareSources(CSourceRegistry&) {}
  // `pConstants` is the preprocessor constants list, `pTable`
  // a TABLE item of source lines. Non-zero on success. Called without the
  // environment's lock, which a loader takes where it changes the registry
  // and not while it reads files.
  virtual int LoadSourceFile(CShellEnv&, const std::wstring& /*path*/, void* /*pConstants*/, bool /*bLog*/) { return 0; }
  virtual int LoadSourceTable(CShellEnv&, CItem* /*pTable*/, void* /*pConstants*/, bool /*bLog*/) { return 0; }
  // Unloads one source (none: all) from both source lists.
  virtual int UnloadSource(CShellEnv&, const std::wstring* /*pName*/, bool /*bLog*/, bool /*bRetry*/) { return 0; }
  virtual int AddSourceToLibrary(CShellEnv&, const std::wstring& /*source*/, const std::wstring& /*library*/,
                                 void* /*pConstants*/, bool /*bLog*/) {
    return 0;
  }
  // A fresh, empty preprocessor constants list, and its disposal.
  virtual void* NewConstantsList() { return nullptr; }
  virtual void DeleteConstantsList(void*) {}

  // Sound files. A sample format name's code (0: unknown).
  virtual int ParseSampleFormatName(const std::wstring&) { return 0; }
  // The file type (sound_file::Mode) of a format new files can be made in,
  // named by its type word (0: none).
  virtual uint32_t ParseSoundfileTypeWord(const std::wstring&) { return 0; }
  // Creates or opens a file: the new sound-file object, or none with the
  // failure's return code (open) in *pCode and, for a file that is no
  // acceptable sound file (open) or cannot be made (create), what is wrong
  // in the problem text.
  virtual void* CreateSoundfile(const std::wstring& /*path*/, uint32_t /*nMode*/, int32_t /*nChannels*/,
                                double /*rate*/, std::wstring& /*problem*/) {
    return nullptr;
  }
  virtual void* OpenSoundfile(const std::wstring& /*path*/, uint32_t /*nMode*/, int32_t /*nChannels*/,
                              double /*rate*/, int32_t /*nOffset*/, int* pCode, std::wstring& /*problem*/) {
    *pCode = rc::kSystemCallFailedNoReason;
    return nullptr;
  }
  // The name the file reports: its canonical path.
  virtual std::wstring GetSoundfilePath(void*) { return {}; }
  // The canonical form of a path as the files report theirs.
  virtual std::wstring CanonicalSoundfilePath(const std::wstring& path) { return path; }
  // True when closed; false while a stream still uses it. A file whose last
  // writes the system refused at the close is closed all the same, with the
  // return code of the failure in *pCode (0 when none).
  virtual bool CloseSoundfile(void*, int* pCode) {
    *pCode = 0;
    return true;
  }
  virtual void DeleteSoundfile(void*) {}
  // False when the file object is gone or closed.
  virtual bool GetSoundfileInfo(void*, SSoundfileInfo&) { return false; }
  // The name of a sample format code, or empty.
  virtual std::wstring GetSampleFormatName(int) { return {}; }
  // The type word of a file type, or empty.
  virtual std::wstring GetSoundfileTypeWord(uint32_t) { return {}; }
  // The TABLE item of the file's segment directory, or none.
  virtual CItem* GetSegmentTable(void*) { return nullptr; }

  // Sound devices and the device-name lists.
  virtual void* CreateDeviceNameList(bool /*bInput*/, int /*nFlag*/) { return nullptr; }
  virtual void DeleteDeviceNameList(void*) {}
  // A started device for the list's selected device, or none.
  virtual void* CreateDevice(void* /*pNameList*/) { return nullptr; }
  // True while a wave item or an atom still plays or records through it.
  virtual bool IsDeviceInUse(void*) { return false; }
  virtual void StopDevice(void*) {}
  virtual void DeleteDevice(void*) {}
};
