#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "audio/files/binary_file.h"
#include "audio/files/sound_file_formats.h"
#include "platform/sync/critical_section.h"
#include "shell/core/sound_file_mode.h"

class CShellTable;

// One open sound file: RIFF/WAVE, the own SF format, or raw samples of a
// stated layout. After opening, every file is a run of interleaved frames
// of one sample format from a data offset. The object is its own lock
// (re-entrant); every operation that touches the file holds it.
class CSoundFile {
 public:
  using enum sound_file::Mode;
  // Result codes of Open, Create and Close.
  enum : int {
    kNotSoundFile = -196, kCannotOpen = -197, kHeaderFailed = -198, kCannotCreate = -199, kInUse = -200,
    kCannotWrite = -201,
  };

  CSoundFile() = default;
  ~CSoundFile();
  CSoundFile(const CSoundFile&) = delete;
  CSoundFile& operator=(const CSoundFile&) = delete;

  // Opens an existing file, read-write when the access bits say so. The raw
  // type takes the layout from the arguments; otherwise the header decides
  // (SF tried first, then RIFF/WAVE) and the arguments are ignored. The
  // file is held exclusively until Close. The system's error number of a
  // failed open goes to *systemError.
  int Open(std::wstring_view path, uint32_t requestMode, int channels, double rate, int64_t headerBytes,
           unsigned* systemError);
  // Why the last open refused a file as kNotSoundFile: which header field
  // or chunk is wrong.
  const std::wstring& GetOpenProblem() const { return m_strProblem; }
  // Makes a new SF or RIFF/WAVE file and opens it read-write; an existing
  // sound file is opened read-only instead, any other existing file is
  // refused. An existing file is never overwritten.
  int Create(std::wstring_view path, uint32_t requestMode, int channels, double rate, unsigned* systemError);
  // Create found the file existing and opened it read-only.
  bool WasFoundByCreate() const { return m_bFoundByCreate; }
  // 0, or kInUse while streams use the file. A written RIFF/WAVE file gets
  // its sizes made true first. When the system refuses that or reports at
  // the close that writes were lost, the file is closed all the same and
  // kCannotWrite answers, with the system's error number in *systemError
  // (EFBIG: the file has outgrown what its header can state).
  int Close(unsigned* systemError = nullptr);

  void Lock() { m_lock.Lock(); }
  void Unlock() { m_lock.Unlock(); }
  void lock() { Lock(); }
  void unlock() { Unlock(); }

  // Plain getters, 0 when closed.
  uint32_t GetAccessMode() const { return m_nMode & kAccessMask; }
  uint32_t GetFileType() const { return m_nMode & kTypeMask; }
  int GetSampleFormat() const { return static_cast<int>(m_nMode & kFormatMask); }
  int GetChannels() const { return m_nMode ? m_nChannels : 0; }
  double GetSamplingRate() const { return m_nMode ? m_dRate : 0.0; }
  bool IsOpen() const { return m_nMode != 0; }
  CShellTable* GetSegmentTable() const { return m_pSegments; }

  int64_t GetFrameCount();
  // Bytes the header promises beyond the end of the file (0 for a whole
  // file): the frames they held are not counted, and writes that extend
  // the data fill them.
  int64_t GetMissingBytes() const { return m_nMode ? m_layout.m_nMissingBytes : 0; }
  bool GetPath(std::wstring& path);
  // Bytes of one frame in the presented format (A-law files: 16-bit).
  int GetBufferFrameBytes() const;

  // Reads n frames from a frame index. Frames beyond the end of the data
  // read as silence of the format; false when the system fails the read.
  bool ReadFrames(int64_t first, int64_t n, void* buffer);
  // Writes n frames. The data grows only when it runs to the end of the
  // file; a write beyond the data of a file with chunks after it fails, as
  // does one beyond the largest file the header can state (the frames
  // before that limit are written). While the file grows, the header's
  // sizes are made true at least once a second, so that a file cut by a
  // crash holds what was written until shortly before.
  bool WriteFrames(int64_t first, int64_t n, const void* buffer);
  // Why the last WriteFrames failed: the system's error number (EFBIG: the
  // header can state no larger file), and the whole frames of that write
  // that reached the file. Zero after a write that succeeded.
  struct SWriteFailure {
    int m_nError = 0;
    int64_t m_nFrames = 0;
  };
  SWriteFailure GetWriteFailure();
  // For the thread that makes stale headers true: the sizes made true when
  // they are due; false (try again later) while another holds the lock or
  // they are not yet due.
  bool UpdateStaleSizes();
  // For an end cut short, after the writes under way: the sizes made true
  // now, unless the file stays locked; false when they could not be.
  bool MakeSizesTrueAtEnd();
  // Keeps frames first..last-1 of a read-write file. The kept frames go to a
  // new file that replaces the old one, so a failure loses nothing. False
  // too when the new file's sizes cannot be written (they are tried again
  // at the close).
  bool Crop(int64_t first, int64_t last);
  // Attaches a directory table (any other table attaches nothing); false
  // when closed.
  bool SetSegmentTable(CShellTable* table);
  // The segments of the file's own directory (none for raw files or when
  // closed).
  std::vector<SSegmentRecord> ReadSegmentDirectory();

  // Streams count themselves in and out.
  void AddUser();
  void RemoveUser();

 private:
  int OpenLocked(std::wstring_view path, uint32_t requestMode, int channels, double rate, int64_t headerBytes,
                 unsigned* systemError);
  // Frames that a write skips beyond the end of the file become silence in
  // the file's own samples (zero bytes are PCM8's most negative sample and
  // a loud A-law one).
  bool FillGapBefore(int64_t offset);
  void ReleaseSegmentTable();
  void SetCroppedDataBytes(int64_t bytes);
  // The sizes the format's header states made true: 0, or the system's
  // error number (none for formats whose header states no sizes).
  int UpdateSizes();
  // The sizes made true when a second has passed since they last were;
  // otherwise the file is left to the thread that makes stale headers true,
  // so that they are, also when no write follows.
  void UpdateSizesEverySecond();
  // The frames that fit before the largest file the header can state.
  int64_t GetMaxFrames() const;
  // A frame cut by a failed write goes.
  void TrimToWholeFrames();
  int64_t FrameBytesInFile() const { return m_layout.m_bALaw ? m_nChannels : int64_t{GetBufferFrameBytes()}; }

  platform::CriticalSection m_lock;
  CBinaryFile m_file;
  SSoundFileLayout m_layout;
  std::wstring m_strProblem;
  uint32_t m_nMode = 0;
  int m_nChannels = 0;
  double m_dRate = 0.0;
  int m_nUsers = 0;
  CShellTable* m_pSegments = nullptr;
  SWriteFailure m_writeFailure;
  std::chrono::steady_clock::time_point m_sizesUpdated;
  bool m_bStale = false;  // left to the stale headers' thread
  bool m_bFoundByCreate = false;
};
