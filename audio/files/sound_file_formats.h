#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/sound_file_mode.h"

class CBinaryFile;

// What a header reader finds in a sound file.
struct SSoundFileLayout {
  int m_nFormat = 0;  // sample format code as presented (A-law files: PCM16)
  int m_nChannels = 0;
  double m_dRate = 0.0;
  int64_t m_nDataOffset = 0;
  int64_t m_nDataBytes = 0;  // clamped to the file
  // Bytes the header promises beyond the end of the file: the rest of a
  // stated data size, a header or directory, or the last frame, that a cut
  // (or a writer still at work) left out.
  int64_t m_nMissingBytes = 0;
  bool m_bALaw = false;
  // The sample data runs to the end of the file, so writing may grow it.
  bool m_bDataIsLast = true;
  // RIFF/WAVE: the first "dir5" chunk before "data" (position 0: none).
  int64_t m_nDirectoryOffset = 0;
  int64_t m_nDirectoryBytes = 0;
};

// The bytes a file of that layout lacks when it ends `fileBytes` from its
// start, having no stated data size: the rest of the header and directory,
// or of its last frame.
int64_t MissingTailBytes(int64_t dataOffset, int frameBytes, int64_t fileBytes);

// One named segment of a file's directory, in frames; an SF mark begins
// and ends at its position.
struct SSegmentRecord {
  std::wstring m_strName;  // "NAME.EXT" from the 8.3 bytes
  int64_t m_nBegin = 0;
  int64_t m_nEnd = 0;
  bool operator==(const SSegmentRecord&) const = default;
};

// One sound-file format: its type in the mode word, its words, and what
// reads and writes its header. What a format lacks is null.
struct SSoundFileFormat {
  sound_file::Mode m_nType;
  // The type word: LOAD SOUNDFILE /C names the format by it (in any case)
  // and the current-sound-file variables show it.
  const wchar_t* m_pszWord;
  // What the debugger's views call it.
  const wchar_t* m_pszDisplayName;
  // Detection and header reader: true when the file is of the format and
  // acceptable. A file that bears the format's mark but is refused gets the
  // reason (which chunk or field is wrong) in `problem`; other files leave it
  // as it was. None: the format is never detected (raw: the layout is given).
  bool (*m_pReadHeader)(const CBinaryFile& file, SSoundFileLayout& layout, std::wstring& problem);
  // The header of a new file; false (nothing written) for a sample format,
  // channel count or rate the format cannot hold. None: no new files.
  bool (*m_pWriteHeader)(CBinaryFile& file, int format, int channels, double rate);
  // The sizes the header states made true again after writes, counting
  // whole frames only: 0, or the system's error number of a write that
  // failed; EFBIG when the file has grown beyond what the header can state
  // (the header then states the whole frames that fit, as a write that
  // reaches the largest file leaves it).
  // None: the header states no sizes.
  int (*m_pUpdateSizes)(CBinaryFile& file, const SSoundFileLayout& layout);
  // The segments of the file's directory in file order, names repeated as
  // the file repeats them; none when it cannot be read. None: no directory.
  std::vector<SSegmentRecord> (*m_pReadDirectory)(const CBinaryFile& file, const SSoundFileLayout& layout);
  // The largest file whose sizes the header can state; writes stop there.
  // 0: no limit.
  int64_t m_nMaxFileBytes;
};

// Every format, in the order headers are tried: SF, RIFF/WAVE, raw.
std::span<const SSoundFileFormat> SoundFileFormats();
// The format of a type, or null.
const SSoundFileFormat* FindSoundFileFormat(uint32_t type);
// The format new files can be made in under that type word, or null.
const SSoundFileFormat* FindCreatableSoundFileFormat(std::wstring_view word);
