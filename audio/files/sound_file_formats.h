#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// Header readers: true when the file is of their kind and acceptable. A
// file that bears their kind's mark but is refused gets the reason (which
// chunk or field is wrong) in `problem`; other files leave it as it was.
bool ReadSfHeader(const CBinaryFile& file, SSoundFileLayout& layout, std::wstring& problem);
bool ReadRiffWaveHeader(const CBinaryFile& file, SSoundFileLayout& layout, std::wstring& problem);

// Header writers for new files; false (nothing written) for a format,
// channel count or rate the kind cannot hold.
bool WriteSfHeader(CBinaryFile& file, int format, int channels, double rate);
bool WriteRiffWaveHeader(CBinaryFile& file, int format, int channels, double rate);

// The RIFF and "data" sizes of a RIFF/WAVE file of that layout made true
// again: RIFF the file size - 8, "data" the sample bytes. 0, or the
// system's error number of a write that failed; EFBIG, with nothing
// changed, when the file has grown beyond what a RIFF size can state.
int UpdateRiffWaveSizes(CBinaryFile& file, const SSoundFileLayout& layout);

// One named segment of a file's directory, in frames; an SF mark begins
// and ends at its position.
struct SSegmentRecord {
  std::wstring m_strName;  // "NAME.EXT" from the 8.3 bytes
  int64_t m_nBegin = 0;
  int64_t m_nEnd = 0;
  bool operator==(const SSegmentRecord&) const = default;
};

// The segments of a file's directory in file order, names repeated as the
// file repeats them. A directory that cannot be read gives none.
std::vector<SSegmentRecord> ReadRiffWaveDirectory(const CBinaryFile& file, const SSoundFileLayout& layout);
std::vector<SSegmentRecord> ReadSfDirectory(const CBinaryFile& file);
