#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/streams/wave_stream.h"

class CSoundFile;

// Type "Stream": frames begin..end-1 of an open sound file, made of the file
// channels the channel set selects (in ascending order). Counts itself as
// a user of the file for its lifetime.
class CWaveSourceStream : public CWaveStream {
 public:
  // Invalid (refusing every transfer) unless the file is open, the set
  // selects a channel of it and 0 <= begin < end.
  CWaveSourceStream(CSoundFile* file, int begin, int end, const CChannelSet& channels);
  ~CWaveSourceStream() override;

  bool IsValid() override { return m_pFile != nullptr; }
  int Transfer(int flags, int offset, int count, void* buffer) override;
  // A write cursor needs a file open for reading and writing (else 171).
  std::unique_ptr<CWaveStreamCursor> OpenCursor(int flags, int* rc, int bufferFrames, int begin, int end) override;
  // Why the file takes no writes; empty when it does.
  std::wstring WhyReadOnly() const;
  // Of the source frames first..first+count-1, those that lie past the
  // file's end and read as zeros; the file's frames through *fileFrames.
  int FramesPastFileEnd(int first, int count, int64_t* fileFrames);
  // The file's name without its folder.
  std::wstring GetFileName() const;

 private:
  void ExportFrames(void* buffer, int count, int format);
  void ImportFrames(const void* buffer, int count, int format);
  // Frames in the file's layout into the file: count, or kWriteFailed with
  // the file's reason kept for GetWriteFailure.
  int Write(int offset, int count, const void* frames);

  CSoundFile* m_pFile = nullptr;
  std::vector<int> m_fileChannels;  // 0-based file channel of each stream channel
  int m_nFileChannels = 0;
  int m_nFileFormat = 0;
  std::vector<uint8_t> m_scratch;  // frames in the file's format, grown as needed
};
