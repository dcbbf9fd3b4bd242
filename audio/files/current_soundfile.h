#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "audio/files/sound_file.h"
#include "audio/files/table_segment_directory.h"
#include "shell/core/shell.h"
#include "shell/values/signal_address.h"

// The shell's current sound file, locked for the shell (with its segment
// table) while the object lives.
class CCurrentSoundfile {
 public:
  explicit CCurrentSoundfile(CShell& shell) : m_shell(shell) {
    if (shell.LockCurrentSoundfile(&m_nCode)) m_pFile = static_cast<CSoundFile*>(shell.GetCurrentSoundfile());
    if (m_pFile) m_directory = CTableSegmentDirectory(m_pFile->GetSegmentTable());
  }
  ~CCurrentSoundfile() { m_shell.UnlockCurrentSoundfile(0); }
  CCurrentSoundfile(const CCurrentSoundfile&) = delete;
  CCurrentSoundfile& operator=(const CCurrentSoundfile&) = delete;

  // Null when the shell has none or it cannot be locked (GetCode tells why).
  CSoundFile* Get() const { return m_pFile; }
  int GetCode() const { return m_nCode; }
  // Signal addresses in the file: its rate, its length, its segment names.
  SAddressContext Context() const {
    return {m_pFile->GetSamplingRate(), static_cast<int32_t>(std::min<int64_t>(m_pFile->GetFrameCount(), INT32_MAX)),
            &m_directory, nullptr, {}};
  }
  // A range of the file as WAVE items and sequence segments take it: a
  // signal address range that may run past the end of the data, where
  // frames read as silence and writing extends the file. In a file cut
  // short a range that starts in the frames it holds ends with them: past
  // them lost samples would read as silence. False with the parser's code.
  bool ParseRange(std::wstring_view text, SSampleRange& range, int& code) const;

 private:
  CShell& m_shell;
  CSoundFile* m_pFile = nullptr;
  int m_nCode = 0;
  CTableSegmentDirectory m_directory{nullptr};
};
